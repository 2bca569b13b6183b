// The rich-text reader against Qt's own HTML reader. For each corpus document of more than
// 30 KB (the largest first), two contenders fill a QTextDocument and lay it out 649 pixels wide,
// the presentation screen's box: ours reads the RTF; Qt reads the same document as HTML (made
// once from what we read, with the pictures as PNG data URLs, so that both decode pictures).
// At the end each document's time is given as a ratio to Qt's. First, 4 MB of empty paragraphs
// are read once, for the reader's time and peak memory on a hostile document.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "viewer/shell/richtext/rtf_reader.h"

namespace {

constexpr int kBoxWidth = 649;
constexpr qint64 kMinimumSize = 30 * 1024;

void PrepareBox(QTextDocument& document) {
  document.setDefaultFont(QFont(QStringLiteral("Times New Roman"), 9, QFont::Bold));
}

double LaidOutHeight(QTextDocument& document) {
  document.setTextWidth(kBoxWidth);
  return document.documentLayout()->documentSize().height();
}

// The document as HTML with its pictures inline, so that Qt's reader decodes them too.
QString HtmlOf(const QByteArray& rtf) {
  QTextDocument document;
  PrepareBox(document);
  viewer::richtext::ReadRtf(rtf, document);
  QString html = document.toHtml();
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (!format.isImageFormat()) continue;
      const QString name = format.toImageFormat().name();
      const QImage image =
          document.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "PNG");
      html.replace(u'"' + name + u'"', QStringLiteral("\"data:image/png;base64,") +
                                           QString::fromLatin1(png.toBase64()) + u'"');
    }
  }
  return html;
}

void ReadRtf(benchmark::State& state, const QByteArray& rtf) {
  for (auto _ : state) {
    QTextDocument document;
    PrepareBox(document);
    viewer::richtext::ReadRtf(rtf, document);
    benchmark::DoNotOptimize(LaidOutHeight(document));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * rtf.size());
}

void ReadHtml(benchmark::State& state, const QString& html) {
  for (auto _ : state) {
    QTextDocument document;
    PrepareBox(document);
    document.setHtml(html);
    benchmark::DoNotOptimize(LaidOutHeight(document));
  }
}

// Prints each document's RTF time as a ratio to Qt's HTML time, in wall-clock and CPU time (on a
// busy machine the CPU time is the steadier figure). With repetitions, the medians are used.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const std::string name = run.run_name.function_name;
      const auto slash = name.find('/');
      // Every benchmark here reports in milliseconds.
      times_[name.substr(slash + 1)][name.substr(0, slash)] = {run.GetAdjustedRealTime(),
                                                               run.GetAdjustedCPUTime()};
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [document, times] : times_) {
      const auto rtf = times.find("rtf");
      const auto html = times.find("html");
      if (rtf == times.end() || html == times.end()) continue;
      const auto [rtfReal, rtfCpu] = rtf->second;
      const auto [htmlReal, htmlCpu] = html->second;
      std::printf(
          "%-40s real: rtf %6.2f ms html %6.2f ms ratio %.2f | cpu: rtf %6.2f ms "
          "html %6.2f ms ratio %.2f\n",
          document.c_str(), rtfReal, htmlReal, rtfReal / htmlReal, rtfCpu, htmlCpu,
          rtfCpu / htmlCpu);
    }
  }

 private:
  std::map<std::string, std::map<std::string, std::pair<double, double>>> times_;
};

// 4 MB of empty paragraphs read once, before anything else has grown the process: the time and
// how far the reader took the peak memory above what it was.
void ReportEmptyParagraphs() {
  QByteArray rtf = "{\\rtf1\\ansi ";
  rtf += QByteArray("\\par").repeated(1'000'000);
  rtf += "}";
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  QElapsedTimer timer;
  timer.start();
  {
    QTextDocument document;
    PrepareBox(document);
    viewer::richtext::ReadRtf(rtf, document);
  }
  const qint64 elapsed = timer.elapsed();
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  std::printf(
      "4 MB of \\par: read in %lld ms, peak memory %.1f MB above the start (%.1f B per "
      "input byte)\n",
      static_cast<long long>(elapsed), (after.ru_maxrss - before.ru_maxrss) / 1024.0,
      (after.ru_maxrss - before.ru_maxrss) * 1024.0 / rtf.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);

  const char* corpus = std::getenv("YESARIA_CORPUS");
  const QDir folder(QString::fromLocal8Bit(corpus ? corpus : DEFAULT_CORPUS) +
                    QStringLiteral("/rtf"));
  const QFileInfoList files =
      folder.entryInfoList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Size);
  static std::vector<std::pair<QByteArray, QString>> documents;  // outlive the benchmarks
  documents.reserve(files.size());
  for (const QFileInfo& file : files) {
    if (file.size() < kMinimumSize) continue;
    QFile input(file.filePath());
    if (!input.open(QIODevice::ReadOnly)) continue;
    documents.emplace_back(input.readAll(), QString());
    documents.back().second = HtmlOf(documents.back().first);
    const std::string name = file.fileName().toStdString();
    benchmark::RegisterBenchmark(("rtf/" + name).c_str(), ReadRtf, documents.back().first)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("html/" + name).c_str(), ReadHtml, documents.back().second)
        ->Unit(benchmark::kMillisecond);
  }
  if (documents.empty()) {
    std::fprintf(stderr, "rtf_bench: no corpus documents in %s\n",
                 folder.path().toLocal8Bit().constData());
    return 1;
  }
  ReportEmptyParagraphs();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
