// The real main window, offscreen, in a program folder whose work project is the show:
//   preview_bench rebuild FOLDER RUNS     one character added to the first scene's caption,
//                                         timed to the rebuilt preview shown, RUNS times
//                                         (seconds each, after the first preview is built)
//   preview_bench typing FOLDER CHARS MS  CHARS characters typed into the caption, one every
//                                         MS milliseconds, while a 1 ms timer watches the
//                                         window thread: its longest gap until the preview of
//                                         the last character is shown (milliseconds)
// Each prints lines "NAME VALUE..." for bench/preview.sh.

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "common/FileUtil.h"
#include "frameweaver/project/FrameweaverSettings.h"
#include "frameweaver/ui/FrameweaverDlg.h"
#include "platform/ui/RecordingUi.h"

namespace {

constexpr int WAIT_LIMIT_MS = 600000;

// Runs the event loop until the newest requested preview is shown.
bool WaitForPreview(CFrameweaverDlg& window, uint64_t after) {
  QElapsedTimer waited;
  waited.start();
  while (window.ShownPreview() <= after || window.PreviewPending()) {
    if (waited.elapsed() > WAIT_LIMIT_MS) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

QLineEdit* CaptionOf(CFrameweaverDlg& window) {
  auto* list = window.findChild<QListWidget*>(QStringLiteral("c1001"));
  if (list) list->setCurrentRow(0);
  return window.findChild<QLineEdit*>(QStringLiteral("c1019"));
}

int Rebuild(CFrameweaverDlg& window, int runs) {
  QLineEdit* caption = CaptionOf(window);
  if (!caption) return 1;
  for (int i = 0; i < runs; ++i) {
    uint64_t shown = window.ShownPreview();
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(caption, static_cast<char>('a' + i % 26));
    if (!WaitForPreview(window, shown)) return 1;
    std::printf("rebuild %.4f\n", static_cast<double>(clock.nsecsElapsed()) / 1e9);
  }
  return 0;
}

int Typing(CFrameweaverDlg& window, int characters, int intervalMs) {
  QLineEdit* caption = CaptionOf(window);
  if (!caption) return 1;
  QElapsedTimer clock;
  qint64 last = -1;
  qint64 longest = 0;
  QTimer watch;
  watch.setTimerType(Qt::PreciseTimer);
  watch.setInterval(1);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    qint64 now = clock.nsecsElapsed();
    if (last >= 0 && now - last > longest) longest = now - last;
    last = now;
  });
  int typed = 0;
  QTimer typist;
  typist.setTimerType(Qt::PreciseTimer);
  typist.setInterval(intervalMs);
  QObject::connect(&typist, &QTimer::timeout, [&] {
    QTest::keyClick(caption, static_cast<char>('a' + typed % 26));
    if (++typed == characters) typist.stop();
  });
  // The loop ends once the last character's preview is shown.
  uint64_t shown = window.ShownPreview();
  QEventLoop loop;
  QTimer done;
  done.setInterval(5);
  QObject::connect(&done, &QTimer::timeout, [&] {
    if (typed == characters && window.ShownPreview() > shown && !window.PreviewPending()) loop.quit();
  });
  QTimer::singleShot(WAIT_LIMIT_MS, &loop, [&] { loop.exit(1); });
  clock.start();
  watch.start();
  typist.start();
  done.start();
  if (loop.exec() != 0) return 1;
  std::printf("stall %.2f %lld\n", static_cast<double>(longest) / 1e6, static_cast<long long>(clock.elapsed()));
  return 0;
}

// The settings of a folder the program has run in before, so that no wizard opens.
void WriteSettingsOnce(const std::string& folder) {
  std::string path = SettingsFilePath(folder);
  if (FileExists(path)) return;
  FrameweaverSettings settings = DefaultFrameweaverSettings();
  const auto* bytes = reinterpret_cast<const uint8_t*>(&settings);
  WriteWholeFile(path, std::span<const uint8_t>(bytes, sizeof settings));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: preview_bench rebuild FOLDER RUNS | typing FOLDER CHARS MS\n");
    return 2;
  }
  QApplication app(argc, argv);
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  std::string mode = argv[1];
  WriteSettingsOnce(argv[2]);
  auto window = std::make_unique<CFrameweaverDlg>(ProgramFolders{argv[2], argv[2], argv[2]});
  window->show();
  QElapsedTimer first;
  first.start();
  if (!WaitForPreview(*window, 0)) return 1;
  std::printf("first %.4f\n", static_cast<double>(first.nsecsElapsed()) / 1e9);
  int result = 2;
  if (mode == "rebuild" && argc == 4) result = Rebuild(*window, std::atoi(argv[3]));
  if (mode == "typing" && argc == 5) result = Typing(*window, std::atoi(argv[3]), std::atoi(argv[4]));
  for (const std::string& message : ui.MessageTexts()) std::fprintf(stderr, "message: %s\n", message.c_str());
  window->done(0);
  return result;
}
