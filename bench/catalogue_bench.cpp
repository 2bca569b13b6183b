// The catalogue screen over a large catalogue: 10,000 pieces in 100 groups with 30,000
// photographs, some of 12 megapixels. Measured: the activation (tree rebuilt and drawn, the
// photographs folder listed), a click on a piece whose first photograph has 12 megapixels (page
// filled and drawn), a page turn between 12-megapixel photographs and between small ones, and
// the peak memory of the process.
//
// The catalogue is generated into the build tree on the first run, by this program started
// again as "catalogue_bench --generate FOLDER" so that its memory does not count. Most
// photographs are hard links to one small JPEG, so the folder lists 30,000 names on little disk;
// the pieces A000 to A009 have three 12-megapixel photographs each, links to three files.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/mkcatalogue/catalogue.h"
#include "viewer/screens/form2.h"
#include "viewer/screens/program.h"
#include "viewer/shell/forms/runtime.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kGroups = 100;
constexpr int kPiecesPerGroup = 100;
constexpr int kLargePieces = 10;  // A000 to A009
constexpr const char* kSuffixes[] = {"", "b", "c"};

// Piece i's number: a letter for each thousand, then three digits ("A000" to "J999"), so no
// number begins another.
std::string Number(int piece) {
  char text[8];
  std::snprintf(text, sizeof text, "%c%03d", 'A' + piece / 1000, piece % 1000);
  return text;
}

// A photograph-like picture: a gradient, shapes and grain, which JPEG compresses as it does a
// camera's picture (about 4 MB at 12 megapixels).
QImage Photograph(int width, int height, quint32 seed) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, width, height);
  gradient.setColorAt(0, QColor(230, 220, 200));
  gradient.setColorAt(1, QColor(90, 80, 70));
  painter.fillRect(image.rect(), gradient);
  QRandomGenerator random(seed);
  for (int i = 0; i < 400; ++i) {
    painter.setBrush(QColor(random.bounded(256), random.bounded(256), random.bounded(256)));
    painter.drawEllipse(random.bounded(width), random.bounded(height), random.bounded(width / 6),
                        random.bounded(height / 6));
  }
  painter.end();
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int grain = static_cast<int>(random.bounded(24)) - 12;
      const QRgb c = line[x];
      line[x] = qRgb(qBound(0, qRed(c) + grain, 255), qBound(0, qGreen(c) + grain, 255),
                     qBound(0, qBlue(c) + grain, 255));
    }
  }
  return image;
}

void Link(const fs::path& target, const fs::path& name) {
  std::error_code error;
  fs::create_hard_link(target, name, error);
  if (error) fs::copy_file(target, name, fs::copy_options::overwrite_existing);
}

// Writes the data folder FOLDER/Yesaria: the catalogue, the photographs, the document.
int Generate(const fs::path& folder) {
  const fs::path data = folder / "Yesaria";
  const fs::path photos = data / "yesaria";
  fs::remove_all(folder);
  fs::create_directories(photos);
  fs::create_directories(data / "Creditos");
  std::ofstream(data / "Creditos" / "nombre.rtf")
      << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\i Vaciados en escayola del taller.\\par}";

  std::string csv = "grupo,num,Titulo,medidas,precio\n";
  for (int group = 0; group < kGroups; ++group) {
    char code[3];
    std::snprintf(code, sizeof code, "%02d", group);
    csv += std::string(code) + ",000,Grupo " + code + ",,\n";
    for (int i = 0; i < kPiecesPerGroup; ++i) {
      const int piece = group * kPiecesPerGroup + i;
      csv += std::string(code) + "," + Number(piece) + ",Pieza " + Number(piece) +
             ",\"0,50 x 0,40\"," + std::to_string(10 + piece) + ".5\n";
    }
  }
  const tools::Catalogue catalogue = tools::ReadCatalogue(csv);
  if (!catalogue.problems.empty()) {
    std::fprintf(stderr, "catalogue_bench: %s\n", catalogue.problems[0].message.c_str());
    return 1;
  }
  std::ofstream(data / "Moldbase.mdb", std::ios::binary)
      << tools::jet4::WriteDatabase(catalogue.tables, 45000);

  const fs::path small = folder / "small.jpg";
  Photograph(640, 480, 1).save(QString::fromStdString(small.string()), "JPG", 85);
  fs::path large[3];
  for (int i = 0; i < 3; ++i) {
    large[i] = folder / ("large" + std::to_string(i) + ".jpg");
    Photograph(4000, 3000, 10 + i).save(QString::fromStdString(large[i].string()), "JPG", 90);
  }
  for (int piece = 0; piece < kGroups * kPiecesPerGroup; ++piece) {
    for (int i = 0; i < 3; ++i) {
      Link(piece < kLargePieces ? large[i] : small,
           photos / (Number(piece) + kSuffixes[i] + ".jpg"));
    }
  }
  std::ofstream(folder / "complete");
  return 0;
}

fs::path DataRoot() {
  const char* root = std::getenv("CATALOGUE_BENCH_DATA");
  return root ? root : CATALOGUE_BENCH_DATA;
}

// Generates the data in a child process unless it is there already.
bool EnsureData(const char* self) {
  const fs::path root = DataRoot();
  if (fs::exists(root / "complete")) return true;
  std::fprintf(stderr, "Generating the catalogue in %s ...\n", root.c_str());
  std::string folder = root.string();
  char flag[] = "--generate";
  char* argv[] = {const_cast<char*>(self), flag, folder.data(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The viewer with its catalogue screen shown once (loaded: the catalogue table copied).
struct Viewer {
  Viewer() {
    setenv("YESARIA_DRIVES", ("C=" + DataRoot().string()).c_str(), 1);
    runtime.SetScreenSize(1920 * 15, 1080 * 15);
    program.module1.DataFolder = "C:\\Yesaria";
    form().Show();
    form().repaint();
  }
  viewer::Form2& form() { return program.form2(); }

  // Hides the screen and shows it again, which rebuilds the tree; drawn at once.
  void Activate() {
    form().Hide();
    form().Show();
    form().repaint();
  }

  // The piece's node clicked (as the tree reports a click), its page drawn at once.
  void ClickPiece(int piece) {
    const int group = piece / kPiecesPerGroup;
    // Nodes: the root, then per group its heading and its pieces.
    const int position = 2 + group * (kPiecesPerGroup + 1) + 1 + piece % kPiecesPerGroup;
    emit form().TreeView1.NodeClick(form().TreeView1.Node(position));
    form().repaint();
  }

  viewer::forms::Runtime runtime;
  viewer::Program program{runtime};
};

// The viewer the benchmarks share, made in main() after the application.
Viewer* the_viewer = nullptr;
Viewer& TheViewer() {
  return *the_viewer;
}

void BM_Activation(benchmark::State& state) {
  Viewer& viewer = TheViewer();
  for (auto _ : state)
    viewer.Activate();
  if (viewer.form().TreeView1.Count() != 1 + kGroups * (kPiecesPerGroup + 1))
    state.SkipWithError("the tree is incomplete");
}
BENCHMARK(BM_Activation)->Unit(benchmark::kMillisecond);

void BM_ClickPieceWith12MegapixelPhotograph(benchmark::State& state) {
  Viewer& viewer = TheViewer();
  int piece = 0;
  for (auto _ : state) {
    viewer.ClickPiece(piece);
    piece = (piece + 1) % kLargePieces;
  }
  if (viewer.form().Picture1.Width() != 4000 * 15) state.SkipWithError("no 12-megapixel photo");
}
BENCHMARK(BM_ClickPieceWith12MegapixelPhotograph)->Unit(benchmark::kMillisecond);

// "Siguiente" and "Anterior" in turn on a piece with three photographs, each turn drawn.
void PageTurns(benchmark::State& state, int piece) {
  Viewer& viewer = TheViewer();
  viewer.ClickPiece(piece);
  viewer::Form2& form = viewer.form();
  bool forward = true;
  for (auto _ : state) {
    if (forward && !form.Label8.Enabled()) forward = false;
    if (!forward && !form.Label7.Enabled()) forward = true;
    QTest::mouseClick(forward ? &form.Label8 : &form.Label7, Qt::LeftButton);
    form.repaint();
  }
}
void BM_PageTurn12Megapixels(benchmark::State& state) {
  PageTurns(state, 0);
}
void BM_PageTurnSmall(benchmark::State& state) {
  PageTurns(state, 5000);
}
BENCHMARK(BM_PageTurn12Megapixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageTurnSmall)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--generate") {
    QGuiApplication application(argc, argv);
    return Generate(argv[2]);
  }
  QApplication application(argc, argv);
  if (!EnsureData(argv[0])) {
    std::fprintf(stderr, "catalogue_bench: could not generate the catalogue\n");
    return 1;
  }
  // The offscreen platform cannot raise windows and says so at each showing.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message != "This plugin does not support raise()")
      std::fprintf(stderr, "%s\n", qPrintable(message));
  });
  Viewer viewer;
  the_viewer = &viewer;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory of the process: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024);
  return 0;
}
