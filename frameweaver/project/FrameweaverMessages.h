#pragma once
// The numbered messages of Frameweaver's main window.

enum FrameweaverMessage {
  FW_MSG_NO_SCENE_SELECTED = 1,
  FW_MSG_SERVER_FAILED = 2,
  FW_MSG_WRONG_FILE_TYPE = 3,
  FW_MSG_BUSY = 4,
  FW_MSG_SIZE_NOT_CONVERTIBLE = 5,
};

// Shows the text of a code in a plain OK box; other codes show "CFrameweaverDlg::ErrorMsg".
void FrameweaverErrorMsg(int code);
