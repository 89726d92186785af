/*
 * Keeps a table of bitmap buttons and turns mouse events on their hosts into commands of the
 * owner. Adding a button points its host's callbacks at the table, with the index as user value. A
 * press or release then finds the button by that index, repaints its surface, shows it and calls
 * the owner. Entries fill the array from the front, and count_ marks where those in use end.
 */
#include "common/skin/SkinButtonBar.h"

#include <QPainter>

#include "common/skin/SkinBitmaps.h"
#include "common/skin/SkinDrawing.h"
#include "platform/qt/QtText.h"

namespace {

// Where the caption is written, as left, top, right, bottom.
const QRect CAPTION_AREA(QPoint(2, 2), QPoint(209, 27));

}  // namespace

CSkinButtonBar& CSkinButtonBar::WindowTable() {
  static CSkinButtonBar table(Kind::Window);
  return table;
}

CSkinButtonBar& CSkinButtonBar::DialogTable() {
  static CSkinButtonBar table(Kind::Dialog);
  return table;
}

bool CSkinButtonBar::Create(SkinIndexCallback pressed, SkinIndexCallback released, const SkinButtonSetup& first) {
  // The window table keeps its buttons here, and they report to the new callbacks from now on,
  // since callbacks belong to the table and not to a button.
  if (kind_ == Kind::Dialog) FreeAll();
  pressed_ = std::move(pressed);
  released_ = std::move(released);
  return Add(first);
}

bool CSkinButtonBar::Add(const SkinButtonSetup& buttonSetup) {
  if (count_ >= MAX_BUTTONS || buttonSetup.host == nullptr) return false;
  Button& button = buttons_[static_cast<size_t>(count_++)];
  button.host = buttonSetup.host;
  button.surface = std::make_unique<COffScreenPicture>();
  SkinMouseCallbacks mouse;
  mouse.pressed = [this](int, int, int32_t user) { OnPressed(user); };
  mouse.released = [this](int, int, int32_t user) { OnReleased(user); };
  button.surface->Create(*buttonSetup.host, buttonSetup.rect, std::move(mouse));
  button.up = LoadSkinBitmap(buttonSetup.upBitmap);
  button.down = LoadSkinBitmap(buttonSetup.downBitmap);
  button.caption = buttonSetup.caption;
  button.pressed = false;
  buttonSetup.host->SetUserValue(buttonSetup.index);
  buttonSetup.host->SetKeyboardPress(true);
  Paint(button);
  return true;
}

CSkinButtonBar::Button* CSkinButtonBar::Find(int32_t index) {
  for (int32_t i = 0; i < count_; ++i) {
    Button& button = buttons_[static_cast<size_t>(i)];
    // A host destroyed by its parent leaves a null pointer, and its entry is passed over; among
    // equal indexes the first one added is found.
    if (button.host && button.host->UserValue() == index) return &button;
  }
  return nullptr;
}

const CSkinButtonBar::Button* CSkinButtonBar::Find(int32_t index) const {
  return const_cast<CSkinButtonBar*>(this)->Find(index);
}

void CSkinButtonBar::Paint(Button& button) {
  QImage& surface = button.surface->Surface();
  if (surface.isNull() || !button.host) return;
  surface.fill(Qt::white);
  QPainter painter(&surface);
  const QImage& bitmap = button.pressed ? button.down : button.up;
  // The bitmap is drawn unscaled from the top left corner: what exceeds the surface is cut off,
  // and what it leaves uncovered stays white.
  if (!bitmap.isNull()) painter.drawImage(QPoint(0, 0), bitmap, QRect(0, 0, surface.width(), surface.height()));
  if (button.caption.empty()) return;
  // The colour follows the enabled state at the time of painting, so a button enabled or disabled
  // later needs a repaint such as Draw.
  uint32_t colour = button.host->isEnabled() ? ENABLED_CAPTION : DISABLED_CAPTION;
  painter.setPen(ColorOf(colour));
  painter.setFont(SkinCaptionFont());
  painter.drawText(CAPTION_AREA, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   platform::ToQString(button.caption));
}

void CSkinButtonBar::Draw(int32_t index) {
  // Changes the surface alone; ShowAll brings it to the screen.
  if (Button* button = Find(index)) Paint(*button);
}

void CSkinButtonBar::ShowAll() const {
  for (int32_t i = 0; i < count_; ++i) {
    const Button& button = buttons_[static_cast<size_t>(i)];
    if (button.surface) button.surface->Show();
  }
}

void CSkinButtonBar::SetCaption(int32_t index, const std::string& caption) {
  Button* button = Find(index);
  if (button == nullptr) return;
  button->caption = caption;
  Paint(*button);
  button->surface->Show();
}

void CSkinButtonBar::SetBitmaps(int32_t index, int32_t upBitmap, int32_t downBitmap) {
  Button* button = Find(index);
  if (button == nullptr) return;
  button->up = LoadSkinBitmap(upBitmap);
  button->down = LoadSkinBitmap(downBitmap);
  Paint(*button);
  button->surface->Show();
}

void CSkinButtonBar::FreeAll() {
  for (int32_t i = 0; i < count_; ++i) {
    Button& button = buttons_[static_cast<size_t>(i)];
    // The host can outlive its entry, and its callbacks hold a bare pointer to this table, so they
    // are withdrawn before the entry is dropped.
    if (button.host) button.host->SetMouseCallbacks({});
    button = Button{};
  }
  count_ = 0;
}

bool CSkinButtonBar::IsPressed(int32_t index) const {
  const Button* button = Find(index);
  return button != nullptr && button->pressed;
}

void CSkinButtonBar::OnPressed(int32_t index) { ShowState(index, true, pressed_); }

void CSkinButtonBar::OnReleased(int32_t index) { ShowState(index, false, released_); }

void CSkinButtonBar::ShowState(int32_t index, bool pressed, const SkinIndexCallback& owner) {
  if (index == -1) return;
  Button* button = Find(index);
  if (button == nullptr) return;
  button->pressed = pressed;
  Paint(*button);
  button->surface->Show();
  // The owner's command may rebuild this table; it runs on a copy of the callback.
  SkinIndexCallback command = owner;
  // The command may have emptied or refilled the table by the time it returns, so button must not
  // be used after this call.
  if (command) command(index);
}
