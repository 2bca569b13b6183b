// rtfview: shows what the viewer's rich-text box makes of an RTF document, for whoever
// prepares a disc. "--text" prints the text as the box holds it; "--png" draws the document
// as the presentation screen's box shows it, without a display.

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "viewer/shell/richtext/rtf_reader.h"

namespace {

// The look of the presentation screen's rich-text box: 9735 x 7215 twips, pale yellow, with
// Times New Roman 9 bold for text the document does not format, and Qt's default document
// margin, as the box's text editor keeps it.
constexpr int kBoxWidth = 649;
constexpr int kBoxHeight = 481;
constexpr int kMaxWidth = 10000;
const QColor kPaleYellow(255, 255, 192);

constexpr const char* kUsage =
    "usage: rtfview FILE.rtf --text\n"
    "       rtfview FILE.rtf --png OUT.png [--width PIXELS]\n";

struct Options {
  QString input;
  bool text = false;
  QString png;
  int width = kBoxWidth;
};

int UsageError(const std::string& message) {
  std::fprintf(stderr, "rtfview: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// Parses the arguments; on a usage error prints it and gives the exit code in `exitCode`.
std::optional<Options> ParseArguments(const QStringList& arguments, int& exitCode) {
  Options options;
  bool widthGiven = false;
  auto fail = [&](const std::string& message) {
    exitCode = UsageError(message);
    return std::nullopt;
  };
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == u"--text") {
      options.text = true;
    } else if (argument == u"--png" || argument == u"--width") {
      if (i + 1 >= arguments.size()) return fail(argument.toStdString() + " needs a value");
      const QString value = arguments[++i];
      if (argument == u"--png") {
        options.png = value;
      } else {
        bool ok = false;
        options.width = value.toInt(&ok);
        if (!ok || options.width < 1 || options.width > kMaxWidth) {
          return fail("--width must be a number of pixels from 1 to " + std::to_string(kMaxWidth));
        }
        widthGiven = true;
      }
    } else if (argument.startsWith(u"--")) {
      return fail("unknown option " + argument.toStdString());
    } else if (options.input.isEmpty()) {
      options.input = argument;
    } else {
      return fail("more than one document given");
    }
  }
  if (options.input.isEmpty()) return fail("no document given");
  if (options.text == !options.png.isEmpty()) return fail("give either --text or --png OUT.png");
  if (widthGiven && options.png.isEmpty()) return fail("--width goes with --png");
  return options;
}

void PrintText(const QTextDocument& document) {
  const QByteArray utf8 = viewer::richtext::DocumentText(document).toUtf8();
  std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
}

bool SavePicture(QTextDocument& document, int width, const QString& path) {
  document.setTextWidth(width);
  const int height = std::max(kBoxHeight, static_cast<int>(std::ceil(document.size().height())));
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(kPaleYellow);
  QPainter painter(&image);
  document.drawContents(&painter);
  painter.end();
  return image.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  int exitCode = 0;
  const std::optional<Options> options = ParseArguments(app.arguments(), exitCode);
  if (!options) return exitCode;

  QTextDocument document;
  document.setDefaultFont(QFont(QStringLiteral("Times New Roman"), 9, QFont::Bold));
  try {
    viewer::richtext::ReadRtfFile(options->input, document);
  } catch (const viewer::richtext::RtfFileError& error) {
    std::fprintf(stderr, "rtfview: %s\n", error.what());
    return 1;
  }

  if (options->text) {
    PrintText(document);
    return 0;
  }
  if (!SavePicture(document, options->width, options->png)) {
    std::fprintf(stderr, "rtfview: cannot write the picture \"%s\"\n",
                 options->png.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
