#pragma once
// What every skinned dialog of both programs shares: a fixed client area in the dialog's
// colours, an optional background panel, bitmap buttons of the dialog table that run their
// command when pressed down, and the close that follows 100 ms after a button.

#include <QDialog>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/skin/OffScreenPicture.h"
#include "common/skin/SkinButtonBar.h"

class QLabel;

// The milliseconds between a dialog's button going down and the dialog closing.
constexpr int SKIN_CLOSE_DELAY_MS = 100;

// COLORREF values; no text colour keeps the style's own.
struct DialogColours {
  uint32_t background;
  std::optional<uint32_t> text;
};

// Frameweaver's dialogs: RGB(243, 243, 243).
constexpr DialogColours PLAIN_DIALOG_COLOURS{0x00F3F3F3, std::nullopt};
// Tonesmith's windows: background RGB(131, 179, 134), text RGB(0, 32, 0).
constexpr DialogColours TONESMITH_DIALOG_COLOURS{0x0086B383, 0x00002000};

void ApplyDialogColours(QWidget& widget, const DialogColours& colours);

struct SkinDialogButton {
  int32_t index;
  int32_t upBitmap;
  int32_t downBitmap;
  SkinRect rect;
  const char* caption = "";  // code page 932, drawn over the bitmaps
};

class CSkinDialog : public QDialog {
 public:
  // The caption is code page 932.
  CSkinDialog(const std::string& caption, int width, int height, QWidget* parent,
              const DialogColours& colours = PLAIN_DIALOG_COLOURS);
  ~CSkinDialog() override;

 protected:
  // Tab follows the controls as they lie once the dialog has made them all.
  void showEvent(QShowEvent* event) override;
  // Shows the numbered bitmap over a control at the rectangle, below every other control.
  void AddPanel(int32_t bitmap, const SkinRect& rect);
  // Empties the dialog table and fills it with these buttons.
  void AddButtons(std::span<const SkinDialogButton> buttons);
  // A code page 932 label at (x, y).
  QLabel* AddLabel(const char* text, int x, int y);
  // A button went down.
  virtual void OnButton(int32_t index) = 0;
  // Closes with the result 100 ms from now.
  void CloseLater(int result);
  CSkinButtonBar& Buttons() { return CSkinButtonBar::DialogTable(); }

 private:
  bool ownsTable_ = false;
  int32_t panel_ = -1;
};
