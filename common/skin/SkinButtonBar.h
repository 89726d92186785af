#pragma once
// The skin buttons of a window: a process-wide table of at most 64 bitmap buttons, each a
// pair of numbered bitmaps (up and down) with a caption drawn over them. A button's command
// runs when it is pressed down; the owner gets the button's index through its callbacks.
//
// Each program has two tables: the window table, filled once by the main window, and the
// dialog table, emptied whenever a dialog creates its first button. Only one dialog at a
// time owns the dialog table, so every dialog that uses it is modal.
//
// Frameweaver's bitmaps carry their own labels (its buttons have empty captions); Tonesmith's
// are plain and its captions, led by blanks to sit in the middle, are drawn over them.

#include <QImage>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/skin/OffScreenPicture.h"
#include "common/skin/SkinStatic.h"

using SkinIndexCallback = std::function<void(int32_t index)>;

struct SkinButtonSetup {
  CSkinStatic* host = nullptr;
  SkinRect rect;
  std::string caption;  // code page 932
  int32_t upBitmap = 0;
  int32_t downBitmap = 0;
  int32_t index = 0;
};

class CSkinButtonBar {
 public:
  static constexpr int32_t MAX_BUTTONS = 64;
  // COLORREF (0x00BBGGRR) of the captions.
  static constexpr uint32_t ENABLED_CAPTION = 0x00006400;   // RGB(0, 100, 0)
  static constexpr uint32_t DISABLED_CAPTION = 0x00326464;  // RGB(100, 100, 50)

  enum class Kind { Window, Dialog };

  static CSkinButtonBar& WindowTable();
  static CSkinButtonBar& DialogTable();

  explicit CSkinButtonBar(Kind kind) : kind_(kind) {}
  ~CSkinButtonBar() { FreeAll(); }
  CSkinButtonBar(const CSkinButtonBar&) = delete;
  CSkinButtonBar& operator=(const CSkinButtonBar&) = delete;

  // Takes the owner's callbacks and adds the first button; the dialog table is emptied
  // first, the window table keeps what it holds.
  bool Create(SkinIndexCallback pressed, SkinIndexCallback released, const SkinButtonSetup& first);
  // Places the button, loads its bitmaps, gives the host the index as its user value and
  // draws it. False (nothing added) when the table is full or there is no host.
  bool Add(const SkinButtonSetup& button);
  // The buttons are found by index, the user value of their host.
  void Draw(int32_t index);
  void ShowAll() const;
  // An index no button carries changes nothing.
  void SetCaption(int32_t index, const std::string& caption);
  void SetBitmaps(int32_t index, int32_t upBitmap, int32_t downBitmap);
  void FreeAll();

  int32_t Count() const { return count_; }
  bool IsPressed(int32_t index) const;

 private:
  struct Button {
    QPointer<CSkinStatic> host;
    std::unique_ptr<COffScreenPicture> surface;
    QImage up;
    QImage down;
    std::string caption;
    bool pressed = false;
  };

  Button* Find(int32_t index);
  const Button* Find(int32_t index) const;
  static void Paint(Button& button);
  void OnPressed(int32_t index);
  void OnReleased(int32_t index);
  // The button goes down or up, is shown so, and then the owner hears of it.
  void ShowState(int32_t index, bool pressed, const SkinIndexCallback& owner);

  Kind kind_;
  std::array<Button, MAX_BUTTONS> buttons_;
  int32_t count_ = 0;
  SkinIndexCallback pressed_;
  SkinIndexCallback released_;
};
