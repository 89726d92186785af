#pragma once
// A text field that shows a value the user sets by other means (a path chosen by a dialog):
// it takes no focus and shows no caret, and its background is the window's, so that it does
// not look as if typing could change it. Its text can still be read in full.

class QLineEdit;

namespace platform {

void ShowAsReadOnly(QLineEdit& field);

}  // namespace platform
