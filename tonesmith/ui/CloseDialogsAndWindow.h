#pragma once
// How a quit request from outside ends Tonesmith while one of its dialogs is open: a dialog's
// loop runs inside the main window's (or, for a message of the start, before it), so closing
// the main window alone would wait for the user to close the dialog first.

class QDialog;

// Closes every modal dialog (cancelled, as Esc would) above window, then window itself; with
// no window yet, every modal dialog. Each dialog returns to the code that opened it, which
// may open another (a message, the next step): those are closed too, until the program ends.
void CloseDialogsAndWindow(QDialog* window);
