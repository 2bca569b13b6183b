// Draws the sample disc's pictures: the photographs of the casts, the two title pictures and
// the launcher's splash. Everything is drawn from fixed seeds, so every run gives the same
// files.
//
//   make_pictures photos SHOTS EMBLEM.png FOLDER   one JPEG per shot of the list (shots.h)
//   make_pictures titles EMBLEM.png FOLDER         sello.jpg and sello3.jpg
//   make_pictures splash EMBLEM.png FILE.bmp       the launcher's splash
//
// EMBLEM.png is the academy's emblem on a transparent ground.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/folders.h"
#include "sample/pictures/casts.h"
#include "sample/pictures/shots.h"
#include "sample/pictures/titles.h"

namespace {

using sample::Shot;

// The colour of a cast in full light: fresh plaster, a little warmer or cooler from piece to
// piece, as casts of different batches are.
QColor PlasterOf(const QString& number) {
  sample::Random random(sample::SeedOf(number));
  const double warmth = random.Uniform(-1, 1);
  return QColor(236 + static_cast<int>(warmth * 4), 231 + static_cast<int>(warmth * 2),
                221 - static_cast<int>(warmth * 5));
}

// Draws one shot; an empty string when done, else what went wrong.
QString TakePhotograph(const Shot& shot, const QImage& emblem, const QString& folder) {
  const sample::CastKind* kind = sample::FindCast(shot.kind);
  if (kind == nullptr) return "unknown kind of cast \"" + shot.kind + "\"";
  sample::View view = shot.view;
  // Each photograph has its lamp placed a little differently.
  sample::Random random(sample::SeedOf(shot.file_name));
  if (!view.raking) {
    view.light = QPointF(view.light.x() + random.Uniform(-0.12, 0.12), view.light.y());
  }
  sample::Studio studio(kind->picture, PlasterOf(shot.number), view);
  studio.Ground(kind->setting);
  if (!kind->draw(studio, sample::Commission{shot.variant, emblem})) {
    return "the kind \"" + shot.kind + "\" has no variant \"" + shot.variant + "\"";
  }
  const QImage picture = studio.Finish(QString::fromUtf8("Nº ") + shot.number +
                                       QString::fromUtf8(" · ") + shot.view_name);
  if (!picture.save(folder + "/" + shot.file_name, "JPG", 85)) {
    return "cannot write " + folder + "/" + shot.file_name;
  }
  return {};
}

int Photos(const QString& list_path, const QImage& emblem, const QString& folder) {
  QFile list(list_path);
  if (!list.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "make_pictures: cannot read %s\n", qPrintable(list_path));
    return 1;
  }
  std::vector<Shot> shots;
  try {
    shots = sample::ReadShotList(QString::fromUtf8(list.readAll()));
  } catch (const sample::ShotListError& error) {
    std::fprintf(stderr, "make_pictures: %s: %s\n", qPrintable(list_path), error.what());
    return 1;
  }
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "make_pictures: cannot make the folder %s\n", qPrintable(folder));
    return 1;
  }
  // The photographs are independent of each other: a few threads share them out.
  std::vector<QString> problems(shots.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < shots.size(); i = next++) {
      problems[i] = TakePhotograph(shots[i], emblem, folder);
    }
  };
  const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> workers;
  for (unsigned i = 1; i < count; ++i)
    workers.emplace_back(work);
  work();
  for (std::thread& worker : workers)
    worker.join();
  int status = 0;
  for (std::size_t i = 0; i < shots.size(); ++i) {
    if (problems[i].isEmpty()) continue;
    std::fprintf(stderr, "make_pictures: %s: %s\n", qPrintable(shots[i].file_name),
                 qPrintable(problems[i]));
    status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::SetRuntimeFolderIfMissing();
  QGuiApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  const QString command = arguments.value(1);
  const bool photos = command == "photos" && arguments.size() == 5;
  if (!photos && !((command == "titles" || command == "splash") && arguments.size() == 4)) {
    std::fprintf(stderr,
                 "usage: make_pictures photos SHOTS EMBLEM.png FOLDER\n"
                 "       make_pictures titles EMBLEM.png FOLDER\n"
                 "       make_pictures splash EMBLEM.png FILE.bmp\n");
    return 2;
  }
  const QString emblem_path = arguments[photos ? 3 : 2];
  const QImage emblem(emblem_path);
  if (emblem.isNull()) {
    std::fprintf(stderr, "make_pictures: cannot read the emblem %s\n", qPrintable(emblem_path));
    return 1;
  }
  if (photos) return Photos(arguments[2], emblem, arguments[4]);
  const QString target = arguments[3];
  const bool written = command == "titles" ? sample::WriteTitles(emblem, target)
                                           : sample::WriteSplash(emblem, target);
  if (!written) {
    std::fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(target));
    return 1;
  }
  return 0;
}
