/*
 * Turns button presses, shortcut keys and dropped files into loads, dialogs, effect runs and
 * saves. Loading and the setting dialogs change source_ or setup_.effects and then call
 * RunEffects, which hands both to the worker. The worker's finished notice is queued to the window
 * thread, where TakeResult moves the sound into result_ and redraws the result view. Save needs a
 * result that matches the settings, so it goes through WaitForResult first. The MP3 tool's path
 * travels in a SoundFileContext and is copied back into setup_ after each load or save.
 */
#include "tonesmith/ui/TonesmithDlg.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QMimeData>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

#include <array>

#include "common/FixedText.h"
#include "common/PathUtil.h"
#include "common/skin/SkinButtonBar.h"
#include "common/skin/TabOrder.h"
#include "platform/qt/HelpViewer.h"
#include "platform/qt/QtText.h"
#include "platform/ui/Ui.h"
#include "tonesmith/SoundFiles.h"
#include "tonesmith/SoundInfo.h"
#include "tonesmith/TonesmithMessages.h"
#include "tonesmith/ui/AreaDlg.h"
#include "tonesmith/ui/EffectDlg.h"
#include "tonesmith/ui/RepeatDlg.h"
#include "tonesmith/ui/SetupDlg.h"
#include "tonesmith/ui/SliderValueDlg.h"
#include "tonesmith/ui/SoundLibraryDlg.h"
#include "tonesmith/ui/TonesmithSkin.h"
#include "tonesmith/ui/WavePicture.h"

namespace {

struct ButtonPlace {
  const char* caption;
  // Left, top, right and bottom edges, not a size: {450, 360, 553, 390} is 103 wide and 30 high.
  SkinRect rect;
};

// In button index order.
const std::array<ButtonPlace, 13> BUTTONS = {{
    {"     終  了", {450, 360, 553, 390}},
    {"   ライブラリ", {440, 60, 543, 90}},
    {"     読  込", {440, 30, 543, 60}},
    {PLAY_CAPTION, {440, 90, 543, 120}},
    {PLAY_CAPTION, {440, 240, 543, 270}},
    {"    繰り返し", {450, 320, 553, 350}},
    {"    音の高さ", {120, 320, 223, 350}},
    {"     保  存", {440, 180, 543, 210}},
    {"    音の長さ", {230, 320, 333, 350}},
    {"    ヘルプ", {340, 360, 443, 390}},
    {"    環境設定", {230, 360, 333, 390}},
    {"   エフェクト", {340, 320, 443, 350}},
    {"    音の範囲", {10, 320, 113, 350}},
}};

// Where a load or save that needs the MP3 tool tells the user to set it.
constexpr const char* MP3_TOOL_HINT = "MP3リンクプログラムを環境設定で指定してください。";

// Where the help pages lie in the program folder, and Tonesmith's own.
constexpr const char* HELP_FOLDER = "help";
constexpr const char* HELP_PAGE = "tonesmith.htm";

// The line about the loaded sound, between the result's box and the buttons.
const QRect SOUND_INFO_RECT(20, 296, 535, 20);

// Edges again, in window coordinates rather than relative to the group boxes: each view is 400 by
// 100 and must lie inside its box. The source box covers y 8 to 143, the view 30 to 130.
constexpr SkinRect SOURCE_VIEW_RECT{30, 30, 430, 130};
constexpr SkinRect RESULT_VIEW_RECT{30, 180, 430, 280};

}  // namespace

CTonesmithDlg::CTonesmithDlg(TonesmithWindowOptions options, QWidget* parent)
    : QDialog(parent), workFolder_(std::move(options.workFolder)), dataFolder_(std::move(options.dataFolder)),
      clock_(options.clock) {
  // The work folder is settled first because the data folder falls back on it. With both options
  // empty the two are the current folder, or "." when that cannot be found.
  if (workFolder_.empty()) workFolder_ = CurrentFolder().value_or(".");
  if (dataFolder_.empty()) dataFolder_ = workFolder_;
  setWindowTitle(QStringLiteral("Tonesmith"));
  setFixedSize(565, 400);
  ApplyDialogColours(*this, TONESMITH_DIALOG_COLOURS);
  setAcceptDrops(true);

  auto* about = new QAction(platform::ToQString("Tonesmith のﾊﾞｰｼﾞｮﾝ情報(&A)..."), this);
  connect(about, &QAction::triggered, this, &CTonesmithDlg::ShowAbout);
  addAction(about);
  setContextMenuPolicy(Qt::ActionsContextMenu);

  // The worker's callback does no more than queue a call, so TakeResult runs on the window thread,
  // where widgets may be touched, and not on the thread that computed the sound.
  effects_ = std::make_unique<EffectChainWorker>(std::move(options.effectChain), [this] {
    QMetaObject::invokeMethod(this, [this] { TakeResult(); }, Qt::QueuedConnection);
  });

  setup_.effects = DefaultEffectSettings();
  // Static because settingsFile_ receives a bare pointer to these bytes, which must not dangle
  // once the constructor returns. setup_ is passed by address too, and as a member it is still
  // there when the destructor resets settingsFile_.
  static const std::array<uint8_t, SETUP_FILE_BYTES> zeros{};
  settingsFile_ = std::make_unique<CSettingsFile>(JoinPath(workFolder_, SETUP_FILE_NAME), &setup_,
                                                  SETUP_FILE_BYTES, zeros.data());
  CreateControls();
}

CTonesmithDlg::~CTonesmithDlg() {
  effects_.reset();  // no finished notice is posted to a window that is going
  player_.reset();  // the feeder thread ends before anything it reads goes
  // The button table and the wave views are shared objects that outlive this window, so its
  // entries are taken out here, while the child widgets that host them still exist.
  CSkinButtonBar::WindowTable().FreeAll();
  settingsFile_.reset();  // writes "setup.ini"
  CWavePicture& views = CWavePicture::Instance();
  views.RemoveView(RESULT_VIEW);
  views.RemoveView(SOURCE_VIEW);
}

void CTonesmithDlg::CreateControls() {
  // The boxes are created before the views and buttons because Qt stacks later siblings on top;
  // made afterwards, they would lie over the controls.
  auto* sourceBox = new QGroupBox(platform::ToQString("元ファイル"), this);
  sourceBox->setGeometry(15, 8, 545, 135);
  auto* resultBox = new QGroupBox(platform::ToQString("作成ファイル"), this);
  resultBox->setGeometry(15, 158, 545, 135);

  CSkinButtonBar& table = CSkinButtonBar::WindowTable();
  table.FreeAll();
  // The shared table keeps the command, so it holds a QPointer: a press that arrives once the
  // window is gone finds null and does nothing.
  QPointer<CTonesmithDlg> self(this);
  for (int32_t i = 0; i < static_cast<int32_t>(BUTTONS.size()); ++i) {
    const ButtonPlace& place = BUTTONS[static_cast<size_t>(i)];
    SkinButtonSetup buttonSetup{new CSkinStatic(this), place.rect, place.caption, BUTTON_UP_BITMAP,
                        BUTTON_DOWN_BITMAP, i};
    // The first button goes in through Create, which also sets the one command for the table; the
    // others are added to it. The index i is what ButtonPressed receives, so BUTTONS and
    // ButtonIndex must keep the same order.
    if (i == 0) {
      table.Create([self](int32_t index) { if (self) self->ButtonPressed(index); }, nullptr, buttonSetup);
    } else {
      table.Add(buttonSetup);
    }
  }

  CWavePicture& views = CWavePicture::Instance();
  // The rest of the window addresses the views as SOURCE_VIEW (0) and RESULT_VIEW (1), not by the
  // index returned here, so the source rectangle has to stay first.
  for (const SkinRect& rect : {SOURCE_VIEW_RECT, RESULT_VIEW_RECT}) {
    const int32_t index = views.AddView(*new CSkinStatic(this), rect, nullptr, nullptr);
    views.SetBackground(index, CWavePicture::VIEW_BACKGROUND);
    views.Redraw(index);
  }
  views.ShowAll();
  table.ShowAll();

  soundInfo_ = new QLabel(this);
  soundInfo_->setObjectName(QStringLiteral("soundInfo"));
  soundInfo_->setGeometry(SOUND_INFO_RECT);
  CreateShortcuts();
}

void CTonesmithDlg::CreateShortcuts() {
  struct Key {
    QKeySequence keys;
    int32_t button;
  };
  const Key keys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_O), OPEN_BUTTON}, {QKeySequence(Qt::CTRL | Qt::Key_S), SAVE_BUTTON},
      {QKeySequence(Qt::Key_Space), PLAY_RESULT_BUTTON}, {QKeySequence(Qt::Key_F1), HELP_BUTTON},
      {QKeySequence(Qt::CTRL | Qt::Key_Q), EXIT_BUTTON},
  };
  // The keys go through ButtonPressed, so a change to a button's command reaches its shortcut as
  // well.
  for (const Key& key : keys) {
    auto* shortcut = new QShortcut(key.keys, this);
    connect(shortcut, &QShortcut::activated, this, [this, button = key.button] { ButtonPressed(button); });
  }
  OrderTabsByLayout(*this);
}

void CTonesmithDlg::ShowSoundInfo() {
  if (!source_) {
    soundInfo_->clear();
    return;
  }
  soundInfo_->setText(platform::ToQString(SoundInfoLine(sourceName_, source_->Frames(), source_->Format().sample_rate,
                                                        setup_.effects.range_start, setup_.effects.range_end)));
}

void CTonesmithDlg::OpenHelp() {
  platform::OpenHelpPage(JoinPath(JoinPath(workFolder_, HELP_FOLDER), HELP_PAGE), this);
}

std::string CTonesmithDlg::Mp3ProgramPath() const { return FixedText(setup_.mp3_program_path); }

void CTonesmithDlg::ButtonPressed(int32_t index) {
  switch (index) {
    case EXIT_BUTTON:
      // With this as the timer's context, the call is dropped if the window is destroyed before
      // the delay is over.
      QTimer::singleShot(SKIN_CLOSE_DELAY_MS, this, [this] { accept(); });
      break;
    case LIBRARY_BUTTON: OpenLibrary(); break;
    case OPEN_BUTTON: OpenFile(); break;
    case PLAY_SOURCE_BUTTON: TogglePlay(false); break;
    case PLAY_RESULT_BUTTON: TogglePlay(true); break;
    case REPEAT_BUTTON: {
      // The value of exec() is not looked at. A cancelled dialog still reports the settings it was
      // opened with, so taking them changes nothing, though the chain is asked to run again.
      CRepeatDlg dialog(this, setup_.effects);
      dialog.exec();
      TakeSettings(dialog.Settings());
      break;
    }
    case PITCH_BUTTON: {
      EffectSettings settings = setup_.effects;
      settings.pitch = RunPitchDialog(this, settings.pitch);
      TakeSettings(settings);
      break;
    }
    case SAVE_BUTTON: Save(); break;
    case LENGTH_BUTTON: {
      EffectSettings settings = setup_.effects;
      settings.length = RunLengthDialog(this, settings.length);
      TakeSettings(settings);
      break;
    }
    case HELP_BUTTON: OpenHelp(); break;
    case SETTINGS_BUTTON: OpenSettings(); break;
    case EFFECTS_BUTTON: {
      CEffectDlg dialog(this, setup_.effects);
      dialog.exec();
      TakeSettings(dialog.Settings());
      break;
    }
    case RANGE_BUTTON: OpenRange(); break;
    default: break;
  }
}

void CTonesmithDlg::LoadFile(const std::string& path) {
  SoundFileContext context = FileContext();
  std::optional<CWaveSound> sound = LoadSoundFile(path, context);
  // Copied back before the check, so a tool path held in the context is kept even when the load
  // fails.
  SetFixedText(setup_.mp3_program_path, context.toolPath);
  if (!sound) return;  // the sound on screen stays as it was
  // A new sound starts from the default effects; a range counted in frames of the old sound would
  // not fit it.
  setup_.effects = DefaultEffectSettings();
  // A fresh shared object replaces the old one instead of overwriting it, so a chain run still
  // reading the previous sound keeps valid samples.
  source_ = std::make_shared<const CWaveSound>(std::move(*sound));
  sourceName_ = FileNameOf(path);
  CWavePicture& views = CWavePicture::Instance();
  views.SetSound(SOURCE_VIEW, source_->Samples(), source_->Frames(), source_->Format().channels,
                 source_->Format().bits_per_sample);
  views.Show(SOURCE_VIEW);
  RunEffects();
}

SoundFileContext CTonesmithDlg::FileContext() const {
  return {Mp3ProgramPath(), TonesmithTempFolder(workFolder_), MP3_TOOL_HINT};
}

void CTonesmithDlg::OpenFile() {
  auto chosen = platform::CurrentUi().OpenFileDialog({"wav", "WAV files|*.wav|MP3 files|*.mp3|", ""});
  if (chosen && !chosen->path.empty()) LoadFile(chosen->path);
}

void CTonesmithDlg::OpenLibrary() {
  CSoundLibraryDlg dialog(this, dataFolder_);
  dialog.exec();
  if (!dialog.ChosenPath().empty()) LoadFile(dialog.ChosenPath());
}

void CTonesmithDlg::Save() {
  if (!source_) return;
  // Settings may have changed a moment ago; without the wait an outdated result would be saved.
  // result_ can still be empty afterwards, when the chain finished without a sound.
  WaitForResult();
  if (!result_) return;
  SoundFileContext context = FileContext();
  const bool toolSet = !context.toolPath.empty();
  // MP3 is offered, and listed first, when a tool path is set. The filter numbering therefore
  // differs between the two requests, which is why SavesAsMp3 is given toolSet along with the
  // filter index.
  platform::FileDialogRequest request =
      toolSet ? platform::FileDialogRequest{"mp3", "mp3 files|*.mp3|wav files|*.wav|", ""}
              : platform::FileDialogRequest{"wav", "wav files|*.wav|", ""};
  auto chosen = platform::CurrentUi().SaveFileDialog(request);
  if (!chosen || chosen->path.empty()) return;
  SaveSoundFile(*result_, chosen->path, SavesAsMp3(chosen->path, chosen->filterIndex, toolSet), context);
  SetFixedText(setup_.mp3_program_path, context.toolPath);
}

void CTonesmithDlg::OpenSettings() {
  CSetupDlg dialog(this, Mp3ProgramPath());
  dialog.exec();
  SetFixedText(setup_.mp3_program_path, dialog.Mp3ProgramPath());
}

void CTonesmithDlg::OpenRange() {
  if (!source_) return;
  if (sourcePlaying_) {
    ShowTonesmithMessage(TS_MSG_PLAYING);
    return;
  }
  // Declared outside the block so that the samples handed to the dialog's view outlive the dialog.
  const CWaveSound copy = *source_;
  {
    CAreaDlg dialog(this, copy, static_cast<uint32_t>(setup_.effects.range_start),
                    static_cast<uint32_t>(setup_.effects.range_end));
    rangeDialog_ = &dialog;
    dialog.exec();
    rangeDialog_ = nullptr;
    // The dialog's stop button goes with it: a range still playing stops too.
    if (sourcePlaying_ && rangePlaying_) StopRange();
    // The range is read however the dialog was closed, and before the block ends and destroys the
    // dialog.
    setup_.effects.range_start = static_cast<int32_t>(dialog.Start());
    setup_.effects.range_end = static_cast<int32_t>(dialog.End());
  }
  RunEffects();
}

void CTonesmithDlg::TakeSettings(const EffectSettings& settings) {
  setup_.effects = settings;
  RunEffects();
}

void CTonesmithDlg::RunEffects() {
  // The line shows the range, so it is refreshed for every change of settings, before the slower
  // chain run delivers.
  ShowSoundInfo();
  if (source_) effects_->Request(source_, setup_.effects);
}

void CTonesmithDlg::TakeResult() {
  std::optional<EffectChainResult> finished = effects_->TakeFinished();
  // Nothing to take is normal: WaitForResult may have fetched the result before its queued notice
  // arrived.
  if (!finished) return;
  result_ = std::move(finished->sound);
  CWavePicture& views = CWavePicture::Instance();
  // A finished run may carry no sound; the view is then emptied rather than left showing the
  // previous result.
  if (result_) {
    views.SetSound(RESULT_VIEW, result_->Samples(), result_->Frames(), result_->Format().channels,
                   result_->Format().bits_per_sample);
  } else {
    views.ClearSound(RESULT_VIEW);
  }
  views.Show(RESULT_VIEW);
  if (resultWait_) resultWait_->quit();
}

void CTonesmithDlg::WaitForResult() {
  TakeResult();  // finished, its notice still queued
  if (!effects_->Pending()) return;
  // A loop rather than a blocking wait: a message the chain raises is shown on this thread.
  QEventLoop loop;
  resultWait_ = &loop;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // If the chain finishes between the Pending check and this line, its notice is still in this
  // thread's queue and is delivered inside the loop, so the quit from TakeResult is not missed.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  QGuiApplication::restoreOverrideCursor();
  resultWait_ = nullptr;
}

void CTonesmithDlg::ShowAbout() {
  QMessageBox::about(this, platform::ToQString("Tonesmith のバージョン情報"),
                     platform::ToQString("Tonesmith Version 1.0\n効果音エディタ"));
}

void CTonesmithDlg::dragEnterEvent(QDragEnterEvent* event) {
  // Any drag with URLs is welcomed here; their number and kind are checked on the drop, where a
  // message can be shown.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CTonesmithDlg::dropEvent(QDropEvent* event) {
  event->acceptProposedAction();
  DropFiles(event->mimeData()->urls());
}

void CTonesmithDlg::DropFiles(const QList<QUrl>& urls) {
  // Two files, or one web address, give the message and load nothing.
  if (urls.size() != 1 || !urls[0].isLocalFile()) {
    ShowTonesmithMessage(0);
    return;
  }
  if (auto path = platform::ProgramPathOf(this, urls[0].toLocalFile())) LoadFile(*path);
}
