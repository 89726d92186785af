/*
 * Accepts a path only while a byte stays free for its NUL: 259 bytes fit 260, 260 do not.
 */
#include "common/PathField.h"

#include "platform/ui/Ui.h"

bool CheckPathFits(const std::string& path, size_t fieldBytes) {
  if (path.size() < fieldBytes) return true;
  platform::CurrentUi().ShowMessage(path + "\n" + PATH_TOO_LONG_MESSAGE, platform::MessageStyle::Ok);
  return false;
}
