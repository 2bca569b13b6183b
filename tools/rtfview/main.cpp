// rtfview: shows what the viewer's rich-text box makes of an RTF document, for whoever
// prepares a disc. "--text" prints the text as the box holds it; "--png" draws the document
// as the presentation screen's box shows it, without a display (its first 32000 pixels of a
// longer one).

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "tools/common/tool_options.h"
#include "viewer/shell/richtext/rtf_reader.h"

namespace {

// The look of the presentation screen's rich-text box: 9735 x 7215 twips, pale yellow, with
// Times New Roman 9 bold for text the document does not format, and Qt's default document
// margin, as the box's text editor keeps it.
constexpr int kBoxWidth = 649;
constexpr int kBoxHeight = 481;
constexpr int kMaxWidth = 10000;
// A picture taller than this shows the document's beginning only (650 x 32000 pixels are
// about 80 MB).
constexpr int kMaxHeight = 32000;
const QColor kPaleYellow(255, 255, 192);

constexpr const char* kUsage =
    "usage: rtfview FILE.rtf --text\n"
    "       rtfview FILE.rtf --png OUT.png [--width PIXELS]\n"
    "\n"
    "Shows what the viewer's rich-text box makes of an RTF document.\n"
    "  --text            print the text as the box holds it\n"
    "  --png OUT.png     draw the document as the presentation screen's box shows it\n"
    "  --width PIXELS    the width of the drawing (default 649, the box's width)\n"
    "  -h, --help        this text\n"
    "  --version         the program's name and version\n"
    "\n"
    "Exit status: 0 done; 1 the document or the picture could not be read or written;\n"
    "2 usage error.\n";

struct Options {
  QString input;
  bool text = false;
  QString png;
  int width = kBoxWidth;
};

Options ParseOptions(const tools::CommandLine& line) {
  using tools::UsageError;
  Options options;
  if (line.operands.empty()) throw UsageError("no document given");
  if (line.operands.size() > 1) throw UsageError("more than one document given");
  options.input = QString::fromLocal8Bit(line.operands.front());
  options.text = line.Has("--text");
  options.png = QString::fromLocal8Bit(line.Value("--png").value_or(""));
  if (options.text == !options.png.isEmpty())
    throw UsageError("give either --text or --png OUT.png");
  if (const std::optional<std::string> width = line.Value("--width")) {
    if (options.png.isEmpty()) throw UsageError("--width goes with --png");
    bool ok = false;
    options.width = QString::fromStdString(*width).toInt(&ok);
    if (!ok || options.width < 1 || options.width > kMaxWidth) {
      throw UsageError("--width must be a number of pixels from 1 to " + std::to_string(kMaxWidth));
    }
  }
  return options;
}

void PrintText(const QTextDocument& document) {
  const QByteArray utf8 = viewer::richtext::DocumentText(document).toUtf8();
  std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
}

bool SavePicture(QTextDocument& document, int width, const QString& path) {
  document.setTextWidth(width);
  const double full = std::ceil(document.size().height());
  const int height = full > kMaxHeight ? kMaxHeight : std::max(kBoxHeight, static_cast<int>(full));
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return false;
  image.fill(kPaleYellow);
  QPainter painter(&image);
  document.drawContents(&painter, QRectF(0, 0, width, height));
  painter.end();
  if (full > kMaxHeight) {
    std::fprintf(stderr,
                 "rtfview: the document is %.0f pixels tall; the picture shows its first %d\n",
                 full, kMaxHeight);
  }
  return image.save(path, "PNG");
}

// Draws or prints the document the options name.
int Run(const Options& options, char* program) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::SetRuntimeFolderIfMissing();
  // Qt reads options of its own from the command line; it gets the program's name alone.
  int qt_argc = 1;
  char* qt_argv[] = {program, nullptr};
  QGuiApplication app(qt_argc, qt_argv);

  QTextDocument document;
  document.setDefaultFont(QFont(QStringLiteral("Times New Roman"), 9, QFont::Bold));
  try {
    viewer::richtext::ReadRtfFile(options.input, document);
  } catch (const viewer::richtext::RtfFileError& error) {
    std::fprintf(stderr, "rtfview: %s\n", error.what());
    return 1;
  }

  if (options.text) {
    PrintText(document);
    return 0;
  }
  if (!SavePicture(document, options.width, options.png)) {
    std::fprintf(stderr, "rtfview: cannot write the picture \"%s\"\n",
                 options.png.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const tools::ToolInfo tool{"rtfview", kUsage};
  const std::vector<tools::OptionSpec> specs = {
      {{"--text"}}, {{"--png"}, true}, {{"--width"}, true}};
  return tools::RunTool(tool, specs, argc, argv, [&](const tools::CommandLine& line) {
    return Run(ParseOptions(line), argv[0]);
  });
}
