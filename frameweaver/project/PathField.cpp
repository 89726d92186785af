/*
 * Accepts only a path shorter than PATH_FIELD_BYTES; a longer one is shown with the reason.
 */
#include "frameweaver/project/PathField.h"

#include "platform/ui/Ui.h"

bool CheckPathFits(const std::string& path) {
  if (path.size() < PATH_FIELD_BYTES) return true;
  platform::CurrentUi().ShowMessage(path + "\n" + PATH_TOO_LONG_MESSAGE, platform::MessageStyle::Ok);
  return false;
}
