// The viewer's screens: start to the title screen drawn (a fresh process each time, so the
// program's loading and Qt's start-up count; the five-second intro does not), the peak memory
// on the title screen, and a page turn of the presentation pager with its repaint.
//
// The pictures are generated: JPEGs of the display's size with a gradient, as a title picture
// is. The four presentation pages are the four largest documents of the RTF corpus, pictures
// and tables included (YESARIA_CORPUS, or the corpus beside the repository).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "viewer/screens/form1.h"
#include "viewer/screens/form7.h"
#include "viewer/screens/program.h"
#include "viewer/shell/forms/runtime.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kDisplayWidth = 1920;
constexpr int kDisplayHeight = 1080;

// A data folder on drive C: of a temporary drive table, with title pictures and documents.
class Disc {
 public:
  Disc() {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("viewer_bench_" + std::to_string(random()));
    const fs::path data = root_ / "Yesaria";
    fs::create_directories(data / "Creditos");
    WritePicture(data / "sello.jpg", QColor(30, 45, 80), QColor(110, 140, 170));
    WritePicture(data / "sello3.jpg", QColor(232, 220, 192), QColor(176, 160, 128));
    const char* corpus = std::getenv("YESARIA_CORPUS");
    const fs::path rtf = fs::path(corpus ? corpus : DEFAULT_CORPUS) / "rtf";
    const char* pages[] = {"wordpad_xp_pictures_wmf.rtf", "word97_objects_tables_lists.rtf",
                           "word2007_shppict_png_nonshppict_wmf.rtf",
                           "report_jpegblip_shppict.rtf"};
    for (int page = 0; page < 4; ++page) {
      fs::copy_file(rtf / pages[page],
                    data / "Creditos" / ("doc" + std::to_string(page + 1) + ".rtf"));
    }
    setenv("YESARIA_DRIVES", ("C=" + root_.string()).c_str(), 1);
  }
  ~Disc() { fs::remove_all(root_); }

 private:
  static void WritePicture(const fs::path& path, const QColor& top, const QColor& bottom) {
    QImage image(kDisplayWidth, kDisplayHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, kDisplayHeight);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    image.save(QString::fromStdString(path.string()), "JPG", 90);
  }

  fs::path root_;
};

void BM_StartToTitleDrawn(benchmark::State& state) {
  Disc disc;
  std::string width = std::to_string(kDisplayWidth * 15);
  std::string height = std::to_string(kDisplayHeight * 15);
  long peak_kb = 0;
  for (auto _ : state) {
    int out[2];
    if (pipe(out) != 0) state.SkipWithError("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(TITLE_PROBE), width.data(), height.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    posix_spawn(&pid, TITLE_PROBE, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[64] = {};
    const bool drawn = std::fgets(line, sizeof line, lines) && std::string(line) == "drawn\n";
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (std::fgets(line, sizeof line, lines)) std::sscanf(line, "peak_kb %ld", &peak_kb);
    std::fclose(lines);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!drawn || status != 0) state.SkipWithError("title_probe did not draw the title screen");
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
  }
  state.counters["peak_MB"] = static_cast<double>(peak_kb) / 1024;
}
BENCHMARK(BM_StartToTitleDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// One page turn: forward through the four pages and back again, each turn followed by the
// repaint the visitor sees.
void BM_PresentationPageTurn(benchmark::State& state) {
  Disc disc;
  viewer::forms::Runtime runtime;
  runtime.SetScreenSize(kDisplayWidth * 15, kDisplayHeight * 15);
  viewer::Program program(runtime);
  program.Start();
  for (int tick = 0; tick < 5; ++tick)
    program.form1().Timer1.Elapse();
  viewer::Form7& pager = program.form7();
  pager.Show();
  bool forward = true;
  for (auto _ : state) {
    if (forward && !pager.Label3.Enabled()) forward = false;
    if (!forward && !pager.Label2.Enabled()) forward = true;
    QTest::mouseClick(forward ? &pager.Label3 : &pager.Label2, Qt::LeftButton);
    pager.repaint();
  }
}
BENCHMARK(BM_PresentationPageTurn)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
