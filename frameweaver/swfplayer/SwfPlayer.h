#pragma once
// The preview player's core: a movie, its current frame and the picture of that frame.
// Frames are 0-based, as the Flash control counts them. Going to any frame is fast on long
// movies: the display list is kept every SNAPSHOT_INTERVAL frames and the frames after the
// nearest snapshot are replayed without drawing; a frame that changes nothing keeps the
// picture already drawn, and one that changes part of it has only that part drawn anew.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frameweaver/swfplayer/SwfBitmaps.h"
#include "frameweaver/swfplayer/SwfDisplayList.h"
#include "frameweaver/swfplayer/SwfTextDrawer.h"
#include "frameweaver/swfplayer/SwfTimeline.h"
#include "platform/image/ImageCodec.h"

constexpr int32_t SNAPSHOT_INTERVAL = 8;

class SwfPlayer {
 public:
  // Nothing, with a reason in English, when the file cannot be read or is not a movie the
  // player takes. path is a program path (code page 932).
  static std::unique_ptr<SwfPlayer> Open(const std::string& path, std::string* why = nullptr);
  static std::unique_ptr<SwfPlayer> FromBytes(std::vector<uint8_t> file, std::string* why = nullptr);

  int32_t TotalFrames() const { return timeline_->FrameCount(); }
  int32_t FrameNum() const { return current_; }
  int32_t StageWidth() const { return timeline_->StageWidth(); }
  int32_t StageHeight() const { return timeline_->StageHeight(); }
  double FrameRate() const { return timeline_->FrameRate(); }
  const SwfTimeline& Timeline() const { return *timeline_; }

  // Clamped to 0 .. TotalFrames() - 1.
  void GotoFrame(int32_t frame);
  // The next frame; false (and no move) at the last one.
  bool NextFrame();
  // The next frame while playing: after the last one the movie starts over at frame 0, drawn
  // exactly as a fresh start draws it (the control loops). False (and no move) for a movie of
  // one frame or none, which stands.
  bool PlayNextFrame();

  // Replaces the movie's background colour (COLORREF), as the control's BackgroundColor
  // does; nothing gives the movie's own back.
  void SetBackgroundOverride(std::optional<uint32_t> colour);

  // The current frame at the stage size, COLORREF pixels.
  const platform::PixelImage& Picture();

 private:
  explicit SwfPlayer(std::unique_ptr<SwfTimeline> timeline);
  void TakeSnapshots();
  void Render();

  std::unique_ptr<SwfTimeline> timeline_;
  std::vector<SwfStage> snapshots_;  // the stage after frame k * SNAPSHOT_INTERVAL
  SwfStage stage_;
  int32_t current_ = 0;
  bool positioned_ = false;  // stage_ holds frame current_
  std::optional<uint32_t> backgroundOverride_;
  SwfBitmapCache bitmaps_;
  SwfTextDrawer text_;
  platform::PixelImage picture_;
  int32_t pictureFrame_ = -1;  // the frame picture_ shows, -1 for none
  SwfStage drawnStage_;        // the stage and background picture_ was drawn from
  uint32_t drawnBackground_ = 0;
};
