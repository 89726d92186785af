/*
 * Maps the window's message codes to their text, leaving codes outside the table to
 * ClassMessageText, and shows a text through the current UI.
 */
#include "tonesmith/TonesmithMessages.h"

#include "common/ClassMessage.h"
#include "platform/ui/Ui.h"

std::string TonesmithMessageText(int code) {
  return ClassMessageText("CTonesmithDlg::ErrorMsg",
                          {{TS_MSG_PLAYING, "再生中です。"},
                           {TS_MSG_UNUSABLE_WAVE, "処理できないＷＡＶファイルです。"}},
                          code);
}

void ShowTonesmithMessage(int code) {
  platform::CurrentUi().ShowMessage(TonesmithMessageText(code), platform::MessageStyle::Ok);
}
