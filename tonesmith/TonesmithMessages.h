#pragma once
// The main window's own messages (CTonesmithDlg::ErrorMsg), shared with tonesmith-cli.

#include <string>

enum TonesmithMessage {
  TS_MSG_PLAYING = 1,        // a sound is playing
  TS_MSG_UNUSABLE_WAVE = 2,  // the loaded sound cannot be worked on
};

// The text of code; unknown codes give "CTonesmithDlg::ErrorMsg".
std::string TonesmithMessageText(int code);
// Shows that text in a plain OK box.
void ShowTonesmithMessage(int code);
