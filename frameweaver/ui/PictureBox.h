#pragma once
// The picture preview: up to 6 boxes, each showing one picture file on a control of its
// window over a white background, either at its own size from the top-left corner or
// scaled to fit the area with its aspect ratio kept, centred, smoothly. A box holds its
// picture decoded no larger than it is drawn (a JPEG shrinks in its decoder), so a
// 24-megapixel photo in a small box costs little time and memory.

#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "common/skin/OffScreenPicture.h"
#include "common/skin/SkinStatic.h"

class CPictureBox {
 public:
  static constexpr int32_t MAX_BOXES = 6;
  static constexpr uint32_t BACKGROUND = 0x00FFFFFF;  // COLORREF white

  // The part of a picture to show, in its pixels; all zero = the whole picture.
  struct SourceRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool IsWhole() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  };

  CPictureBox() = default;
  ~CPictureBox() { Free(); }
  CPictureBox(const CPictureBox&) = delete;
  CPictureBox& operator=(const CPictureBox&) = delete;

  // A new box over the area with the picture of the path loaded (an empty path leaves it
  // blank). Its number, or -1 when all 6 are in use.
  int32_t Create(CSkinStatic& host, const SkinRect& area, const std::string& path, bool fit = true);
  // By lower-case extension: "jpg"/"jpeg", "bmp", "png", "gif". The empty text clears the box;
  // another extension shows "CPictureBox::ErrorMsg" and leaves the box empty. A file that is
  // missing or does not decode leaves it empty too.
  void Load(int32_t box, const std::string& path);
  // 0: the picture at its own size at the top-left corner; 1: scaled to fit and centred.
  void SetFit(int32_t box, bool fit);
  void SetSourceRect(int32_t box, const SourceRect& part);
  // Draws every box off-screen and copies it onto its control.
  void RedrawAll();
  // Frees every picture and surface.
  void Free();

  int32_t Count() const { return count_; }
  // The size of the box's picture as it is held in memory (empty when there is none).
  QSize DecodedSize(int32_t box) const;

  static void ErrorMsg(int code);

 private:
  struct Box {
    std::unique_ptr<COffScreenPicture> surface;
    std::string path;
    QImage picture;     // possibly smaller than the file: see fileSize
    QSize fileSize;     // the picture's own upright size, in which part is given
    bool fit = true;
    SourceRect part;
  };

  Box* At(int32_t box);
  const Box* At(int32_t box) const;
  // The part shown, in the picture's own pixels; empty when nothing of it is.
  static QRect ShownPart(const Box& box);
  // Decodes the picture again when the held one is too small for how it is drawn now.
  static void EnsureSharpEnough(Box& box);
  static void Draw(Box& box);

  std::array<Box, MAX_BOXES> boxes_;
  int32_t count_ = 0;
};
