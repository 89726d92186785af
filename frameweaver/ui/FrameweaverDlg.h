#pragma once
// Frameweaver's main window: the skinned editor of the scene list with its fields, the
// picture box, the movie preview with its position bar, and the 19 commands of its skin
// buttons. Edits go to the scene-list editor; the preview is rebuilt off the window thread;
// output and upload run as the output job, whose posted messages arrive as Qt events.

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/ProgramFolders.h"
#include "common/SettingsFile.h"
#include "frameweaver/output/OutputJob.h"
#include "frameweaver/project/FrameweaverSettings.h"
#include "frameweaver/project/ProjectData.h"
#include "frameweaver/project/SceneListEditor.h"
#include "frameweaver/project/ShowSaveState.h"
#include "frameweaver/server/ServiceClient.h"
#include "frameweaver/ui/PictureBox.h"
#include "frameweaver/ui/PreviewPosition.h"
#include "platform/qt/LauncherProgress.h"
#include "platform/qt/QtUi.h"
#include "platform/ui/ShownOnceUi.h"

class CSkinStatic;
class PreviewBuilder;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QListWidget;
class QTimer;
class SwfPlayer;
class SwfPlayerWidget;

class CFrameweaverDlg final : public QDialog,
                              public SceneListHost,
                              public OutputJobOwner,
                              public ServerStepWindow,
                              public platform::ProgressView {
 public:
  // Sets itself up in the order of the program's start: the output settings before the
  // window shows on a first start, the wizard posted when there was no setup.ini. It reads
  // its data from the data folder, starts Tonesmith and reelpress from the programs folder
  // and keeps its settings, work project and temporary files in the writable folder.
  explicit CFrameweaverDlg(ProgramFolders folders, QWidget* parent = nullptr);
  ~CFrameweaverDlg() override;

  // The command of a skin button, as its press runs it.
  void RunCommand(int32_t index);
  // A file dropped on the window or picked from the material library.
  void OpenDroppedFile(std::string path);
  // Dropped files: one is opened, several are refused.
  void DropFiles(const std::vector<std::string>& paths);
  // Files given on the command line or handed over by a second start, as the file system
  // spells them: the window comes to the front and opens them as a drop once no other dialog
  // of the program is open. None only brings the window to the front.
  void OpenFilesFromOutside(const QStringList& files);

  const ProjectData& Project() const { return *project_; }
  SceneListEditor& Editor() { return *editor_; }
  bool Busy() const { return busy_; }
  // Whether a server step (upload, server conversion, download) is under way.
  bool ServerStepRunning() const { return serverStepRunning_; }
  bool PreviewStopped() const { return previewPosition_->Stopped(); }
  // The generation of the movie the preview shows; grows with each rebuilt preview.
  uint64_t ShownPreview() const { return shownPreview_; }
  // Whether a rebuild is waiting or running.
  bool PreviewPending() const;
  SwfPlayerWidget& Player() { return *player_; }
  const ProgramFolders& Folders() const { return folders_; }

  // Closing is refused while the output job or a server step runs: both read the window's
  // settings.
  void done(int result) override;

  // The output's progress under the preview and on the program's entry in the desktop's dock.
  void ShowProgress(int done, int total) override;

 protected:
  void customEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The set-up steps in their order.
  void CreateControls();
  void CreateButtons();
  void FillCombos();
  void ConnectFields();
  void CreateShortcuts();
  void PlaceControls();
  void Shutdown();

  // SceneListHost
  void FieldsChanged() override;
  void ListChanged() override;
  void ShowPicture(const std::string& imageFile) override;
  void PostInsertScene() override;
  void RebuildPreview() override;

  // OutputJobOwner
  void PostMessage(uint32_t message) override;
  void SetServerPath(const std::string& path) override;

  // ServerStepWindow
  void ShowQrDialog(const std::string& address, uint32_t size) override;
  void PostOutputDone() override;

  void OnButtonPressed(int32_t index);
  void OnFieldEdited();
  void ShowTitle();
  void FitPreview();
  void StartPreviewBuild();
  void ShowBuiltPreview(uint64_t generation, std::unique_ptr<SwfPlayer> movie, std::vector<int32_t> sceneStartFrames);
  void HandleMessage(uint32_t message, QObject* source);
  void RunServerMessage(uint32_t message);

  // Whether a file was set in the fields (false when cancelled or refused).
  bool ChoosePicture();
  bool ChooseSound();
  std::optional<std::string> ConvertWavToMp3(const std::string& wavPath);
  void StartOutput();
  void StartUpload();
  void StartJob(const OutputJobParam& param);
  bool SaveProject();
  void OpenProject();
  // Asks before a show with unsaved changes is replaced: Yes saves it first, No lets it go,
  // Cancel keeps it. True when the caller may go on.
  bool MayReplaceShow();
  void ProjectOpened();
  void ProjectReplaced();
  void RunOutputSettings();
  void OpenWizard();
  void TogglePlay();
  void OpenHelp();
  void OpenWaitingFiles();

  ProgramFolders folders_;
  std::unique_ptr<ProjectData> project_;
  std::unique_ptr<SceneListEditor> editor_;
  ShowSaveState saveState_;
  FrameweaverSettings settings_{};
  std::unique_ptr<CSettingsFile> settingsFile_;
  std::atomic<bool> busy_{false};
  std::atomic<bool> cancel_{false};
  bool serverStepRunning_ = false;
  // Window messages that arrived during a server step, handled after it as before it ended.
  std::vector<std::pair<WindowMessage, QPointer<QObject>>> deferredMessages_;
  bool shutDown_ = false;

  std::mutex serverPathMutex_;
  std::string serverPath_;
  OutputJobParam lastJob_;
  OutputJobEnvironment environment_;
  std::unique_ptr<OutputJobThread> job_;

  std::unique_ptr<PreviewBuilder> previewBuilder_;
  uint64_t requestedPreview_ = 0;
  bool wizardOpen_ = false;
  std::shared_ptr<platform::MessageMemory> previewMessages_;
  uint64_t shownPreview_ = 0;
  QTimer* previewDelay_ = nullptr;

  std::deque<std::vector<std::string>> outsideFiles_;  // one drop each, oldest first

  std::map<int32_t, QWidget*> controls_;  // by resource id
  QListWidget* list_ = nullptr;
  std::map<int32_t, QLineEdit*> edits_;
  QComboBox* effect_ = nullptr;
  QComboBox* basePoint_ = nullptr;
  QComboBox* fit_ = nullptr;
  PreviewPosition* previewPosition_ = nullptr;
  QProgressBar* progress_ = nullptr;
  platform::LauncherProgress launcher_{QStringLiteral("frameweaver.desktop")};
  SwfPlayerWidget* player_ = nullptr;
  CSkinStatic* background_ = nullptr;
  CSkinStatic* pictureHost_ = nullptr;
  std::array<CSkinStatic*, 19> buttonHosts_{};
  CPictureBox pictureBox_;
  int32_t pictureBoxIndex_ = -1;
};
