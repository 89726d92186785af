#pragma once
// What Tonesmith's windows share: the dialog colours, fixed-place controls, and skin buttons
// whose commands run when pressed down. Dialogs use the dialog button table, which only one
// dialog owns at a time; the main window uses the window table.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <string>

#include "common/skin/OffScreenPicture.h"
#include "common/skin/SkinButtonBar.h"

class QLabel;

// Every skin button of Tonesmith is one of these plain 103 x 30 faces.
constexpr int32_t BUTTON_UP_BITMAP = 129;
constexpr int32_t BUTTON_DOWN_BITMAP = 130;
// The milliseconds a dialog waits between its button going down and closing.
constexpr int CLOSE_DELAY_MS = 100;

constexpr const char* UPDATE_CAPTION = "     更  新";

// Background RGB(131, 179, 134), text RGB(0, 32, 0).
void ApplyDialogColours(QWidget& widget);

// A code page 932 text as Qt shows it.
QString Text(const char* cp932);

// A label placed at (x, y) of its parent.
QLabel* PlaceLabel(QWidget& parent, const char* cp932, int x, int y);

class CSkinDialog : public QDialog {
 public:
  CSkinDialog(QWidget* parent, const char* caption, int width, int height,
              CSkinButtonBar& table = CSkinButtonBar::DialogTable());
  ~CSkinDialog() override;

 protected:
  // Adds a button of the table; the first one made by this window takes the table over.
  void AddSkinButton(int32_t index, const SkinRect& rect, const char* caption,
                     int32_t upBitmap = BUTTON_UP_BITMAP, int32_t downBitmap = BUTTON_DOWN_BITMAP);
  // The command of a button, run as it goes down.
  virtual void ButtonPressed(int32_t index) = 0;
  // Closes the dialog as accepted after the skin's short pause.
  void CloseSoon();
  CSkinButtonBar& Table() { return table_; }

 private:
  CSkinButtonBar& table_;
  bool tableTaken_ = false;
};
