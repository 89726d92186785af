#pragma once
// What every skinned dialog of Frameweaver shares: a fixed client area in the dialog colour,
// an optional background panel, bitmap buttons of the dialog table that run their command
// when pressed down, and the close that follows 100 ms after a button.

#include <QDialog>

#include <cstdint>
#include <span>
#include <string>

#include "common/skin/OffScreenPicture.h"

class CSkinStatic;

struct SkinDialogButton {
  int32_t index;
  int32_t upBitmap;
  int32_t downBitmap;
  SkinRect rect;
};

class CSkinDialog : public QDialog {
 public:
  // The caption is code page 932.
  CSkinDialog(const std::string& caption, int width, int height, QWidget* parent);
  ~CSkinDialog() override;

 protected:
  // Shows the numbered bitmap over a control at the rectangle, below every other control.
  void AddPanel(int32_t bitmap, const SkinRect& rect);
  // Empties the dialog table and fills it with these buttons.
  void AddButtons(std::span<const SkinDialogButton> buttons);
  // A button went down.
  virtual void OnButton(int32_t index) = 0;
  // Closes with the result 100 ms from now.
  void CloseLater(int result);

 private:
  int32_t panel_ = -1;
};
