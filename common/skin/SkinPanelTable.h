#pragma once
// Frameweaver's decorative panels: a process-wide table of at most 20 numbered bitmaps, each
// shown over a control of its window. Panels leave only from the end of the table.

#include <QImage>
#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>

#include "common/skin/OffScreenPicture.h"
#include "common/skin/SkinStatic.h"

class CSkinPanelTable {
 public:
  static constexpr int32_t MAX_PANELS = 20;

  static CSkinPanelTable& Instance();

  CSkinPanelTable() = default;
  ~CSkinPanelTable() { FreeAll(); }
  CSkinPanelTable(const CSkinPanelTable&) = delete;
  CSkinPanelTable& operator=(const CSkinPanelTable&) = delete;

  // Empties the table and adds the first panel.
  bool Create(CSkinStatic& host, const SkinRect& rect, int32_t bitmap);
  // Places the control, draws the bitmap into its surface at once and gives back the panel's
  // index; -1 (nothing added) when the table is full.
  int32_t Add(CSkinStatic& host, const SkinRect& rect, int32_t bitmap);
  void Show(int32_t index) const;
  // Only the last panel can go; any other index shows "error bg" and changes nothing.
  void Remove(int32_t index);
  void FreeAll();

  int32_t Count() const { return count_; }

 private:
  struct Panel {
    std::unique_ptr<COffScreenPicture> surface;
    QImage bitmap;
  };

  std::array<Panel, MAX_PANELS> panels_;
  int32_t count_ = 0;
};
