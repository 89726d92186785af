#pragma once
// Frameweaver as a user runs it: the program folder assembled from this build, the real
// program started in it under an X server with a window manager, and driven there with the
// real pointer and keyboard. A local fwservice stands in for the service. Skipped unless the
// test runs on the X11 platform plugin.

#include <gtest/gtest.h>

#include <QPoint>
#include <QStringList>

#include <memory>
#include <string>

#include "frameweaver/project/ProjectData.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XProgram.h"
#include "tests/tools/fwservice/FwServiceProcess.h"

namespace frameweaver_x11 {

using testing_support::XWindow;

// The middle of a rectangle of the main window (x, y, width, height).
constexpr QPoint Middle(int x, int y, int width, int height) { return {x + width / 2, y + height / 2}; }

// Skin buttons of the main window.
inline constexpr QPoint QUIT = Middle(914, 650, 100, 30);
inline constexpr QPoint OUTPUT = Middle(409, 650, 100, 30);
inline constexpr QPoint NEW_PROJECT = Middle(5, 650, 100, 30);
inline constexpr QPoint OPEN_PROJECT = Middle(207, 650, 100, 30);
inline constexpr QPoint SAVE_PROJECT = Middle(106, 650, 100, 30);
inline constexpr QPoint MATERIAL_LIBRARY = Middle(308, 650, 100, 30);
inline constexpr QPoint ENVIRONMENT = Middle(712, 650, 100, 30);
inline constexpr QPoint UPLOAD = Middle(510, 650, 100, 30);
inline constexpr QPoint CHOOSE_PICTURE = Middle(260, 376, 44, 30);
inline constexpr QPoint PLAY_STOP = Middle(940, 337, 44, 30);
// Fields of the main window.
inline constexpr QPoint SCENE_LIST = Middle(10, 5, 545, 310);
inline constexpr QPoint CAPTION = Middle(668, 397, 270, 20);
inline constexpr QPoint CAPTION_X = Middle(705, 432, 26, 22);
inline constexpr QPoint CAPTION_Y = Middle(782, 432, 26, 22);
// The OK buttons of the dialogs.
inline constexpr QPoint OUTPUT_SETTINGS_OK{200, 115};
inline constexpr QPoint UPLOAD_OK{150, 105};
inline constexpr QPoint QR_OK{200, 210};

inline const QString MAIN_TITLE = QStringLiteral("Frameweaver 800 X 600");
// Message boxes carry the program's name.
inline const QString MESSAGE_CAPTION = QStringLiteral("Frameweaver");

class FrameweaverXSession : public ::testing::Test {
 protected:
  void SetUp() override;

  // A folder the program has run in before: its settings (as a first start leaves them) and
  // a work project with the given show, so no dialog opens at the start.
  void UsedBefore(const ProjectData& show);
  void Start(const QStringList& arguments = {});
  // Waits for the main window and kept as a screenshot.
  XWindow WaitForMain(const char* screenshot, const QString& title = MAIN_TITLE);
  // The quit button; the program must end by itself, having saved its work project.
  void Quit(const XWindow& main);
  // The work project the program saved when it ended.
  ProjectData SavedShow();

  // Drags a file out of a stand-in file manager onto a point of a window.
  void DropFile(const std::string& file, const XWindow& target, QPoint at);

  // The programs' per-user sockets live in the temporary folder: one of the test's own keeps
  // the Frameweaver it starts apart from those of tests running beside it.
  testing_support::TempFolder sockets_;
  testing_support::ScopedEnvironment temporary_{"TMPDIR", testing_support::NativeOf(sockets_.Path())};
  testing_support::TempFolder folder_;
  testing_support::TempFolder serviceData_;
  std::unique_ptr<testing_support::FwServiceProcess> service_;
  testing_support::XProgram program_{QStringLiteral(SCREENSHOT_FOLDER)};
};

// A show of one scene with the given picture, as the program's fields would make it.
ProjectData OneSceneShow(const std::string& picture);

}  // namespace frameweaver_x11
