#pragma once
// What the window tests start from: the application, the skin the build drew, a work folder
// of its own, the recording Ui, a virtual audio device on a steppable clock, and helpers that
// click skin buttons where a person would and answer the modal dialogs they open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "common/skin/SkinBitmaps.h"
#include "platform/audio/VirtualWaveOut.h"
#include "platform/ui/RecordingUi.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TempFolder.h"
#include "tonesmith/ui/TonesmithDlg.h"

class TonesmithWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::EnsureQtApplication();
    SetSkinFolder(SKIN_FOLDER);
  }

  // The window runs the chain (the real one unless told) and counts its runs.
  void OpenWindow(EffectChainFunction chain = StandardEffectChain()) {
    TonesmithWindowOptions options{work_.Path(), &clock_};
    options.effectChain = [this, chain](const CWaveSound& source, const EffectSettings& settings,
                                        const std::atomic<bool>& cancel) {
      ++chainRuns_;
      return chain(source, settings, cancel);
    };
    window_ = std::make_unique<CTonesmithDlg>(std::move(options));
    window_->show();
  }

  // Lets the window run until its result view shows the result of the current settings.
  void WaitForResult() {
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window_->ResultPending(); }, 20000));
  }

  // Presses and releases the mouse in the middle of a rectangle of the top window.
  static void ClickAt(QWidget& top, QPoint point) {
    QWidget* target = top.childAt(point);
    if (!target) target = &top;
    const QPoint local = target->mapFrom(&top, point);
    QTest::mousePress(target, Qt::LeftButton, {}, local);
    if (target) QTest::mouseRelease(target, Qt::LeftButton, {}, local);
  }
  static QPoint Middle(int left, int top, int right, int bottom) {
    return {(left + right) / 2, (top + bottom) / 2};
  }
  void ClickButton(int index) { ClickAt(*window_, BUTTON_MIDDLES[index]); }

  // Runs answer on the next modal dialog that opens above the main window.
  static void WhenDialogOpens(std::function<void(QWidget& dialog)> answer) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible() || dynamic_cast<CTonesmithDlg*>(modal)) return;
      poll->stop();
      poll->deleteLater();
      answer(*modal);
    });
    poll->start();
  }

  // "setup.ini" as the program writes it: these settings and this MP3 program path.
  void WriteSetup(const EffectSettings& settings, const std::string& toolPath = "");

  // Keeps a picture of a window as a test artefact.
  static void Screenshot(QWidget& window, const char* name) {
    testing_support::SaveScreenshot(window, QStringLiteral(SCREENSHOT_FOLDER), QString::fromLatin1(name));
  }

  // Writes a 16-bit mono 44100 Hz WAV file into the work folder.
  std::string WriteSound(const std::string& name, const std::vector<int16_t>& samples);

  // Loads through the open dialog, as a person would, and waits for the result.
  void LoadThroughOpenDialog(const std::string& path) {
    ui_.fileAnswers.push_back(platform::FileDialogResult{path, 1});
    ClickButton(CTonesmithDlg::OPEN_BUTTON);
    WaitForResult();
  }

  static const QPoint BUTTON_MIDDLES[13];

  platform::RecordingUi ui_;
  platform::ScopedUi uiScope_{ui_};
  platform::SteppableAudioClock clock_;
  platform::VirtualWaveOutDriver driver_{clock_};
  platform::ScopedWaveOutDriver driverScope_{driver_};
  testing_support::TempFolder work_;
  std::unique_ptr<CTonesmithDlg> window_;
  std::atomic<int> chainRuns_{0};  // the chain runs on the window's worker thread
};
