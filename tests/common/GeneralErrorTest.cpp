/*
 * Pins the texts that error codes turn into, as plain strings and as shown messages. The tests
 * that show something install a RecordingUi through a ScopedUi first, then read text and style
 * back from ui.messages. Codes without a text of their own get a fallback.
 */
#include "common/GeneralError.h"

#include <gtest/gtest.h>

#include "common/ClassMessage.h"
#include "platform/ui/RecordingUi.h"

namespace {

TEST(GeneralError, FormatsCodeAsEightUpperCaseHexDigitsAndText) {
  // The leading zero has to stay: 0x0100000A has only seven significant digits.
  EXPECT_EQ(GeneralErrorText(0x0100000A), "GENE0100000A データが大きすぎます。");
  EXPECT_EQ(GeneralErrorText(0x01000007),
            "GENE01000007 ファイルが開けませんでした。ファイルリストを絶対パスで記述してみてください。\n"
            "あるいは、出力フォルダや作業フォルダの設定などを確認してください。");
  // 0x01000003 lies between two rows of the table and gets the default text.
  EXPECT_EQ(GeneralErrorText(0x01000003), "GENE01000003 汎用処理でエラーが発生しました。");
  EXPECT_EQ(GeneralErrorText(0xABCDEF01), "GENEABCDEF01 汎用処理でエラーが発生しました。");
}

TEST(GeneralError, IsShownSystemModal) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  ShowGeneralError(GENE_NO_MEMORY);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "GENE01000002 メモリが不足しています。");
  EXPECT_EQ(ui.messages[0].style, platform::MessageStyle::SystemModal);
}

TEST(ClassMessage, KnownCodesShowTheirTextOthersTheFunctionName) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  auto show = [](int code) {
    ShowClassMessage("CTonesmithDlg::ErrorMsg",
                     {{1, "再生中です。"}, {2, "処理できないＷＡＶファイルです。"}}, code);
  };
  show(2);
  // 0 has no row in the list above, so the function name stands in for the text.
  show(0);
  EXPECT_EQ(ui.MessageTexts(),
            (std::vector<std::string>{"処理できないＷＡＶファイルです。", "CTonesmithDlg::ErrorMsg"}));
  EXPECT_EQ(ui.messages[0].style, platform::MessageStyle::Ok);
}

}  // namespace
