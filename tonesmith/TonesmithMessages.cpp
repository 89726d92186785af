#include "tonesmith/TonesmithMessages.h"

#include "common/ClassMessage.h"

void ShowTonesmithMessage(int code) {
  ShowClassMessage("CTonesmithDlg::ErrorMsg",
                   {{TS_MSG_PLAYING, "再生中です。"},
                    {TS_MSG_UNUSABLE_WAVE, "処理できないＷＡＶファイルです。"}},
                   code);
}
