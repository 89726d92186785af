#pragma once
// Tonesmith's main window: the source and result views, thirteen skin buttons, loading
// (WAV, MP3 through the MP3 tool, the library, one dropped file), the setting dialogs that
// rerun the effect chain, saving as WAV or MP3, and the three plays (source, result, range).
// The chain runs on a worker thread so the window stays live while it computes; its newest
// result is shown when ready, and saving and playing the result wait for it. The settings and the MP3 program live in "setup.ini" of the work folder, read when the
// window opens and written when it goes.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/SettingsFile.h"
#include "common/WaveSound.h"
#include "platform/audio/AudioClock.h"
#include "tonesmith/EffectChainWorker.h"
#include "tonesmith/PlayBuffer.h"
#include "tonesmith/SoundFiles.h"
#include "tonesmith/SoundPlayer.h"
#include "tonesmith/TonesmithSetup.h"

class CAreaDlg;
class QLabel;
class QEventLoop;

struct TonesmithWindowOptions {
  std::string workFolder;  // setup.ini and the work files; empty: the current folder
  platform::AudioClock* clock = &platform::SystemAudioClock();
  EffectChainFunction effectChain = StandardEffectChain();
  std::string dataFolder{};  // holds the Library; empty: the work folder
};

class CTonesmithDlg : public QDialog {
 public:
  enum ButtonIndex : int32_t {
    EXIT_BUTTON = 0,
    LIBRARY_BUTTON,
    OPEN_BUTTON,
    PLAY_SOURCE_BUTTON,
    PLAY_RESULT_BUTTON,
    REPEAT_BUTTON,
    PITCH_BUTTON,
    SAVE_BUTTON,
    LENGTH_BUTTON,
    HELP_BUTTON,
    SETTINGS_BUTTON,
    EFFECTS_BUTTON,
    RANGE_BUTTON,
  };
  static constexpr int32_t SOURCE_VIEW = 0;
  static constexpr int32_t RESULT_VIEW = 1;

  explicit CTonesmithDlg(TonesmithWindowOptions options = {}, QWidget* parent = nullptr);
  ~CTonesmithDlg() override;

  // The load command, as the open dialog, the library and a dropped file run it. A file
  // that cannot be loaded leaves the source, the result and the settings as they were.
  void LoadFile(const std::string& path);
  // Files dropped on the window: exactly one is loaded; several give message 0.
  void DropFiles(const QList<QUrl>& urls);

  const CWaveSound* Source() const { return source_.get(); }
  // The result shown, which lags behind the settings while ResultPending().
  const CWaveSound* Result() const { return result_ ? &*result_ : nullptr; }
  bool ResultPending() const { return effects_->Pending(); }
  const EffectSettings& Settings() const { return setup_.effects; }
  std::string Mp3ProgramPath() const;
  bool IsPlaying() const { return sourcePlaying_ || resultPlaying_; }

 protected:
  bool event(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateControls();
  // The keys a desktop user expects, each doing what its button does.
  void CreateShortcuts();
  // The line that names the loaded file, its length and the range.
  void ShowSoundInfo();
  void OpenHelp();
  void ButtonPressed(int32_t index);
  // The MP3 tool, the work-file folder and the hint for loading and saving.
  SoundFileContext FileContext() const;
  void OpenFile();
  void OpenLibrary();
  void Save();
  void OpenSettings();
  void OpenRange();
  // Takes the settings a dialog closed with and runs the effect chain.
  void TakeSettings(const EffectSettings& settings);
  // Asks the worker for the result of the current settings.
  void RunEffects();
  // Shows the worker's newest result once it is ready.
  void TakeResult();
  // Keeps the window thread turning (without user input) until the newest result is shown.
  void WaitForResult();
  void ShowAbout();

  void TogglePlay(bool result);
  void PlayRange();
  void StopRange();
  // Plays frames [start, end) of sound (end 0: to the end); false when the play did not
  // start.
  bool StartPlay(const CWaveSound& sound, uint32_t start, uint32_t end);
  void PlayEnded(uint64_t serial);
  void SetPlayCaption(int32_t button, bool playing);

  std::string workFolder_;
  std::string dataFolder_;
  platform::AudioClock* clock_;
  TonesmithSetup setup_{};
  std::unique_ptr<CSettingsFile> settingsFile_;
  std::shared_ptr<const CWaveSound> source_;  // shared with a chain run still reading it
  std::string sourceName_;                    // the loaded file's name, without its folder
  QLabel* soundInfo_ = nullptr;
  std::optional<CWaveSound> result_;
  std::unique_ptr<EffectChainWorker> effects_;
  QEventLoop* resultWait_ = nullptr;

  bool sourcePlaying_ = false;  // the source or its range
  bool resultPlaying_ = false;
  bool rangePlaying_ = false;   // the source play came from the range dialog
  uint64_t playSerial_ = 0;     // tells the current play's notices from an earlier one's
  std::unique_ptr<CSoundPlayer> player_;
  std::optional<PlayBuffer> playBuffer_;
  QPointer<CAreaDlg> rangeDialog_;
};
