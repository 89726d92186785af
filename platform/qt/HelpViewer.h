#pragma once
// The help pages: HTML files shown in the user's web browser. When no browser can be started
// (no opener on the desktop, none registered for the page, or one that fails at once), the
// page opens in a window of the program's own that follows the links between the pages, so
// help always works. A page that is not there is told with its path.

#include <string>

class QWidget;

namespace platform {

// page is a program path (code page 932). The browser starts beside the window; the owner
// parents the program's own help window and ends the wait for the browser when it goes.
void OpenHelpPage(const std::string& page, QWidget* owner);

constexpr const char* HELP_NOT_FOUND_MESSAGE = "ヘルプを開けませんでした。ヘルプファイル：";
// The title of the program's own help window, after the program's name.
constexpr const char* HELP_WINDOW_TITLE = " ヘルプ";

}  // namespace platform
