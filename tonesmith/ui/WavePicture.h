#pragma once
// Waveform views: a process-wide table of at most 5 views, each drawing a whole 16-bit mono
// sound into the off-screen surface of its control, with coloured marks under the wave.
// Views are addressed by index in the order they were added (Tonesmith: 0 source, 1 result,
// 2 the range dialog's view); only the last added view may be removed.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "common/skin/OffScreenPicture.h"
#include "common/skin/SkinStatic.h"

// Called with the frame under the mouse.
using WaveFrameCallback = std::function<void(uint32_t frame)>;

class CWavePicture {
 public:
  static constexpr int32_t MAX_VIEWS = 5;
  static constexpr size_t MAX_MARKS = 100;
  static constexpr uint32_t WAVE_COLOUR = 0x000000FF;  // RGB(255, 0, 0)
  // Tonesmith's views (both of the window and the range dialog's) sit on this green.
  static constexpr uint32_t VIEW_BACKGROUND = 0x00A5BEA0;  // RGB(160, 190, 165)

  static CWavePicture& Instance();

  // The new view's index, or -1 when the table is full.
  int32_t AddView(CSkinStatic& host, const SkinRect& rect, WaveFrameCallback pressed,
                  WaveFrameCallback released);
  // Only the last added view; any other index shows the message and changes nothing.
  void RemoveView(int32_t index);
  // Colours are COLORREF (0x00BBGGRR).
  void SetBackground(int32_t index, uint32_t colour);
  // Copies the samples (little-endian) and draws the view off screen.
  void SetSound(int32_t index, std::span<const uint8_t> samples, uint32_t frames,
                uint16_t channels, uint16_t bits);
  void ClearSound(int32_t index);
  void AddMark(int32_t index, uint32_t startFrame, uint32_t endFrame, uint32_t colour);
  // Removes the first mark of that colour.
  void RemoveMark(int32_t index, uint32_t colour);
  // The next frame at or after frame whose sample is exactly 0, unless the wave changes sign
  // first or the sound ends: then frame itself.
  uint32_t Snap(int32_t index, uint32_t frame) const;
  void Redraw(int32_t index);
  void RedrawAll();
  void Show(int32_t index) const;
  void ShowAll() const;

  int32_t Count() const { return count_; }
  // The view's off-screen surface, for tests and screenshots.
  const QImage* Surface(int32_t index) const;

  static void ErrorMsg(int code);

 private:
  struct Mark {
    uint32_t start;
    uint32_t end;
    uint32_t colour;
  };
  struct View {
    COffScreenPicture picture;
    uint32_t background = 0x00FFFFFF;
    std::vector<int16_t> samples;  // 16-bit mono only; empty when none is shown
    uint32_t frames = 0;
    uint16_t channels = 0;
    uint16_t bits = 0;
    bool hasSound = false;
    std::vector<Mark> marks;
    WaveFrameCallback pressed;
    WaveFrameCallback released;
  };

  View* Find(int32_t index);
  const View* Find(int32_t index) const;
  static void Draw(View& view);
  uint32_t FrameAt(const View& view, int x) const;

  std::array<std::unique_ptr<View>, MAX_VIEWS> views_;
  int32_t count_ = 0;
};
