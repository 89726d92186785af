/*
 * Pairs each main-window message code with its Japanese text and hands the table to
 * ShowClassMessage, along with the name that is shown for a code outside it.
 */
#include "frameweaver/project/FrameweaverMessages.h"

#include "common/ClassMessage.h"

void FrameweaverErrorMsg(int code) {
  ShowClassMessage("CFrameweaverDlg::ErrorMsg",
                   {
                       {FW_MSG_NO_SCENE_SELECTED, "シーンが選択されていません。"},
                       {FW_MSG_SERVER_FAILED,
                        "通信に失敗しました。サーバー変換を行っている場合は、[環境設定]のオプションをオフにしてください。"},
                       {FW_MSG_WRONG_FILE_TYPE, "ファイルの種類が違います。"},
                       {FW_MSG_BUSY, "変換中です。"},
                       {FW_MSG_SIZE_NOT_CONVERTIBLE, "指定のサイズはサーバーでは変換できません。"},
                   },
                   code);
}
