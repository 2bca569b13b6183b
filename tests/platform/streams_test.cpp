/*
 * Exercises the file, handle and memory streams. Fixture tests build names under a fresh temporary
 * folder and read results back through a plain ifstream, so the checks do not pass through the
 * stream under test. Cases cover seeking from each origin, reads cut short at the end, truncating
 * and growing, the access each open mode grants, and error messages naming the file. They also
 * cover DOS-style names mapped through the YESARIA_DRIVES table and a handle stream that leaves
 * its descriptor open.
 */
#include "platform/streams.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/temp_tree.h"

namespace platform {
namespace {

class StreamsTest : public testing::Test {
 protected:
  // Only joins a name to the tree's root; nothing is created, so the file exists only once a
  // stream or ofstream writes it.
  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes; a missing file leaves the stream failed and gives an
    // empty string.
    return {std::istreambuf_iterator<char>(in), {}};
  }

  tests::TempTree tree_;
  // Declared after tree_ on purpose: members are initialised in declaration order, so the tree
  // already exists when its root is read here.
  const std::filesystem::path folder_{tree_.root()};
};

TEST_F(StreamsTest, WritesSeeksAndReadsBack) {
  const std::string path = PathOf("data.bin");
  {
    TFileStream out(path, fmCreate);
    EXPECT_EQ(out.Write("0123456789", 10), 10u);
    EXPECT_EQ(out.Position(), 10);
  }
  EXPECT_EQ(Contents(path), "0123456789");

  TFileStream in(path, fmOpenRead | fmShareDenyWrite);
  EXPECT_EQ(in.Size(), 10);
  struct Case {
    int64_t offset;
    int origin;
    int64_t position;
  };
  // The seeks chain from the previous position. 3 from the start gives 3, and 2 more gives 5. Then
  // -4 from the 10-byte end gives 6, and -6 from there returns to 0.
  for (const Case& c : {Case{3, soFromBeginning, 3}, Case{2, soFromCurrent, 5},
                        Case{-4, soFromEnd, 6}, Case{-6, soFromCurrent, 0}}) {
    EXPECT_EQ(in.Seek(c.offset, c.origin), c.position) << c.offset << " from " << c.origin;
  }
  char buffer[16] = {};
  in.SetPosition(7);
  // From position 7 only bytes 7, 8 and 9 remain, so a 16-byte request returns 3 and the next read
  // returns 0.
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 3u) << "a read stops at the end of the file";
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 0u);
}

TEST_F(StreamsTest, SeekRejectsUnknownOriginsAndNegativePositions) {
  TFileStream stream(PathOf("empty"), fmCreate);
  // Origin 3 is none of the three named origins; neither refused seek moves the position, which is
  // still 0 afterwards.
  EXPECT_THROW(stream.Seek(0, 3), EStreamError);
  EXPECT_THROW(stream.Seek(-1, soFromBeginning), EStreamError);
  EXPECT_EQ(stream.Position(), 0);
}

TEST_F(StreamsTest, SetSizeTruncatesAndExtendsKeepingThePosition) {
  TFileStream stream(PathOf("sized"), fmCreate);
  stream.Write("abcdef", 6);
  stream.SetSize(2);
  EXPECT_EQ(stream.Size(), 2);
  // Truncating below the position does not pull the position back: it stays at 6, past the new end
  // of 2.
  EXPECT_EQ(stream.Position(), 6);
  stream.SetSize(100);
  EXPECT_EQ(stream.Size(), 100);
}

TEST_F(StreamsTest, CreateTruncatesAnExistingFile) {
  const std::string path = PathOf("old");
  // The temporary ofstream is flushed and closed at the end of this statement, before fmCreate
  // opens the same file.
  std::ofstream(path) << "old contents";
  TFileStream(path, fmCreate).Write("new", 3);
  EXPECT_EQ(Contents(path), "new");
}

TEST_F(StreamsTest, OpenModesGiveTheAccessTheyName) {
  const std::string path = PathOf("modes");
  std::ofstream(path) << "abc";
  char byte = 0;
  // Writing through a read-only stream, or reading through a write-only one, reports 0 bytes
  // rather than throwing.
  EXPECT_EQ(TFileStream(path, fmOpenRead).Write("x", 1), 0u) << "read-only stream";
  EXPECT_EQ(TFileStream(path, fmOpenWrite).Read(&byte, 1), 0u) << "write-only stream";
  {
    TFileStream both(path, fmOpenReadWrite);
    EXPECT_EQ(both.Write("X", 1), 1u);
    // The write moved the position to 1, so the read returns the second byte of the old contents,
    // not the one just written.
    EXPECT_EQ(both.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 'b');
  }
  EXPECT_EQ(Contents(path), "Xbc") << "opening for writing does not truncate";
}

TEST_F(StreamsTest, FailuresRaiseTheOpenOrCreateErrorNamingTheFile) {
  const std::string missing = PathOf("missing");
  struct Case {
    std::string path;
    uint16_t mode;
    std::string message;
  };
  const Case cases[] = {
      {missing, fmOpenRead, "Cannot open file \"" + missing + "\". No such file or directory"},
      {folder_.string(), fmOpenRead,
       "Cannot open file \"" + folder_.string() + "\". Is a directory"},
      {PathOf("no/such/folder"), fmCreate,
       "Cannot create file \"" + PathOf("no/such/folder") + "\". No such file or directory"},
  };
  // Every case must throw. The catch that runs is checked against the mode: fmCreate must arrive
  // as EFCreateError, the open modes as EFOpenError. The message is the prefix, the quoted path
  // and the system's error text.
  for (const Case& c : cases) {
    try {
      TFileStream stream(c.path, c.mode);
      ADD_FAILURE() << c.path << " opened";
    } catch (const EFCreateError& e) {
      EXPECT_EQ(c.mode, fmCreate);
      EXPECT_EQ(e.Message(), c.message);
    } catch (const EFOpenError& e) {
      EXPECT_NE(c.mode, fmCreate);
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  EXPECT_THROW(TFileStream(missing, 3), EFOpenError) << "access value 3 is not a mode";
}

TEST_F(StreamsTest, NamesAreDosPathsThroughTheDriveTable) {
  const char* saved = std::getenv("YESARIA_DRIVES");
  const std::string previous = saved ? saved : "";
  // Maps drive Q to the tree's folder. The earlier value, or its absence, is put back at the end
  // of the test.
  setenv("YESARIA_DRIVES", ("Q=" + folder_.string()).c_str(), 1);
  std::filesystem::create_directory(folder_ / "Sub");
  std::ofstream(folder_ / "Sub" / "Data.bin") << "found";
  char buffer[5];
  // Drive letter, folder and file name match case-insensitively: q:, SUB and data.BIN find the
  // host's Sub/Data.bin.
  EXPECT_EQ(TFileStream("q:\\SUB\\data.BIN", fmOpenRead).Read(buffer, 5), 5u);
  EXPECT_EQ(std::string(buffer, 5), "found");
  TFileStream("Q:\\sub\\New.txt", fmCreate).Write("new", 3);
  // The new file keeps the case written in the DOS name, New.txt, inside the existing host folder
  // Sub.
  EXPECT_EQ(Contents(PathOf("Sub/New.txt")), "new");
  EXPECT_THROW(TFileStream("R:\\x", fmOpenRead), EFOpenError) << "no drive R:";
  if (saved) {
    setenv("YESARIA_DRIVES", previous.c_str(), 1);
  } else {
    unsetenv("YESARIA_DRIVES");
  }
}

TEST_F(StreamsTest, FlushFileBuffersReportsTheOutcome) {
  TFileStream stream(PathOf("flushed"), fmCreate);
  stream.Write("x", 1);
  EXPECT_TRUE(stream.FlushFileBuffers());
  // Descriptor -1 is no open file, so the flush reports false instead of throwing.
  EXPECT_FALSE(THandleStream(-1).FlushFileBuffers());
}

TEST(MemoryStreamTest, GrowsAsWrittenAndSeeksLikeAFile) {
  TMemoryStream stream;
  EXPECT_EQ(stream.Write("abcdef", 6), 6u);
  // Six bytes were written, so 2 back from the end is position 4 and the read yields e and f.
  EXPECT_EQ(stream.Seek(-2, soFromEnd), 4);
  char buffer[8] = {};
  EXPECT_EQ(stream.Read(buffer, sizeof buffer), 2u);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  // From position 6, moving 2 forward reaches 8, beyond the size of 6; seeking past the end is
  // allowed, and a read there returns nothing.
  EXPECT_EQ(stream.Seek(2, soFromCurrent), 8);
  EXPECT_EQ(stream.Read(buffer, 1), 0u) << "past the end";
  stream.Write("z", 1);
  // The write at 8 grew the buffer to 9 bytes, and the gap at positions 6 and 7 is filled with
  // zeros.
  EXPECT_EQ(stream.Memory(), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 'z'}));
  stream.SetSize(3);
  EXPECT_EQ(stream.Size(), 3);
  EXPECT_THROW(stream.Seek(-1, soFromBeginning), EStreamError);
  EXPECT_THROW(stream.Seek(0, 7), EStreamError);
}

TEST_F(StreamsTest, HandleStreamLeavesTheDescriptorOpen) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  { THandleStream(fds[1]).Write("hi", 2); }
  char buffer[2];
  // The first stream was destroyed at the end of its block; this write on fds[1] succeeds only if
  // that stream left the descriptor open.
  EXPECT_EQ(write(fds[1], "!", 1), 1) << "still open after the stream is gone";
  EXPECT_EQ(THandleStream(fds[0]).Read(buffer, 2), 2u);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace platform
