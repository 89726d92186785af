#pragma once
// The help pages open in the user's web browser. A page that is missing, a desktop with no
// browser to open it, or a browser that refuses to start is told with the page's path, so
// the user can open it by hand.

#include <string>

class QObject;

// page is a program path; the browser is started beside the window, whose context ends the
// wait when it goes.
void OpenHelpPage(const std::string& page, QObject* context);

constexpr const char* HELP_NOT_OPENED_MESSAGE = "ヘルプを開けませんでした。ヘルプファイル：";
