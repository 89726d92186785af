// fw-make-skin FOLDER: draws every skin bitmap of both programs into FOLDER as NNN.bmp
// (24-bit), by the number the windows load it by: the buttons in their up and down forms and
// the background panels with the labels they show. The build runs it into the program folder.

#include <cmath>
#include <optional>
#include <string>

#include "common/PathUtil.h"
#include "resources/MakerMain.h"
#include "resources/skin/SkinCanvas.h"
#include "resources/skin/SkinIcons.h"

namespace {

// The palette: the dialogs' own backgrounds, then the skin's calm sage and teal.
constexpr Rgb FRAMEWEAVER_DIALOG{243, 243, 243};
constexpr Rgb TONESMITH_DIALOG{131, 179, 134};
constexpr Rgb LABEL{28, 78, 52};
constexpr Rgb PANEL_TOP{219, 233, 224};
constexpr Rgb PANEL_BOTTOM{246, 249, 245};
constexpr Rgb ACCENT{74, 146, 118};
constexpr Rgb RULE{176, 198, 184};

constexpr int32_t BUTTON_HEIGHT = 30;

struct Button {
  int32_t up;
  int32_t down;
  int32_t width;
  std::optional<Icon> icon;
  const char* label;  // empty: the program draws a caption over the bitmap
  Rgb outside;        // the dialog colour around the rounded corners
};

const Button BUTTONS[] = {
    // Frameweaver's main window
    {163, 164, 100, Icon::Power, "終了", FRAMEWEAVER_DIALOG},
    {175, 176, 100, Icon::Film, "出力", FRAMEWEAVER_DIALOG},
    {173, 174, 100, Icon::Gear, "出力設定", FRAMEWEAVER_DIALOG},
    {152, 151, 100, Icon::Plus, "追加", FRAMEWEAVER_DIALOG},
    {158, 157, 100, Icon::Page, "新規", FRAMEWEAVER_DIALOG},
    {160, 161, 100, Icon::Floppy, "保存", FRAMEWEAVER_DIALOG},
    {154, 153, 100, Icon::Cross, "削除", FRAMEWEAVER_DIALOG},
    {169, 170, 100, Icon::Help, "ヘルプ", FRAMEWEAVER_DIALOG},
    {162, 159, 100, Icon::Folder, "開く", FRAMEWEAVER_DIALOG},
    {172, 171, 100, Icon::Picture, "素材", FRAMEWEAVER_DIALOG},
    {167, 168, 100, Icon::Sliders, "環境設定", FRAMEWEAVER_DIALOG},
    {165, 166, 100, Icon::Upload, "アップロード", FRAMEWEAVER_DIALOG},
    {155, 156, 100, Icon::Wand, "ウィザード", FRAMEWEAVER_DIALOG},
    {186, 187, 100, Icon::Note, "Tonesmith", FRAMEWEAVER_DIALOG},
    {184, 185, 100, Icon::Undo, "元に戻す", FRAMEWEAVER_DIALOG},
    {178, 177, 44, Icon::Folder, "", FRAMEWEAVER_DIALOG},
    {179, 180, 44, Icon::Palette, "", FRAMEWEAVER_DIALOG},
    {182, 181, 44, Icon::Stop, "", FRAMEWEAVER_DIALOG},
    {210, 209, 44, Icon::Play, "", FRAMEWEAVER_DIALOG},
    // Frameweaver's dialogs
    {189, 188, 100, Icon::Check, "OK", FRAMEWEAVER_DIALOG},
    {198, 199, 100, Icon::Check, "OK", FRAMEWEAVER_DIALOG},
    {201, 200, 100, Icon::Cross, "キャンセル", FRAMEWEAVER_DIALOG},
    {205, 206, 100, Icon::Eraser, "クリア", FRAMEWEAVER_DIALOG},
    {192, 191, 100, Icon::Check, "OK", FRAMEWEAVER_DIALOG},
    {193, 194, 100, Icon::Trash, "全消去", FRAMEWEAVER_DIALOG},
    {196, 195, 100, Icon::Undo, "元に戻す", FRAMEWEAVER_DIALOG},
    // Tonesmith: plain faces under the captions its windows draw
    {129, 130, 103, std::nullopt, "", TONESMITH_DIALOG},
    {137, 136, 44, std::nullopt, "", TONESMITH_DIALOG},
};

float Clamp01(float t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }

// A rounded, softly lit face; pressed, it is darker, lit from below and its content sits one
// pixel lower and to the right.
SkinCanvas ButtonFace(int32_t width, bool down, Rgb outside) {
  SkinCanvas canvas(width, BUTTON_HEIGHT, outside);
  float w = static_cast<float>(width), h = static_cast<float>(BUTTON_HEIGHT);
  Rgb border = down ? Rgb{88, 122, 102} : Rgb{128, 158, 138};
  Rgb top = down ? Rgb{190, 210, 196} : Rgb{254, 255, 252};
  Rgb bottom = down ? Rgb{224, 235, 227} : Rgb{212, 228, 216};
  canvas.Fill([=](float x, float y) { return RoundRectDistance(x, y, 0.5f, 0.5f, w - 0.5f, h - 0.5f, 7); }, border);
  canvas.Fill([=](float x, float y) { return RoundRectDistance(x, y, 1.5f, 1.5f, w - 1.5f, h - 1.5f, 6); },
              [=](float, float y) { return Mix(top, bottom, Clamp01((y - 2) / (h - 4))); });
  Rgb shine = down ? Rgb{160, 184, 168} : Rgb{255, 255, 255};
  canvas.Fill([=](float x, float y) { return SegmentDistance(x, y, 7, 2.5f, w - 7, 2.5f, 1); }, shine, down ? 0.9f : 0.8f);
  return canvas;
}

SkinCanvas DrawButton(const Button& button, bool down) {
  SkinCanvas canvas = ButtonFace(button.width, down, button.outside);
  float shift = down ? 1.0f : 0.0f;
  float middle = BUTTON_HEIGHT / 2.0f + shift;
  std::string label = button.label;
  if (button.icon && label.empty()) {
    DrawIcon(canvas, *button.icon, static_cast<float>(button.width) / 2 + shift, middle, 20);
  } else if (button.icon) {
    DrawIcon(canvas, *button.icon, 17 + shift, middle, 20);
    float room = static_cast<float>(button.width) - 32 - 4;
    int32_t size = SkinCanvas::FittingSize(label, 13, room);
    float x = 32 + (room - SkinCanvas::TextWidth(label, size)) / 2;
    canvas.Text(label, x + shift, middle + static_cast<float>(size) * 0.4f, size, LABEL);
  }
  return canvas;
}

// A panel's ground: a soft sage gradient from the top.
SkinCanvas PanelGround(int32_t width, int32_t height) {
  SkinCanvas canvas(width, height, PANEL_BOTTOM);
  float h = static_cast<float>(height);
  canvas.Fill([](float, float) { return -1.0f; },
              [=](float, float y) { return Mix(PANEL_TOP, PANEL_BOTTOM, Clamp01(y / std::min(h, 260.0f))); });
  return canvas;
}

// A label with the accent bar in front of it, its baseline at y.
void Label(SkinCanvas& canvas, const std::string& text, float x, float baseline, int32_t size = 13) {
  canvas.Fill([=](float px, float py) { return RoundRectDistance(px, py, x, baseline - 12, x + 4, baseline + 1, 2); }, ACCENT);
  canvas.Text(text, x + 9, baseline, size, LABEL);
}

// A thin rounded frame with a title on its top edge, as a group box.
void Group(SkinCanvas& canvas, const std::string& title, float left, float top, float right, float bottom) {
  canvas.Fill([=](float x, float y) {
    float outer = RoundRectDistance(x, y, left, top, right, bottom, 6);
    float inner = RoundRectDistance(x, y, left + 1, top + 1, right - 1, bottom - 1, 5);
    return std::max(outer, -inner);
  }, RULE);
  canvas.Fill([=](float x, float y) { return RoundRectDistance(x, y, left + 1, top + 1, right - 1, bottom - 1, 5); },
              Rgb{255, 255, 255}, 0.35f);
  float width = SkinCanvas::TextWidth(title, 13);
  canvas.Fill([=](float x, float y) { return RoundRectDistance(x, y, left + 10, top - 8, left + 26 + width, top + 8, 8); },
              ACCENT);
  canvas.Text(title, left + 18, top + 5, 13, Rgb{255, 255, 255});
}

SkinCanvas MainWindowPanel() {  // 183: the left side of Frameweaver's window
  SkinCanvas canvas = PanelGround(350, 690);
  canvas.Fill([](float x, float y) { return SegmentDistance(x, y, 349.5f, 0, 349.5f, 690, 1); }, RULE);
  canvas.Text("Frameweaver", 312 - SkinCanvas::TextWidth("Frameweaver", 13), 366, 13, LABEL);
  Group(canvas, "イメージ", 14, 371, 314, 642);
  return canvas;
}

SkinCanvas OutputSettingsPanel() {  // 190
  SkinCanvas canvas = PanelGround(399, 146);
  Label(canvas, "ステージサイズ", 16, 27);
  Label(canvas, "背景色", 16, 70);
  canvas.Text("出力先", 212, 70, 13, LABEL);  // names the target-kind combo beside it
  return canvas;
}

SkinCanvas WizardPanel() {  // 197
  SkinCanvas canvas = PanelGround(1015, 392);
  DrawIcon(canvas, Icon::Help, 20, 24, 22);
  canvas.Text("使用する画像を上段のボックスにドラッグ＆ドロップしてください。", 38, 20, 14, LABEL);
  canvas.Text("画像を削除したり、エフェクトを変更するには右クリックしてください。", 38, 40, 14, LABEL);
  canvas.Fill([](float x, float y) { return RoundRectDistance(x, y, 2, 47, 1008, 304, 5); }, RULE, 0.8f);
  return canvas;
}

SkinCanvas QrPanel() {  // 202
  SkinCanvas canvas = PanelGround(433, 234);
  Label(canvas, "ファイルサイズ", 16, 161);
  canvas.Text("このダイアログを閉じるとサーバー上のファイルは削除されます。", 16, 186, 12, LABEL);
  return canvas;
}

SkinCanvas EnvironmentPanel() {  // 207
  SkinCanvas canvas = PanelGround(328, 245);
  Label(canvas, "MP3リンク・プログラム", 14, 44);
  return canvas;
}

bool Save(const std::string& folder, int32_t number, const SkinCanvas& canvas) {
  RasterImage image = canvas.ToRaster();
  return image.SaveBmp(JoinPath(folder, std::to_string(number) + ".bmp"));
}

bool MakeSkin(const std::string& folder) {
  bool saved = true;
  for (const Button& button : BUTTONS) {
    saved = Save(folder, button.up, DrawButton(button, false)) && saved;
    saved = Save(folder, button.down, DrawButton(button, true)) && saved;
  }
  saved = Save(folder, 183, MainWindowPanel()) && saved;
  saved = Save(folder, 190, OutputSettingsPanel()) && saved;
  saved = Save(folder, 197, WizardPanel()) && saved;
  saved = Save(folder, 202, QrPanel()) && saved;
  saved = Save(folder, 207, EnvironmentPanel()) && saved;
  return saved;
}

}  // namespace

int main(int argc, char** argv) { return RunMaker(argc, argv, "fw-make-skin", MakeSkin); }
