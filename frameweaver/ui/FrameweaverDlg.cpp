/*
 * Runs the main window: it builds the controls, keeps them in step with the scene editor's fields
 * and turns buttons, keys, dropped files and posted messages into work on the project. Presses and
 * keys pass the busy checks in OnButtonPressed before RunCommand acts. A change calls
 * RebuildPreview, whose movie is built on another thread and comes back as an event. Output jobs
 * and server steps report through window messages, which customEvent passes to HandleMessage or
 * holds back while a server step runs. Shutdown waits for the job and then saves the project and
 * the settings.
 */
#include "frameweaver/ui/FrameweaverDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <thread>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "common/skin/SkinBitmaps.h"
#include "common/skin/SkinButtonBar.h"
#include "common/skin/SkinPanelTable.h"
#include "common/skin/TabOrder.h"
#include "frameweaver/output/ToolRunner.h"
#include "frameweaver/project/FrameweaverMessages.h"
#include "frameweaver/project/OutputKind.h"
#include "frameweaver/project/ProjectFiles.h"
#include "frameweaver/project/ProjectTables.h"
#include "frameweaver/project/SceneFileCheck.h"
#include "frameweaver/project/ShowSaveState.h"
#include "frameweaver/server/ServerSteps.h"
#include "frameweaver/picture/PicturePreparation.h"
#include "frameweaver/swf/PreviewBuilder.h"
#include "frameweaver/swfplayer/SwfPlayer.h"
#include "frameweaver/project/OutputSettings.h"
#include "frameweaver/ui/EnvironmentDialog.h"
#include "frameweaver/ui/MainWindowLayout.h"
#include "frameweaver/ui/MaterialLibraryDialog.h"
#include "frameweaver/ui/OutputSettingsDialog.h"
#include "frameweaver/ui/QrDialog.h"
#include "frameweaver/ui/SwfPlayerWidget.h"
#include "frameweaver/ui/TonesmithLauncher.h"
#include "frameweaver/ui/UploadDialog.h"
#include "frameweaver/ui/WindowMessageEvent.h"
#include "frameweaver/ui/WizardDialog.h"
#include "platform/qt/HelpViewer.h"
#include "platform/qt/QtText.h"
#include "platform/qt/ReadOnlyField.h"
#include "platform/ui/Ui.h"

namespace {

// The preview builder's notice that a movie is ready, posted from its thread with the movie
// already opened there: reading a large movie would stall the window.
class PreviewReadyEvent final : public QEvent {
 public:
  // customEvent casts an event by this number alone, so it must differ from the type of
  // WindowMessageEvent.
  static constexpr QEvent::Type TYPE = static_cast<QEvent::Type>(QEvent::User + 101);
  PreviewReadyEvent(uint64_t generation, std::unique_ptr<SwfPlayer> movie, std::vector<int32_t> sceneStartFrames)
      : QEvent(TYPE), generation_(generation), movie_(std::move(movie)), sceneStartFrames_(std::move(sceneStartFrames)) {}
  uint64_t Generation() const { return generation_; }
  // Hands over ownership: a second call would return null.
  std::unique_ptr<SwfPlayer> TakeMovie() { return std::move(movie_); }
  std::vector<int32_t> TakeSceneStartFrames() { return std::move(sceneStartFrames_); }

 private:
  uint64_t generation_;
  std::unique_ptr<SwfPlayer> movie_;
  std::vector<int32_t> sceneStartFrames_;
};
// Typing is gathered this long before a rebuild starts.
constexpr int PREVIEW_DELAY_MS = 120;
// How often a file handed over from outside looks whether the window is free for it.
constexpr int OUTSIDE_FILE_RETRY_MS = 200;

constexpr const char* DUMMY_MOVIE = "damy.swf";
constexpr const char* DUMMY_PICTURE = "damy.jpg";
constexpr const char* PREVIEW_MOVIE = "tmp.swf";

constexpr const char* PICTURE_FILTER =
    "jpeg files|*.jpg;*.jpeg;*.jpe|bitmap files|*.bmp|gif files|*.gif|png files|*.png|"
    "heif files|*.heic;*.heif|avif files|*.avif|webp files|*.webp|";
// ChooseSound takes filter 2 to mean a WAV file that needs converting, so the order of the pairs
// matters.
constexpr const char* SOUND_FILTER = "mp3 files|*.mp3|wav files|*.wav|";
// SaveProject writes the packed form for filter 2, so the fwx pair must stay second.
constexpr const char* SAVE_PROJECT_FILTER = "slide show local files|*.fwb|slide show global files|*.fwx|";
// OpenProject reads the local form for filter 1 and the packed form for any other.
constexpr const char* OPEN_PROJECT_FILTER = "Frameweaver files|*.fwb|slide show global files|*.fwx|";
constexpr const char* WAV_TO_MP3_MESSAGE =
    "WAVファイルをMP3ファイルに変換して保存しておく必要があります。保存するmp3につける名前を入力してください。";

struct LabelText {
  int32_t id;
  const char* text;
};
constexpr LabelText LABELS[] = {
    {1048, "X"}, {1049, "Y"}, {1051, "シーン名"}, {1053, "長さ"}, {1059, "効果"}, {1054, "基点"},
    {1058, "調整"}, {1055, "X"}, {1056, "Y"}, {1060, "テキスト"}, {1061, "サウンド"},
};

// The field of each edit control in the editor's model; the picture and sound paths are
// set by commands only.
std::string* FieldOf(SceneFields& fields, int32_t id) {
  switch (id) {
    case 1013: return &fields.name;
    case 1022: return &fields.duration;
    case 1014: return &fields.imageFile;
    case 1016: return &fields.imageX;
    case 1017: return &fields.imageY;
    case 1028: return &fields.effectTime;
    case 1015: return &fields.soundFile;
    case 1019: return &fields.caption;
    case 1020: return &fields.captionX;
    case 1029: return &fields.captionY;
    default: return nullptr;
  }
}
// An id added here also needs a case in FieldOf; without one the control is neither read nor
// filled.
constexpr int32_t EDIT_IDS[] = {1013, 1022, 1014, 1016, 1017, 1028, 1015, 1019, 1020, 1029};
// These ids must also stand in EDIT_IDS, because CreateControls looks them up in edits_ and uses
// the pointer without a test.
constexpr int32_t READ_ONLY_IDS[] = {1014, 1015};

void ShowMessage(const std::string& text) { platform::CurrentUi().ShowMessage(text, platform::MessageStyle::Ok); }

}  // namespace

CFrameweaverDlg::CFrameweaverDlg(ProgramFolders folders, QWidget* parent)
    : QDialog(parent), folders_(std::move(folders)) {
  setWindowTitle(QStringLiteral("Frameweaver"));
  setFont(QFont(QStringLiteral("ＭＳ 明朝"), 9));
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(243, 243, 243));
  colours.setColor(QPalette::WindowText, Qt::black);
  setPalette(colours);
  setFixedSize(CLIENT_WIDTH, CLIENT_HEIGHT);
  setAcceptDrops(true);
  SetSkinFolder(JoinPath(folders_.data, "skin"));

  CreateControls();
  FillCombos();
  CreateButtons();
  // Needs pictureHost_ from CreateControls. ShowPicture does nothing when the index returned here
  // is negative.
  pictureBoxIndex_ = pictureBox_.Create(*pictureHost_, PICTURE_AREA, JoinPath(folders_.data, DUMMY_PICTURE));
  project_ = std::make_unique<ProjectData>();
  editor_ = std::make_unique<SceneListEditor>(*project_, *this);
  FrameweaverSettings defaults = DefaultFrameweaverSettings();
  settingsFile_ = std::make_unique<CSettingsFile>(SettingsFilePath(folders_.writable), &settings_,
                                                  static_cast<uint32_t>(sizeof settings_), &defaults);
  // Asked here but used further down, where a start without a settings file opens the wizard.
  bool settingsExisted = settingsFile_->Existed();
  CSkinPanelTable::Instance().Create(*background_, SkinRect{0, 0, 350, CLIENT_HEIGHT}, BACKGROUND_BITMAP);

  // The job gets the addresses of this window's settings and of its busy and cancel flags, so it
  // must have ended before the window goes; Shutdown joins it.
  environment_.programFolder = folders_.writable;
  environment_.toolFolder = folders_.programs;
  environment_.settings = &settings_;
  environment_.busy = &busy_;
  environment_.cancel = &cancel_;
  environment_.owner = this;
  // The callback runs on the builder's thread. It therefore touches no widget and only posts an
  // event, which Qt allows from any thread. A failed build posts nothing, so the movie on show
  // stays.
  previewBuilder_ = std::make_unique<PreviewBuilder>([this](uint64_t generation, bool ok, std::vector<int32_t> sceneStartFrames) {
    if (ok) {
      auto movie = SwfPlayer::Open(JoinPath(folders_.writable, PREVIEW_MOVIE));
      QCoreApplication::postEvent(this, new PreviewReadyEvent(generation, std::move(movie), std::move(sceneStartFrames)));
    }
  });
  previewDelay_ = new QTimer(this);
  // Every new start begins the delay again, so a burst of changes fires the timer once.
  previewDelay_->setSingleShot(true);
  previewDelay_->setInterval(PREVIEW_DELAY_MS);
  connect(previewDelay_, &QTimer::timeout, this, [this] { StartPreviewBuild(); });

  player_->Movie(JoinPath(folders_.data, DUMMY_MOVIE));
  std::string work = WorkProjectPath(folders_.writable);
  // Work goes on with the project saved at the last close. Without one the output settings are
  // asked for, and RunOutputSettings itself fits and rebuilds the preview.
  if (FileExists(work)) {
    LoadLocalProject(work, *project_);
    RebuildPreview();
    FitPreview();
  } else {
    RunOutputSettings();
  }

  editor_->ShowNewScene();
  editor_->RefreshSceneList(project_->scene_count);
  editor_->Fields().captionX = "0";
  editor_->Fields().captionY = "0";
  FieldsChanged();
  // Posted, not called, so that the wizard opens from the event loop after this constructor has
  // finished.
  if (!settingsExisted) PostWindowMessage(this, UM_OPEN_WIZARD);
  PlaceControls();
  // The fields are connected after the combos and edits have their first values; otherwise filling
  // them would count as editing by the user.
  ConnectFields();
  CreateShortcuts();

  editor_->SaveUndo();
  ShowTitle();
  editor_->SetFieldsReady(true);
}

CFrameweaverDlg::~CFrameweaverDlg() {
  // Does nothing if done() has already shut the window down; it covers a window destroyed without
  // being closed that way.
  Shutdown();
  // The builder's thread posts to this window: it must be gone before the widgets are.
  previewBuilder_.reset();
  // Both tables are shared and outlive this window, so the entries made for its widgets are taken
  // out here.
  CSkinButtonBar::WindowTable().FreeAll();
  CSkinPanelTable::Instance().FreeAll();
}

void CFrameweaverDlg::CreateControls() {
  // Files each widget under its id, so that PlaceControls and FitPreview can find it in controls_;
  // the list, for example, gets the object name c1001.
  auto remember = [this](int32_t id, QWidget* widget) {
    widget->setObjectName(QStringLiteral("c%1").arg(id));
    controls_[id] = widget;
  };
  background_ = new CSkinStatic(this);
  remember(1041, background_);
  list_ = new QListWidget(this);
  list_->setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 9));
  remember(1001, list_);
  for (int32_t id : EDIT_IDS) {
    auto* edit = new QLineEdit(this);
    edits_[id] = edit;
    remember(id, edit);
  }
  for (int32_t id : READ_ONLY_IDS) platform::ShowAsReadOnly(*edits_[id]);
  // A file dropped on a field is opened like one dropped on the window, not typed into it.
  for (auto [id, edit] : edits_) edit->setAcceptDrops(false);
  effect_ = new QComboBox(this);
  basePoint_ = new QComboBox(this);
  fit_ = new QComboBox(this);
  remember(1018, effect_);
  remember(1036, basePoint_);
  remember(1037, fit_);
  for (const LabelText& label : LABELS) {
    auto* text = new QLabel(platform::ToQString(label.text), this);
    remember(label.id, text);
  }
  pictureHost_ = new CSkinStatic(this);
  remember(1025, pictureHost_);
  auto* frame = new QWidget(this);
  remember(PREVIEW_FRAME.id, frame);
  frame->hide();
  player_ = new SwfPlayerWidget(this);
  remember(1026, player_);
  previewPosition_ = new PreviewPosition(*player_, *this);
  remember(1046, &previewPosition_->Bar());
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("progress"));
  progress_->setGeometry(PROGRESS_BAR.x, PROGRESS_BAR.y, PROGRESS_BAR.width, PROGRESS_BAR.height);
  progress_->hide();
  for (size_t i = 0; i < MAIN_BUTTONS.size(); ++i) {
    buttonHosts_[i] = new CSkinStatic(this);
    remember(MAIN_BUTTONS[i].control, buttonHosts_[i]);
  }
}

void CFrameweaverDlg::CreateButtons() {
  CSkinButtonBar& table = CSkinButtonBar::WindowTable();
  table.FreeAll();
  for (size_t i = 0; i < MAIN_BUTTONS.size(); ++i) {
    const MainButton& button = MAIN_BUTTONS[i];
    SkinButtonSetup buttonSetup;
    buttonSetup.host = buttonHosts_[i];
    buttonSetup.rect = SkinRect{button.x, button.y, button.x + button.width, button.y + button.height};
    buttonSetup.upBitmap = button.upBitmap;
    buttonSetup.downBitmap = button.downBitmap;
    // The position in MAIN_BUTTONS is also the command number that RunCommand switches on, so the
    // order of that table must match the CMD_ constants.
    buttonSetup.index = static_cast<int32_t>(i);
    // The first button sets up the table together with the press handler; the others join the same
    // table and report through that handler.
    if (i == 0) {
      table.Create([this](int32_t index) { OnButtonPressed(index); }, [](int32_t) {}, buttonSetup);
    } else {
      table.Add(buttonSetup);
    }
  }
}

void CFrameweaverDlg::FillCombos() {
  for (int32_t code = 0; code < EFFECT_COUNT; ++code) {
    effect_->addItem(platform::ToQString(EffectLabel(code)), code);
  }
  for (const CodedLabel& row : BasePoints()) basePoint_->addItem(platform::ToQString(row.label), row.code);
  for (const CodedLabel& row : FitModes()) fit_->addItem(platform::ToQString(row.label), row.code);
}

void CFrameweaverDlg::PlaceControls() {
  for (const ControlPlace& place : FIELD_PLACES) {
    // An id in the layout without a widget gives a null pointer here and is passed over.
    if (QWidget* widget = controls_[place.id]) widget->setGeometry(place.x, place.y, place.width, place.height);
  }
  // Puts the background beneath its sibling widgets, which it would otherwise be able to cover.
  background_->lower();
}

void CFrameweaverDlg::ConnectFields() {
  for (auto [id, edit] : edits_) {
    // textEdited fires for the user's typing but not for setText, so FieldsChanged does not come
    // back here. currentIndexChanged, used for the combos below, fires for both, which is why
    // FieldsChanged blocks their signals.
    connect(edit, &QLineEdit::textEdited, this, [this] { OnFieldEdited(); });
  }
  for (QComboBox* combo : {effect_, basePoint_, fit_}) {
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { OnFieldEdited(); });
  }
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // The row is -1 when no line is current. There is nothing to select in the editor then, but
    // the preview position is still told.
    if (row >= 0) editor_->SelectLine(row);
    previewPosition_->ShowScene(row);
  });
}

void CFrameweaverDlg::CreateShortcuts() {
  struct Key {
    QKeySequence keys;
    int32_t command;
  };
  // Qt tells the main Return key from the keypad's Enter, so output is listed under both.
  const Key keys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_N), CMD_NEW_PROJECT},  {QKeySequence(Qt::CTRL | Qt::Key_O), CMD_OPEN_PROJECT},
      {QKeySequence(Qt::CTRL | Qt::Key_S), CMD_SAVE_PROJECT}, {QKeySequence(Qt::CTRL | Qt::Key_Z), CMD_UNDO},
      {QKeySequence(Qt::Key_F1), CMD_HELP},                   {QKeySequence(Qt::CTRL | Qt::Key_Q), CMD_QUIT},
      {QKeySequence(Qt::CTRL | Qt::Key_Return), CMD_OUTPUT},  {QKeySequence(Qt::CTRL | Qt::Key_Enter), CMD_OUTPUT},
  };
  // A key does what its button does, with the same guards.
  for (const Key& key : keys) {
    auto* shortcut = new QShortcut(key.keys, this);
    connect(shortcut, &QShortcut::activated, this, [this, command = key.command] { OnButtonPressed(command); });
  }
  // Delete takes a scene only from the list: in a field it deletes text.
  auto* deleteScene = new QShortcut(QKeySequence(Qt::Key_Delete), list_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(deleteScene, &QShortcut::activated, this, [this] { OnButtonPressed(CMD_DELETE_SCENE); });
  OrderTabsByLayout(*this);
}

// Copies every edit and combo into the editor's fields, whichever one changed, and then lets the
// editor react once to the complete set.
void CFrameweaverDlg::OnFieldEdited() {
  SceneFields& fields = editor_->Fields();
  for (auto [id, edit] : edits_) {
    if (std::string* field = FieldOf(fields, id)) {
      // A character code page 932 cannot hold is refused by the field, not mangled.
      if (auto text = platform::FromQString(edit->text())) {
        *field = *text;
      } else {
        QSignalBlocker quiet(edit);
        // Puts back the last text the field accepted, so that the control and the model agree
        // again.
        edit->setText(platform::ToQString(*field));
      }
    }
  }
  fields.effectRow = effect_->currentIndex();
  fields.basePointRow = basePoint_->currentIndex();
  fields.fitRow = fit_->currentIndex();
  editor_->FieldEdited();
}

// The opposite direction of OnFieldEdited: the editor's fields are written to the controls.
// Signals are blocked because setting the first combo would otherwise call OnFieldEdited, which
// would copy the old rows of the other two back over the new values.
void CFrameweaverDlg::FieldsChanged() {
  SceneFields& fields = editor_->Fields();
  for (auto [id, edit] : edits_) {
    QSignalBlocker quiet(edit);
    if (std::string* field = FieldOf(fields, id)) {
      QString text = platform::ToQString(*field);
      // setText moves the cursor to the end, so a text that is already right is left alone while
      // the user types in it.
      if (edit->text() != text) edit->setText(text);
    }
  }
  QSignalBlocker quietEffect(effect_), quietBase(basePoint_), quietFit(fit_);
  effect_->setCurrentIndex(fields.effectRow);
  basePoint_->setCurrentIndex(fields.basePointRow);
  fit_->setCurrentIndex(fields.fitRow);
}

void CFrameweaverDlg::ListChanged() {
  // Clearing and refilling the list changes the current row several times, and each change would
  // otherwise select a line in the editor.
  QSignalBlocker quiet(list_);
  list_->clear();
  for (const std::string& line : editor_->Lines()) list_->addItem(platform::ToQString(line));
  list_->setCurrentRow(editor_->Selection());
}

void CFrameweaverDlg::ShowPicture(const std::string& imageFile) {
  if (pictureBoxIndex_ < 0) return;
  // A scene without a picture shows the placeholder picture from the data folder.
  pictureBox_.Load(pictureBoxIndex_, imageFile.empty() ? JoinPath(folders_.data, DUMMY_PICTURE) : imageFile);
  pictureBox_.RedrawAll();
}

void CFrameweaverDlg::PostInsertScene() { PostWindowMessage(this, UM_INSERT_SCENE); }

void CFrameweaverDlg::RebuildPreview() {
  // The number rises at once, so PreviewPending is true from the request on. The timer starts anew
  // each time: keys pressed 50 ms apart lead to one build, 120 ms after the last.
  ++requestedPreview_;
  previewDelay_->start();
}

bool CFrameweaverDlg::PreviewPending() const {
  // Covers the three stages of a rebuild: waiting for the delay, being built, and built but not
  // yet shown. Without the last test there would be a gap while the ready event is still in the
  // queue.
  return previewDelay_->isActive() || previewBuilder_->Busy() || shownPreview_ < requestedPreview_;
}

void CFrameweaverDlg::StartPreviewBuild() {
  if (!CheckSceneFiles(*project_)) {
    // The missing files were dropped from their scenes; show that and stop, as the message says.
    editor_->ShowScene(std::min(editor_->Selection(), project_->scene_count));
    // No movie will come for this request, so it is withdrawn; PreviewPending would otherwise stay
    // true.
    requestedPreview_ = shownPreview_;
    return;
  }
  auto request = std::make_unique<PreviewRequest>();
  // The request carries its own copies of the project and the settings, so the window can go on
  // changing its own while the builder's thread works.
  request->project = *project_;
  request->outputPath = JoinPath(folders_.writable, PREVIEW_MOVIE);
  request->programFolder = folders_.writable;
  request->settings = settings_;
  // The number comes back with the finished movie, and ShowBuiltPreview uses it to tell older from
  // newer.
  request->generation = requestedPreview_;
  // The rebuilds of one wizard session, and the one after it, tell a picture's problem once.
  request->shownMessages = previewMessages_;
  // Only the window lets go of the memory here; the request above holds a share of its own.
  if (!wizardOpen_) previewMessages_.reset();
  previewBuilder_->Request(std::move(request));
}

void CFrameweaverDlg::ShowBuiltPreview(uint64_t generation, std::unique_ptr<SwfPlayer> movie,
                                       std::vector<int32_t> sceneStartFrames) {
  // An older movie that finished late is not shown over a newer one.
  if (generation < shownPreview_) return;
  previewPosition_->ShowMovie(std::move(movie), std::move(sceneStartFrames), editor_->Selection());
  // From here on PreviewPending counts this request as answered.
  shownPreview_ = generation;
}

void CFrameweaverDlg::ShowTitle() {
  std::string title = MainWindowTitle(project_->stage_width, project_->stage_height);
  // Set here as well: while the window is being made, the Ui does not know it yet.
  setWindowTitle(platform::ToQString(title));
  platform::CurrentUi().SetTitle(title);
}

void CFrameweaverDlg::FitPreview() {
  // At least 1, because the scale below divides by the width and the height.
  int32_t width = std::max(1, project_->stage_width);
  int32_t height = std::max(1, project_->stage_height);
  double scale = 1.0;
  if (width > PREVIEW_FRAME.width || height > PREVIEW_FRAME.height) {
    // The smaller ratio makes the whole stage fit, and a stage smaller than the frame is not
    // enlarged. In a frame of 200 by 150, a stage of 400 by 200 would get min(0.5, 0.75) = 0.5, be
    // shown at 200 by 100 and sit 25 pixels down.
    scale = std::min(double(PREVIEW_FRAME.width) / width, double(PREVIEW_FRAME.height) / height);
  }
  int shownWidth = static_cast<int>(std::lround(width * scale));
  int shownHeight = static_cast<int>(std::lround(height * scale));
  controls_[PREVIEW_FRAME.id]->setGeometry(PREVIEW_FRAME.x, PREVIEW_FRAME.y, PREVIEW_FRAME.width, PREVIEW_FRAME.height);
  player_->setGeometry(PREVIEW_FRAME.x + (PREVIEW_FRAME.width - shownWidth) / 2,
                       PREVIEW_FRAME.y + (PREVIEW_FRAME.height - shownHeight) / 2, shownWidth, shownHeight);
  uint32_t colour = project_->bg_color;
  // The project keeps red in the low byte and the player is given it in the high one, so the two
  // ends are swapped: 0x332211 becomes 0x112233.
  player_->BackgroundColor(((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF));
}

void CFrameweaverDlg::OnButtonPressed(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(MAIN_BUTTONS.size())) return;
  if (busy_) {
    // While a job runs, these two buttons ask it to stop. Only the flag lent to the job is set;
    // the window does not wait for it here.
    if (index == CMD_OUTPUT || index == CMD_UPLOAD) {
      cancel_ = true;
      return;
    }
    if (MAIN_BUTTONS[static_cast<size_t>(index)].refusedWhileBusy) {
      FrameweaverErrorMsg(FW_MSG_BUSY);
      return;
    }
  }
  RunCommand(index);
}

void CFrameweaverDlg::RunCommand(int32_t index) {
  switch (index) {
    // The window closes half a second later through done(), which tests for running work itself,
    // so a job started in between still prevents the close.
    case CMD_QUIT: QTimer::singleShot(500, this, [this] { done(QDialog::Accepted); }); break;
    case CMD_OUTPUT: StartOutput(); break;
    case CMD_ADD_SCENE: editor_->BeginInsertScene(); break;
    case CMD_OUTPUT_SETTINGS: RunOutputSettings(); break;
    case CMD_NEW_PROJECT:
      if (!MayReplaceShow()) break;
      // The scenes go before the settings dialog opens, so the rebuild that RunOutputSettings asks
      // for already sees an empty show. Cancelling that dialog does not bring them back.
      project_->scene_count = 0;
      RunOutputSettings();
      editor_->ShowNewScene();
      editor_->RefreshSceneList(0);
      OpenWizard();
      break;
    case CMD_SAVE_PROJECT: SaveProject(); break;
    case CMD_DELETE_SCENE: editor_->DeleteScene(); break;
    case CMD_HELP: OpenHelp(); break;
    case CMD_CHOOSE_PICTURE:
      // A cancelled or refused choice returns false and nothing is committed to the scene.
      if (ChoosePicture()) editor_->CommitChosenFile();
      break;
    case CMD_CHOOSE_SOUND:
      if (ChooseSound()) editor_->CommitChosenFile();
      break;
    case CMD_OPEN_PROJECT: OpenProject(); break;
    case CMD_CAPTION_COLOUR: {
      // The dialog starts at the caption's colour, and cancelling it keeps that colour.
      uint32_t colour = editor_->CaptionColour();
      editor_->SetCaptionColour(platform::CurrentUi().ChooseColour(colour).value_or(colour));
      break;
    }
    case CMD_MATERIAL_LIBRARY: {
      std::string name = CMaterialLibraryDialog::Run(folders_.data, this);
      // A file from the library takes the same route as one dropped on the window, with the same
      // handling by extension.
      if (!name.empty()) OpenDroppedFile(JoinPath(JoinPath(folders_.data, "Library"), name));
      break;
    }
    case CMD_ENVIRONMENT: CEnvironmentDialog::Run(settings_, this); break;
    case CMD_UPLOAD: StartUpload(); break;
    case CMD_WIZARD: OpenWizard(); break;
    case CMD_START_TONESMITH: StartTonesmith(folders_.programs, folders_.writable); break;
    case CMD_PLAY_STOP: TogglePlay(); break;
    case CMD_UNDO: editor_->Undo(); break;
    default: break;
  }
}

void CFrameweaverDlg::RunOutputSettings() {
  // A cancelled dialog leaves the project's settings as they are. The refresh below runs all the
  // same, and the constructor relies on it when there is no project to load.
  if (auto chosen = COutputSettingsDialog::Run(OutputSettingsOf(*project_), this)) {
    ApplyOutputSettings(*project_, *chosen);
  }
  FitPreview();
  ShowTitle();
  RebuildPreview();
}

void CFrameweaverDlg::OpenWizard() {
  // The wizard edits the scenes in place and asks for refreshes meanwhile: with a scene
  // selected, the refresh would write the window's fields over what the wizard changed.
  editor_->RefreshSceneList(-1);
  // A fresh memory for this session. StartPreviewBuild passes it to each rebuild and keeps hold of
  // it while wizardOpen_ is set.
  previewMessages_ = std::make_shared<platform::MessageMemory>();
  wizardOpen_ = true;
  CWizardDialog wizard(*project_, this, folders_.data, this);
  // exec runs an event loop of its own, so the wizard's refresh and undo messages reach
  // HandleMessage while this call is still waiting.
  wizard.exec();
  wizardOpen_ = false;
  // The row after the last scene is selected, since the wizard may have changed how many scenes
  // there are.
  editor_->SelectLine(project_->scene_count);
  editor_->RefreshSceneList(project_->scene_count);
  RebuildPreview();
}

void CFrameweaverDlg::TogglePlay() {
  if (previewPosition_->TogglePlay()) {
    CSkinButtonBar::WindowTable().SetBitmaps(CMD_PLAY_STOP, STOPPED_UP_BITMAP, STOPPED_DOWN_BITMAP);
  } else {
    const MainButton& button = MAIN_BUTTONS[CMD_PLAY_STOP];
    CSkinButtonBar::WindowTable().SetBitmaps(CMD_PLAY_STOP, button.upBitmap, button.downBitmap);
  }
}

void CFrameweaverDlg::OpenHelp() {
  platform::OpenHelpPage(JoinPath(JoinPath(folders_.data, "help"), "index.htm"), this);
}

bool CFrameweaverDlg::ChoosePicture() {
  auto chosen = platform::CurrentUi().OpenFileDialog({"jpg", PICTURE_FILTER, ""});
  if (!chosen) return false;
  std::string path = chosen->path;
  std::string extension = LowerExtension(path);
  // Asked before any field is touched, so saying no leaves the scene's picture as it was.
  if (!ConfirmJpegConversion(path, extension)) return false;
  // Only the editor's fields and the picture box change here; RunCommand commits the choice to the
  // scene when this returns true.
  editor_->Fields().imageFile = path;
  FieldsChanged();
  ShowPicture(path);
  return true;
}

std::optional<std::string> CFrameweaverDlg::ConvertWavToMp3(const std::string& wavPath) {
  ShowMessage(WAV_TO_MP3_MESSAGE);
  // The suggested name is that of the WAV file with the extension exchanged: song.wav becomes
  // song.mp3.
  auto chosen = platform::CurrentUi().SaveFileDialog({"*.mp3", "mp3 files|*.mp3|", StripExtension(wavPath) + ".mp3"});
  if (!chosen) return std::nullopt;
  // A failed encoding and a cancelled dialog give the same empty result, and both callers then
  // leave the scene's sound alone.
  if (!EncodeMp3(wavPath, chosen->path, settings_)) return std::nullopt;
  return chosen->path;
}

bool CFrameweaverDlg::ChooseSound() {
  auto chosen = platform::CurrentUi().OpenFileDialog({"mp3", SOUND_FILTER, ""});
  SceneFields& fields = editor_->Fields();
  if (!chosen) {
    // Cancelling takes the sound off the selected scene; the end marker has none to lose.
    if (editor_->EndMarkerSelected()) return false;
    // Falls through to return true although the dialog was cancelled, so that the caller commits
    // the removal.
    fields.soundFile.clear();
  } else if (chosen->filterIndex == 2) {
    auto mp3 = ConvertWavToMp3(chosen->path);
    if (!mp3) return false;
    fields.soundFile = *mp3;
  } else {
    fields.soundFile = chosen->path;
  }
  FieldsChanged();
  return true;
}

// The extension decides what happens. Pictures and sounds fill a field and reach the common end,
// where the controls are updated and the file is committed to the scene. Projects return earlier,
// because they replace the whole show, and so does an unknown type, after a message.
void CFrameweaverDlg::OpenDroppedFile(std::string path) {
  std::string extension = LowerExtension(path);
  if (!ConfirmJpegConversion(path, extension)) return;
  SceneFields& fields = editor_->Fields();
  if (IsJpegExtension(extension)) {
    fields.imageFile = path;
    ShowPicture(path);
  } else if (extension == "mp3") {
    fields.soundFile = path;
  } else if (extension == "wav") {
    auto mp3 = ConvertWavToMp3(path);
    if (!mp3) return;
    fields.soundFile = *mp3;
  } else if (extension == "fwb" || extension == "fwx") {
    if (!MayReplaceShow()) return;
    bool loaded = extension == "fwb" ? LoadLocalProject(path, *project_)
                                     : LoadPackedProject(path, folders_.writable, *project_);
    // When loading fails, the show is not marked as saved and the window is not refreshed.
    if (loaded) ProjectOpened();
    return;
  } else {
    FrameweaverErrorMsg(FW_MSG_WRONG_FILE_TYPE);
    return;
  }
  FieldsChanged();
  editor_->CommitChosenFile();
}

void CFrameweaverDlg::DropFiles(const std::vector<std::string>& paths) {
  // One file is opened and several are refused together, without opening the first; an empty list
  // does nothing.
  if (paths.size() == 1) {
    OpenDroppedFile(paths.front());
  } else if (paths.size() > 1) {
    FrameweaverErrorMsg(0);
  }
}

void CFrameweaverDlg::OpenFilesFromOutside(const QStringList& files) {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  if (files.isEmpty()) return;
  std::vector<std::string> paths;
  for (const QString& file : files) {
    auto path = platform::ProgramPathOf(this, file);
    // One path that cannot be used gives up the whole group, as in dropEvent.
    if (!path) return;
    paths.push_back(*path);
  }
  // Each hand-over stays a group of its own: two hand-overs of one file are opened in turn, while
  // one hand-over of two files is refused by DropFiles.
  outsideFiles_.push_back(std::move(paths));
  // Behind the window's own posted work: a first start's wizard opens before the file.
  QMetaObject::invokeMethod(this, [this] { OpenWaitingFiles(); }, Qt::QueuedConnection);
}

void CFrameweaverDlg::OpenWaitingFiles() {
  if (outsideFiles_.empty()) return;
  // A dialog of the program is open (the wizard, a message, a file dialog): the file waits
  // for it, as a drop on the window would.
  QWidget* modal = QApplication::activeModalWidget();
  // This window may be the active modal widget itself, which must not block its own files. A
  // server step opens no dialog while it waits, so it is tested separately.
  if ((modal != nullptr && modal != this) || serverStepRunning_) {
    // The group stays in the queue and is looked at again after the delay.
    QTimer::singleShot(OUTSIDE_FILE_RETRY_MS, this, [this] { OpenWaitingFiles(); });
    return;
  }
  std::vector<std::string> paths = std::move(outsideFiles_.front());
  // Taken off the queue before it is opened: DropFiles can show dialogs that run their own event
  // loop, and a call from there must not find the same group again.
  outsideFiles_.pop_front();
  DropFiles(paths);
  // The next group goes through the event queue, so events already posted by the first are handled
  // before it.
  if (!outsideFiles_.empty()) QMetaObject::invokeMethod(this, [this] { OpenWaitingFiles(); }, Qt::QueuedConnection);
}

void CFrameweaverDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CFrameweaverDlg::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (auto path = platform::ProgramPathOf(this, url.toLocalFile())) paths.push_back(*path);
    else return;
  }
  // The drop is accepted before DropFiles, which may keep a dialog open for a long time.
  event->acceptProposedAction();
  DropFiles(paths);
}

void CFrameweaverDlg::ProjectReplaced() {
  FitPreview();
  ShowTitle();
  editor_->ShowNewScene();
  editor_->RefreshSceneList(project_->scene_count);
  RebuildPreview();
}

bool CFrameweaverDlg::SaveProject() {
  auto chosen = platform::CurrentUi().SaveFileDialog({"fwb", SAVE_PROJECT_FILTER, ""});
  if (!chosen) return false;
  bool saved = chosen->filterIndex == 2 ? SavePackedProject(chosen->path, *project_)
                                        : SaveLocalProject(chosen->path, *project_);
  // A failed save is not marked, so MayReplaceShow still asks about the changes.
  if (saved) saveState_.MarkSaved(*project_);
  return saved;
}

void CFrameweaverDlg::OpenProject() {
  // The question comes before the file dialog, and cancelling that dialog afterwards leaves the
  // open project untouched.
  if (!MayReplaceShow()) return;
  auto chosen = platform::CurrentUi().OpenFileDialog({"fwb", OPEN_PROJECT_FILTER, ""});
  if (!chosen) return;
  // The kind is the filter's, which follows the extension of the chosen name.
  bool loaded = chosen->filterIndex == 1 ? LoadLocalProject(chosen->path, *project_)
                                         : LoadPackedProject(chosen->path, folders_.writable, *project_);
  if (loaded) ProjectOpened();
}

void CFrameweaverDlg::ProjectOpened() {
  // A project just opened counts as saved, so replacing it unchanged raises no question.
  saveState_.MarkSaved(*project_);
  ProjectReplaced();
}

bool CFrameweaverDlg::MayReplaceShow() {
  if (!saveState_.HasUnsavedChanges(*project_)) return true;
  switch (platform::CurrentUi().AskYesNoCancel(UNSAVED_SHOW_QUESTION)) {
    // Yes allows the replacement only if the save succeeds; cancelling its file dialog keeps the
    // current show.
    case platform::Answer::Yes: return SaveProject();
    case platform::Answer::No: return true;
    case platform::Answer::Cancel: break;
  }
  return false;
}

void CFrameweaverDlg::StartOutput() {
  auto chosen = platform::CurrentUi().SaveFileDialog({"swf", OUTPUT_FILE_FILTER, ""});
  if (!chosen) return;
  OutputJobParam param;
  param.path = chosen->path;
  param.kind = chosen->filterIndex;
  param.doneMessage = UM_OUTPUT_DONE;
  StartJob(param);
}

void CFrameweaverDlg::StartUpload() {
  int row = ChooseUploadKind(this);
  if (row < 0) return;
  // Rows count from 0 and the table is asked from 1, so the first row looks up 1.
  const OutputKindRow* kind = OutputKindRowOf(row + 1);
  if (!kind) return;
  OutputJobParam param;
  param.path = JoinPath(folders_.writable, std::string("uploadj") + kind->extension);
  param.kind = kind->kind;
  // The message decides what follows the job: UM_OUTPUT_DONE shows a notice, while this one goes
  // through the default case of HandleMessage to RunServerMessage.
  param.doneMessage = UM_UPLOAD;
  // Must be set before the job starts, because the server step that follows reads it.
  SetServerPath(param.path);
  StartJob(param);
}

void CFrameweaverDlg::StartJob(const OutputJobParam& param) {
  // Clears an earlier request to stop, which would otherwise still be set for the new job.
  cancel_ = false;
  // Kept because RunServerMessage later needs the path of the file this job wrote.
  lastJob_ = param;
  if (!job_) job_ = std::make_unique<OutputJobThread>();
  job_->Start(*project_, param, environment_);
}

void CFrameweaverDlg::PostMessage(uint32_t message) { PostWindowMessage(this, static_cast<WindowMessage>(message)); }

void CFrameweaverDlg::SetServerPath(const std::string& path) {
  // RunServerMessage copies the path under the same mutex, so a caller on another thread cannot
  // change it halfway through.
  std::lock_guard lock(serverPathMutex_);
  serverPath_ = path;
}

void CFrameweaverDlg::ShowQrDialog(const std::string& address, uint32_t size) {
  // The exchange runs beside the window thread and waits here until the dialog is closed.
  auto show = [&] {
    CQrDialog dialog(address, size, this);
    dialog.exec();
  };
  // A blocking queued call from the window's own thread would wait for itself forever, so the
  // dialog is then shown directly.
  if (QThread::currentThread() == thread()) {
    show();
  } else {
    // The lambda refers to this call's arguments, which stay valid because the call blocks until
    // the dialog is closed.
    QMetaObject::invokeMethod(this, show, Qt::BlockingQueuedConnection);
  }
}

void CFrameweaverDlg::PostOutputDone() { PostMessage(UM_OUTPUT_DONE); }

void CFrameweaverDlg::customEvent(QEvent* event) {
  if (event->type() == PreviewReadyEvent::TYPE) {
    auto* ready = static_cast<PreviewReadyEvent*>(event);
    ShowBuiltPreview(ready->Generation(), ready->TakeMovie(), ready->TakeSceneStartFrames());
  } else if (event->type() == WindowMessageEvent::TYPE) {
    auto* posted = static_cast<WindowMessageEvent*>(event);
    // Messages that arrive during a server step are kept in order with their sources, and
    // RunServerMessage posts them again afterwards. Finished previews are not held back.
    if (serverStepRunning_) {
      deferredMessages_.emplace_back(posted->Message(), posted->Source());
    } else {
      HandleMessage(posted->Message(), posted->Source());
    }
  } else {
    QDialog::customEvent(event);
  }
}

void CFrameweaverDlg::HandleMessage(uint32_t message, QObject* source) {
  switch (message) {
    case UM_INSERT_SCENE: editor_->InsertScene(); break;
    case UM_OUTPUT_DONE:
      // The job's thread is waited for before the message box opens, so it has ended by the time
      // the user can start another job.
      if (job_) job_->Join();
      ShowMessage(OUTPUT_DONE_MESSAGE);
      ShowTitle();
      break;
    case UM_OUTPUT_CANCELLED:
      if (job_) job_->Join();
      ShowMessage(OUTPUT_CANCELLED_MESSAGE);
      ShowTitle();
      break;
    case UM_REFRESH:
      // The fields go into the selected scene first, so that the refreshed list and the new
      // preview include what was typed.
      editor_->ApplyFieldsToScene();
      editor_->RefreshSceneList(editor_->Selection());
      RebuildPreview();
      break;
    case UM_WIZARD_UNDO:
      editor_->Undo();
      // The answer goes back to the window that asked, and only after the undo is complete.
      PostWindowMessage(source, UM_WIZARD_UNDONE);
      break;
    case UM_OPEN_WIZARD: OpenWizard(); break;
    default: RunServerMessage(message); break;
  }
}

void CFrameweaverDlg::RunServerMessage(uint32_t message) {
  // A message that belongs to no server step is dropped here.
  auto step = ServerStepOfMessage(message);
  if (!step) return;
  // The job must have ended before its output path is handed to the server step.
  if (job_) job_->Join();
  // The step gets copies of the values it needs, made on this thread, so the exchange does not
  // read the project while it runs.
  ServerStepJob job;
  {
    std::lock_guard lock(serverPathMutex_);
    job.serverPath = serverPath_;
  }
  job.outputPath = lastJob_.path;
  job.stage_width = project_->stage_width;
  job.stage_height = project_->stage_height;
  job.portrait = project_->portrait;
  // The exchange waits on the network on a thread of its own. Meanwhile this thread keeps
  // the window painted and its title current, but takes no input and holds back the window
  // messages, so the step stays modal and in order as if the thread itself were waiting.
  serverStepRunning_ = true;
  // A total of 0 shows the bar without an end; the call after the step passes -1, which hides it.
  ShowProgress(0, 0);
  QEventLoop waiting;
  // The thread uses this function's locals by reference, which holds because it is joined before
  // the function returns.
  std::thread exchange([&] {
    RunServerStep(*step, job, folders_.writable, *this);
    // Quitting is queued, not called: a quit that came before exec had started would be lost,
    // while a queued one waits until the loop runs.
    QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
  });
  waiting.exec(QEventLoop::ExcludeUserInputEvents);
  exchange.join();
  serverStepRunning_ = false;
  ShowProgress(0, -1);
  // The flag is cleared before this, or the messages would be deferred again when they arrive. The
  // list is emptied by the exchange and its messages are posted in the order they came.
  for (auto& [deferred, source] : std::exchange(deferredMessages_, {})) PostWindowMessage(this, deferred, source);
}

// QDialog's accept and reject both end in done, so Escape and the close box are refused during a
// job or a server step as well.
void CFrameweaverDlg::done(int result) {
  if (busy_ || serverStepRunning_) {
    FrameweaverErrorMsg(FW_MSG_BUSY);
    return;
  }
  Shutdown();
  QDialog::done(result);
}

void CFrameweaverDlg::ShowProgress(int done, int total) {
  // The launcher gets the same two numbers before the window's own bar handles them.
  launcher_.Show(done, total);
  if (total < 0) {
    progress_->hide();
    return;
  }
  progress_->setRange(0, std::max(0, total));  // 0 to 0: a bar that shows work going on
  // The value is kept within the range: 12 of 10 shows as 10, and a negative count as 0.
  progress_->setValue(std::clamp(done, 0, std::max(0, total)));
  progress_->show();
}

void CFrameweaverDlg::Shutdown() {
  // Both done() and the destructor call this, and the second call must neither save again nor use
  // settingsFile_.
  if (shutDown_) return;
  shutDown_ = true;
  // The job works with this window's settings, so it must end before the project is saved and the
  // settings are written.
  if (job_) job_->Join();
  // The constructor loads this file at the next start.
  SaveLocalProject(WorkProjectPath(folders_.writable), *project_);
  settingsFile_.reset();  // writes setup.ini
}
