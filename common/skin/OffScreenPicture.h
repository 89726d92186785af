#pragma once
// The off-screen surface of one control: a picture of the control's size that its owner
// draws into, and that painting copies onto the control.

#include <QImage>
#include <QPointer>

#include <cstdint>

#include "common/skin/SkinStatic.h"

// left, top, right, bottom in the parent's client coordinates.
struct SkinRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

class COffScreenPicture {
 public:
  COffScreenPicture() = default;
  ~COffScreenPicture() { Delete(); }
  COffScreenPicture(const COffScreenPicture&) = delete;
  COffScreenPicture& operator=(const COffScreenPicture&) = delete;

  // Places the control at the rectangle, on top of its siblings, gives it the mouse callbacks
  // and makes a white surface of its size (an empty one for a rectangle of no area).
  void Create(CSkinStatic& host, const SkinRect& rect, SkinMouseCallbacks callbacks);
  // Frees the surface; the control then paints nothing.
  void Delete();
  // Copies the surface onto the control now; from another thread, as soon as the control's
  // thread runs. Nothing happens without a surface.
  void Show() const;

  QImage& Surface() { return surface_; }
  const QImage& Surface() const { return surface_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  CSkinStatic* Host() const { return host_; }

 private:
  QPointer<CSkinStatic> host_;
  QImage surface_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};
