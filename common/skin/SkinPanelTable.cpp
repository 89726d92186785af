/*
 * Keeps background panels as a stack in an array: Add returns a panel's index and Remove takes off
 * only the last one, so the indexes of the panels below stay valid.
 */
#include "common/skin/SkinPanelTable.h"

#include <QPainter>

#include "common/skin/SkinBitmaps.h"
#include "platform/ui/Ui.h"

CSkinPanelTable& CSkinPanelTable::Instance() {
  static CSkinPanelTable table;
  return table;
}

bool CSkinPanelTable::Create(CSkinStatic& host, const SkinRect& rect, int32_t bitmap) {
  FreeAll();
  return Add(host, rect, bitmap) >= 0;
}

int32_t CSkinPanelTable::Add(CSkinStatic& host, const SkinRect& rect, int32_t bitmap) {
  // A full table refuses before the host is placed or given a surface.
  if (count_ >= MAX_PANELS) return -1;
  Panel& panel = panels_[static_cast<size_t>(count_)];
  panel.surface = std::make_unique<COffScreenPicture>();
  panel.surface->Create(host, rect, {});
  panel.bitmap = LoadSkinBitmap(bitmap);
  QImage& surface = panel.surface->Surface();
  // The bitmap is painted once, unscaled; showing the panel later just copies the surface.
  if (!surface.isNull() && !panel.bitmap.isNull()) QPainter(&surface).drawImage(QPoint(0, 0), panel.bitmap);
  return count_++;
}

void CSkinPanelTable::Show(int32_t index) const {
  if (index < 0 || index >= count_) return;
  panels_[static_cast<size_t>(index)].surface->Show();
}

void CSkinPanelTable::Remove(int32_t index) {
  if (count_ == 0 || index != count_ - 1) {
    platform::CurrentUi().ShowMessage("error bg", platform::MessageStyle::Ok);
    return;
  }
  // Dropping the entry destroys its surface, which detaches itself from the host.
  panels_[static_cast<size_t>(--count_)] = Panel{};
}

void CSkinPanelTable::FreeAll() {
  for (int32_t i = 0; i < count_; ++i) panels_[static_cast<size_t>(i)] = Panel{};
  count_ = 0;
}
