#pragma once
// The main window's own messages (CTonesmithDlg::ErrorMsg), shared with tonesmith-cli.

enum TonesmithMessage {
  TS_MSG_PLAYING = 1,        // a sound is playing
  TS_MSG_UNUSABLE_WAVE = 2,  // the loaded sound cannot be worked on
};

// Shows the text of code in a plain OK box; unknown codes show "CTonesmithDlg::ErrorMsg".
void ShowTonesmithMessage(int code);
