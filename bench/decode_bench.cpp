// The decoders beside their peers, in one run:
//  - Inflate/*: our inflate, zlib's and libdeflate's over the same deflated entries of the
//    benchmark corpus (bench/make_deflate_corpus.sh), each checking the CRC-32 of its output;
//  - Legacy/*: each legacy decoder over the corpus archives' entries of its method, and per
//    archive every entry decoded and checked by us beside `unzip -tqq` on the same file (a
//    separate process each time, timed by its processor time; UnzipStartup is that cost on an
//    archive of two 4-byte stored entries). Compare our CPU column with unzip's Time column.
// Environment: YESARIA_BENCH_ZIP (the benchmark corpus) and YESARIA_CORPUS (the shared corpus)
// override the build tree's defaults.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "archive/decode/entry_decoder.h"
#include "tests/archive/raw_zip.h"

extern char** environ;

namespace {

using archive::DecodeRun;
using archive::EntryDecoder;
using archive::EntryInfo;
using archive::testing::ListEntries;
using archive::testing::RawEntry;
using archive::testing::ReadFileBytes;

struct Archive {
  std::string path;
  std::vector<uint8_t> bytes;
  std::vector<RawEntry> entries;
};

Archive Load(const std::string& path) {
  Archive a{path, ReadFileBytes(path), {}};
  a.entries = ListEntries(a.bytes);
  return a;
}

std::string CorpusZip(const std::string& name) {
  const char* corpus = std::getenv("YESARIA_CORPUS");
  return std::string(corpus ? corpus : DEFAULT_CORPUS) + "/zip/" + name;
}

const Archive& BenchCorpus() {
  static const Archive corpus = [] {
    const char* path = std::getenv("YESARIA_BENCH_ZIP");
    Archive a;
    try {
      a = Load(path ? path : DEFAULT_BENCH_ZIP);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
    std::erase_if(a.entries, [](const RawEntry& e) { return e.info.method != archive::kDeflated; });
    return a;
  }();
  return corpus;
}

class NullSink : public archive::PlainSink {
 public:
  size_t Write(const uint8_t*, size_t size) override { return size; }
};

// Decodes `entries` with our decoders; returns the number whose CRC-32 did not match.
int DecodeOurs(DecodeRun& run, const Archive& a, const std::vector<RawEntry>& entries) {
  int bad = 0;
  NullSink sink;
  for (const RawEntry& e : entries) {
    EntryDecoder decoder(run, e.info);
    archive::testing::MemorySource source(a.bytes.data() + e.data_offset,
                                          a.bytes.size() - e.data_offset);
    decoder.Decode(source, sink);
    bad += decoder.Crc32() != e.info.crc32;
  }
  return bad;
}

int64_t PlainBytes(const std::vector<RawEntry>& entries) {
  int64_t total = 0;
  for (const RawEntry& e : entries)
    total += e.info.uncompressed_size;
  return total;
}

size_t LargestEntry(const std::vector<RawEntry>& entries) {
  size_t largest = 0;
  for (const RawEntry& e : entries) {
    largest = std::max(largest, static_cast<size_t>(e.info.uncompressed_size));
  }
  return largest;
}

// False (and the benchmark skipped) when the benchmark corpus has not been built.
bool HaveBenchCorpus(benchmark::State& state) {
  if (!BenchCorpus().entries.empty()) return true;
  state.SkipWithError("no deflate corpus: build the deflate_corpus target first");
  return false;
}

void Finish(benchmark::State& state, int64_t bytes, int bad) {
  state.SetBytesProcessed(state.iterations() * bytes);
  if (bad != 0) state.SkipWithError("CRC mismatch");
}

void InflateOurs(benchmark::State& state) {
  if (!HaveBenchCorpus(state)) return;
  const Archive& a = BenchCorpus();
  DecodeRun run;
  int bad = 0;
  for (auto _ : state)
    bad += DecodeOurs(run, a, a.entries);
  Finish(state, PlainBytes(a.entries), bad);
}

void InflateZlib(benchmark::State& state) {
  if (!HaveBenchCorpus(state)) return;
  const Archive& a = BenchCorpus();
  std::vector<uint8_t> out(LargestEntry(a.entries) + 1);
  z_stream z{};
  inflateInit2(&z, -MAX_WBITS);
  int bad = 0;
  for (auto _ : state) {
    for (const RawEntry& e : a.entries) {
      inflateReset(&z);
      z.next_in = const_cast<Bytef*>(a.bytes.data() + e.data_offset);
      z.avail_in = static_cast<uInt>(e.info.compressed_size);
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      inflate(&z, Z_FINISH);
      bad += crc32(0, out.data(), static_cast<uInt>(z.total_out)) != e.info.crc32;
    }
  }
  inflateEnd(&z);
  Finish(state, PlainBytes(a.entries), bad);
}

void InflateLibdeflate(benchmark::State& state) {
  if (!HaveBenchCorpus(state)) return;
  const Archive& a = BenchCorpus();
  std::vector<uint8_t> out(LargestEntry(a.entries) + 1);
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  int bad = 0;
  for (auto _ : state) {
    for (const RawEntry& e : a.entries) {
      size_t got = 0;
      libdeflate_deflate_decompress(d, a.bytes.data() + e.data_offset,
                                    static_cast<size_t>(e.info.compressed_size), out.data(),
                                    out.size(), &got);
      bad += libdeflate_crc32(0, out.data(), got) != e.info.crc32;
    }
  }
  libdeflate_free_decompressor(d);
  Finish(state, PlainBytes(a.entries), bad);
}

BENCHMARK(InflateOurs)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(InflateZlib)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(InflateLibdeflate)->Unit(benchmark::kMillisecond)->MinTime(3);

const char* const kLegacyArchives[] = {
    "shrink-pkzip.zip",     "shrink-small.zip",        "oldunzip-shrink.zip",
    "zip2-shrink.zip",      "reduce1-pkzip.zip",       "reduce2-pkzip.zip",
    "reduce3-pkzip.zip",    "reduce4-pkzip.zip",       "oldunzip-reduce4.zip",
    "zip2-reduce4.zip",     "implode-mixed-pkzip.zip", "implode-4k2t.zip",
    "implode-8k3t.zip",     "implode-8k2t-hwzip.zip",  "implode-4k3t-hwzip.zip",
    "implode-moby-135.zip", "implode-bmp750k.zip",     "oldunzip-implode.zip",
    "zip2-implode.zip",
};

// Every corpus entry of the methods in [low, high], decoded and checked.
void LegacyMethod(benchmark::State& state, unsigned low, unsigned high) {
  std::vector<Archive> archives;
  int64_t bytes = 0;
  for (const char* name : kLegacyArchives) {
    Archive a = Load(CorpusZip(name));
    std::erase_if(a.entries,
                  [&](const RawEntry& e) { return e.info.method < low || e.info.method > high; });
    bytes += PlainBytes(a.entries);
    archives.push_back(std::move(a));
  }
  DecodeRun run;
  int bad = 0;
  for (auto _ : state) {
    for (const Archive& a : archives)
      bad += DecodeOurs(run, a, a.entries);
  }
  Finish(state, bytes, bad);
}

BENCHMARK_CAPTURE(LegacyMethod, Unshrink, 1, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LegacyMethod, Unreduce, 2, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LegacyMethod, Explode, 6, 6)->Unit(benchmark::kMicrosecond);

// Per archive: all entries, every method, as `unzip -t` does them.
void LegacyArchiveOurs(benchmark::State& state, const char* name) {
  Archive a = Load(CorpusZip(name));
  DecodeRun run;
  int bad = 0;
  for (auto _ : state)
    bad += DecodeOurs(run, a, a.entries);
  Finish(state, PlainBytes(a.entries), bad);
}

// Runs `unzip -tqq` on `path` once per iteration and reports the child's processor time (user
// and system), so that a busy machine weighs on both sides alike.
void RunUnzipTest(benchmark::State& state, const std::string& path) {
  auto child_seconds = [] {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  };
  for (auto _ : state) {
    const char* argv[] = {"unzip", "-tqq", path.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    double before = child_seconds();
    pid_t pid;
    int started = posix_spawnp(&pid, "unzip", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
      state.SkipWithError("cannot start unzip");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    state.SetIterationTime(child_seconds() - before);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("unzip -t failed");
      break;
    }
  }
}

void LegacyArchiveUnzip(benchmark::State& state, const char* name) {
  Archive a = Load(CorpusZip(name));
  RunUnzipTest(state, a.path);
  state.SetBytesProcessed(state.iterations() * PlainBytes(a.entries));
}

void UnzipStartup(benchmark::State& state) {
  RunUnzipTest(state, CorpusZip("dd-stored-sig.zip"));
}
BENCHMARK(UnzipStartup)->Unit(benchmark::kMicrosecond)->UseManualTime();

// Debian's unzip has no reduce decoder: those archives are measured on our side only.
const bool kRegistered = [] {
  for (const char* name : kLegacyArchives) {
    benchmark::RegisterBenchmark((std::string("LegacyArchive/Ours/") + name).c_str(),
                                 LegacyArchiveOurs, name)
        ->Unit(benchmark::kMicrosecond);
    if (std::string(name).find("reduce") == std::string::npos) {
      benchmark::RegisterBenchmark((std::string("LegacyArchive/Unzip/") + name).c_str(),
                                   LegacyArchiveUnzip, name)
          ->Unit(benchmark::kMicrosecond)
          ->UseManualTime();
    }
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
