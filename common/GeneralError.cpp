/*
 * Looks a code up in a constant table and shows its text behind the code in hexadecimal. Building
 * the text is separate from showing it, so the wording can be had without opening a box.
 */
#include "common/GeneralError.h"

#include <cstdio>

#include "platform/ui/Ui.h"

namespace {

struct GeneralErrorRow {
  uint32_t code;
  const char* text;
};

constexpr GeneralErrorRow GENERAL_ERRORS[] = {
    {GENE_NO_MEMORY, "メモリが不足しています。"},
    {GENE_SLOW, "パフォーマンスが低下しています。一旦終了して、再起動してください。"},
    {GENE_FILE_NOT_FOUND, "ファイルが見つかりませんでした。"},
    {GENE_BAD_HEX, "16進数のデータの記述に誤りがあります。"},
    {GENE_CANNOT_OPEN,
     "ファイルが開けませんでした。ファイルリストを絶対パスで記述してみてください。\n"
     "あるいは、出力フォルダや作業フォルダの設定などを確認してください。"},
    {GENE_DATA_TOO_LARGE, "データが大きすぎます。"},
    {GENE_BAD_PARAMETER, "パラメータに誤りがあります。"},
    {GENE_NO_CURRENT_FOLDER, "カレントディレクトリが取得できませんでした。"},
    {GENE_FILE_SIZE, "ファイルサイズにエラーがあります。"},
    {GENE_METER, "拍子にエラーがあります。"},
    {GENE_ARRANGE_1, "自動編曲中にエラーが発生しました。(1)"},
    {GENE_ANALYSIS, "楽曲解析中にエラーが発生しました。"},
    {GENE_ARRANGE_2, "自動編曲中にエラーが発生しました。(2)"},
    {GENE_BPM, "BPM変換でエラーが発生しました。"},
    {GENE_TEMPO, "テンポ変換でエラーが発生しました。"},
};

// Stays in place when no row matches, so an unknown code still yields a message that carries its
// number.
constexpr const char* DEFAULT_TEXT = "汎用処理でエラーが発生しました。";

}  // namespace

std::string GeneralErrorText(uint32_t code) {
  const char* text = DEFAULT_TEXT;
  for (const GeneralErrorRow& row : GENERAL_ERRORS) {
    if (row.code == code) text = row.text;
  }
  char message[2048];
  // The eight hex digits are zero-padded: code 0x0100000A starts the message with "GENE0100000A ".
  // snprintf ends the text within the buffer.
  std::snprintf(message, sizeof message, "GENE%08X %s", code, text);
  return message;
}

void ShowGeneralError(uint32_t code) {
  platform::CurrentUi().ShowMessage(GeneralErrorText(code), platform::MessageStyle::SystemModal);
}
