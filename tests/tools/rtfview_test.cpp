// rtfview as whoever prepares a disc runs it: the text of a document, its picture as the
// presentation screen's box shows it, and the usage errors.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include "tests/corpus.h"

namespace {

// exitCode stays -1 when rtfview did not finish in time or did not exit normally, so it can never
// match an expected 0, 1 or 2.
struct Outcome {
  int exitCode = -1;
  QString out;
  QString err;
};

// Runs the rtfview binary found in the folder named by YESARIA_BIN and waits up to 60 seconds. On
// a timeout it returns the default Outcome with exitCode -1 and empty output. Otherwise both
// streams are read only after the process has ended.
Outcome Rtfview(const QStringList& arguments) {
  QProcess process;
  process.start(qEnvironmentVariable("YESARIA_BIN") + QStringLiteral("/rtfview"), arguments);
  Outcome run;
  if (!process.waitForFinished(60000)) return run;
  // A crash is mapped to -1 rather than taking exitCode(), which is not meaningful after an
  // abnormal exit.
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

QString CorpusDocument(const char* name) {
  return qEnvironmentVariable("YESARIA_CORPUS") + QStringLiteral("/rtf/") +
         QString::fromLatin1(name);
}

// The expected text shows how paragraphs are printed: each ends with a newline, and the line break
// inside the second paragraph also comes out as a newline within that paragraph.
TEST(Rtfview, PrintsTheTextParagraphByParagraph) {
  REQUIRE_CORPUS();
  const Outcome run =
      Rtfview({CorpusDocument("wordpad_xp_formatting.rtf"), QStringLiteral("--text")});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out.toStdString(),
            "This is a simple five paragraph document.\n"
            "This is the second paragraph with a\nline break and it is centered.\n"
            "This is the third paragraph.\n"
            "This is the fourth paragraph and it is right aligned.\n"
            "And this paragraph is left aligned again.\n");
}

TEST(Rtfview, DrawsTheDocumentOnThePaleYellowBox) {
  REQUIRE_CORPUS();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  struct Case {
    QStringList width;
    int pixels;
  };
  // Without --width the picture is expected to be 649 pixels wide; with --width 300 it is exactly
  // 300.
  const Case cases[] = {{{}, 649}, {{QStringLiteral("--width"), QStringLiteral("300")}, 300}};
  for (const Case& c : cases) {
    // Both cases write to the same file, so the second run overwrites the first picture.
    const QString png = folder.filePath(QStringLiteral("out.png"));
    QStringList arguments{CorpusDocument("word2003_table_lists_footnote.rtf"),
                          QStringLiteral("--png"), png};
    // For the default case c.width is empty and adds nothing to the arguments.
    arguments += c.width;
    const Outcome run = Rtfview(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), c.pixels);
    EXPECT_GE(image.height(), 481);  // at least the box's height
    // The bottom-right pixel must be the box colour (255, 255, 192), so the background reaches the
    // last row and column.
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(255, 255, 192));
    // The heading's dark letters stand in the first lines.
    int dark = 0;
    // Counts pixels with lightness below 100 in the top 30 rows. More than 50 means the text was
    // drawn and not just the background.
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < image.width(); ++x)
        dark += image.pixelColor(x, y).lightness() < 100;
    }
    EXPECT_GT(dark, 50);
  }
}

// A document taller than a picture may be is drawn down to the cap, and rtfview says so.
TEST(Rtfview, CutsAVeryLongDocumentAndSaysSo) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Builds in memory an RTF document of 4000 one-line paragraphs, "Linea 0" to "Linea 3999".
  QByteArray rtf = "{\\rtf1\\ansi ";
  for (int i = 0; i < 4000; ++i)
    rtf += "Linea " + QByteArray::number(i) + "\\par\n";
  rtf += "}";
  const QString document = folder.filePath(QStringLiteral("long.rtf"));
  QFile file(document);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(rtf);
  file.close();
  const QString png = folder.filePath(QStringLiteral("long.png"));
  const Outcome run = Rtfview({document, QStringLiteral("--png"), png});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // Cutting the picture is not an error: the exit code stays 0 and the notice goes to stderr.
  EXPECT_TRUE(run.err.contains(QStringLiteral("the picture shows its first 32000")))
      << run.err.toStdString();
  const QImage image(png);
  // The height must equal the 32000-pixel cap exactly.
  EXPECT_EQ(image.height(), 32000);
  // Text runs down to the cut.
  int dark = 0;
  // Dark pixels in the last 100 rows show that the text fills the picture right down to the cut
  // instead of ending early.
  for (int y = image.height() - 100; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x)
      dark += image.pixelColor(x, y).lightness() < 100;
  }
  EXPECT_GT(dark, 50);
}

TEST(Rtfview, ExplainsWhatIsWrong) {
  struct Case {
    QStringList arguments;
    int exitCode;
    const char* message;
  };
  // The folder is not checked for validity here. A failed write would fail the ASSERT on file.open
  // below.
  const QTemporaryDir folder;
  const QString document = folder.filePath(QStringLiteral("small.rtf"));
  QFile file(document);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{\\rtf1\\ansi Hola\\par}");
  file.close();
  // Usage mistakes must exit with 2. A document that cannot be read or a picture that cannot be
  // written must exit with 1. Each case is matched by a substring of stderr.
  const Case cases[] = {
      {{}, 2, "no document given"},
      {{document}, 2, "give either --text or --png OUT.png"},
      {{document, QStringLiteral("--text"), QStringLiteral("--png"), QStringLiteral("a.png")},
       2,
       "give either --text or --png OUT.png"},
      {{document, QStringLiteral("--png")}, 2, "--png needs a value"},
      {{document, QStringLiteral("--png"), QStringLiteral("a.png"), QStringLiteral("--width"),
        QStringLiteral("0")},
       2,
       "--width must be a number of pixels from 1 to 10000"},
      {{document, QStringLiteral("--text"), QStringLiteral("--width"), QStringLiteral("9")},
       2,
       "--width goes with --png"},
      {{document, QStringLiteral("--txt")}, 2, "unknown option --txt"},
      {{QStringLiteral("/no/such/document.rtf"), QStringLiteral("--text")},
       1,
       "Cannot read the document \"/no/such/document.rtf\""},
      {{document, QStringLiteral("--png"), QStringLiteral("/no/such/folder/out.png")},
       1,
       "cannot write the picture \"/no/such/folder/out.png\""},
  };
  for (const Case& c : cases) {
    // Labels any failure with the arguments of the case that produced it.
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    const Outcome run = Rtfview(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
    // Only usage errors, exit code 2, must end with the pointer to --help.
    if (c.exitCode == 2) {
      EXPECT_TRUE(run.err.endsWith(u" (see rtfview --help)\n")) << run.err.toStdString();
    }
    // Every error case leaves stdout empty, so errors never mix with printed text.
    EXPECT_TRUE(run.out.isEmpty());
  }
}

}  // namespace
