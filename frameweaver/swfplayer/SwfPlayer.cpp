/*
 * Turns a movie's bytes into a current frame and, on request, a picture of it. FromBytes reads the
 * timeline, takes the snapshots and goes to frame 0, so a player handed out already has its stage
 * in place. Moving between frames changes only stage_ and current_; pixels are drawn when Picture
 * is called. Render then keeps the stage, background and frame it drew from, and the next Render
 * compares against them to find what to paint, so they must change together with picture_.
 */
#include "frameweaver/swfplayer/SwfPlayer.h"

#include <algorithm>
#include <new>
#include <type_traits>

#include "common/FileUtil.h"
#include "frameweaver/swfplayer/SwfChangedArea.h"
#include "frameweaver/swfplayer/SwfShapeDrawer.h"

namespace {

constexpr size_t BITMAP_CACHE_BYTES = size_t{192} << 20;
// Snapshots stop being taken when they would hold more objects than this; going to a frame
// then replays from the last one taken.
constexpr size_t MAX_SNAPSHOT_OBJECTS = size_t{1} << 18;

}  // namespace

std::unique_ptr<SwfPlayer> SwfPlayer::Open(const std::string& path, std::string* why) {
  std::vector<uint8_t> file;
  if (!ReadFileQuiet(path, file, MAX_SWF_BYTES)) {
    if (why) *why = "the file cannot be read";
    return nullptr;
  }
  return FromBytes(std::move(file), why);
}

std::unique_ptr<SwfPlayer> SwfPlayer::FromBytes(std::vector<uint8_t> file, std::string* why) {
  auto timeline = SwfTimeline::Read(std::move(file), why);
  if (!timeline) return nullptr;
  try {
    std::unique_ptr<SwfPlayer> player(new SwfPlayer(std::move(timeline)));
    player->TakeSnapshots();
    player->GotoFrame(0);
    return player;
  } catch (const std::bad_alloc&) {
    if (why) *why = "not enough memory for the movie";
    return nullptr;
  }
}

SwfPlayer::SwfPlayer(std::unique_ptr<SwfTimeline> timeline)
    : timeline_(std::move(timeline)), bitmaps_(BITMAP_CACHE_BYTES) {}

// Plays the whole movie once on a local stage and copies it after frames 0, 8, 16 and so on.
// Stopping at the limit, rather than skipping a large stage, keeps snapshots_ free of gaps, which
// GotoFrame needs to turn an index into a frame.
void SwfPlayer::TakeSnapshots() {
  SwfStage stage;
  size_t objects = 0;
  for (int32_t frame = 0; frame < TotalFrames(); ++frame) {
    ApplyFrameOps(stage, timeline_->Frame(frame));
    if (frame % SNAPSHOT_INTERVAL != 0) continue;
    // The extra 1 makes empty stages count too, so a long movie with nothing on stage still
    // reaches the limit.
    objects += stage.objects.size() + 1;
    if (objects > MAX_SNAPSHOT_OBJECTS) break;
    snapshots_.push_back(stage);
  }
}

void SwfPlayer::GotoFrame(int32_t frame) {
  if (TotalFrames() == 0) return;
  frame = std::clamp(frame, 0, TotalFrames() - 1);
  int32_t from;
  // A short step forward replays from the stage at hand: from frame 5 to 12 applies 6 to 12, and
  // going to the current frame applies nothing. Going back needs a snapshot, as frame operations
  // are only applied forwards.
  if (positioned_ && frame >= current_ && frame - current_ <= SNAPSHOT_INTERVAL) {
    from = current_ + 1;
  } else {
    // snapshots_[k] is the stage after frame k * SNAPSHOT_INTERVAL.
    size_t usable = std::min(static_cast<size_t>(frame / SNAPSHOT_INTERVAL) + 1, snapshots_.size());
    // Without any snapshot the replay begins on an empty stage at frame 0.
    if (usable == 0) {
      stage_ = {};
      from = 0;
    } else {
      stage_ = snapshots_[usable - 1];
      from = static_cast<int32_t>(usable - 1) * SNAPSHOT_INTERVAL + 1;
    }
  }
  for (int32_t f = from; f <= frame; ++f) ApplyFrameOps(stage_, timeline_->Frame(f));
  current_ = frame;
  positioned_ = true;
}

// Applies one frame on top of stage_, so stage_ must already hold frame current_.
bool SwfPlayer::NextFrame() {
  if (current_ + 1 >= TotalFrames()) return false;
  ApplyFrameOps(stage_, timeline_->Frame(current_ + 1));
  ++current_;
  return true;
}

bool SwfPlayer::PlayNextFrame() {
  if (NextFrame()) return true;
  if (TotalFrames() <= 1) return false;
  GotoFrame(0);  // from the stage kept after frame 0, nothing carried over from the last frame
  return true;
}

void SwfPlayer::SetBackgroundOverride(std::optional<uint32_t> colour) {
  // Forgetting the drawn frame makes the next Picture draw everything; the same colour set again
  // keeps the picture.
  if (colour != backgroundOverride_) pictureFrame_ = -1;
  backgroundOverride_ = colour;
}

const platform::PixelImage& SwfPlayer::Picture() {
  // Several moves between two calls cost one drawing at most. The reference is to the player's own
  // image, which a later call may draw over.
  if (pictureFrame_ < 0 || !timeline_->SamePicture(pictureFrame_, current_)) Render();
  return picture_;
}

void SwfPlayer::Render() {
  const int32_t width = StageWidth(), height = StageHeight();
  const uint32_t background = backgroundOverride_.value_or(stage_.background) & 0xFFFFFF;
  const int32_t frame = current_;
  const SwfTwipsRect& rect = timeline_->StageRect();
  SwfAffine toStage;  // twips to stage pixels
  toStage.a = toStage.d = 1.0 / 20;
  // With xMin = -200 twips tx is 10, so the stage's left edge lands on pixel 0.
  toStage.tx = -rect.xMin / 20.0;
  toStage.ty = -rect.yMin / 20.0;

  // Only what changed since the picture drawn last, when that shows the same characters on
  // the same background; everything otherwise.
  const SwfPixelBox whole{0, 0, width, height};
  SwfPixelBox area = whole;
  if (pictureFrame_ >= 0 && background == drawnBackground_ && timeline_->SameCharacters(pictureFrame_, frame)) {
    area = ChangedArea(drawnStage_, stage_, *timeline_, frame, toStage);
  }
  if (area == whole) {
    picture_.width = width;
    picture_.height = height;
    // This also sizes the buffer; the partial branch writes into it and relies on an earlier full
    // drawing.
    picture_.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), background);
  } else {
    for (int32_t y = area.top; y < area.bottom; ++y) {
      auto row = picture_.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width;
      std::fill(row + area.left, row + area.right, background);
    }
  }

  // The shared pointer keeps a bitmap alive while a fill reads it, whatever the cache does
  // meanwhile. Null makes DrawShape leave that fill out.
  SwfBitmapLookup lookup = [this, frame](uint16_t id) -> std::shared_ptr<const SwfBitmap> {
    auto ref = timeline_->Lookup(id, frame);
    if (!ref) return nullptr;
    const auto* source = std::get_if<SwfBitmapSource>(ref->character);
    return source ? bitmaps_.Get(ref->key, *source) : nullptr;
  };
  for (const auto& [depth, object] : stage_.objects) {
    if (area.Empty()) break;
    if (object.isClip) continue;  // masks are not drawn
    auto ref = timeline_->Lookup(object.characterId, frame);
    if (!ref) continue;
    SwfAffine toPixels = object.matrix.Then(toStage);
    if (const auto* shape = std::get_if<SwfShape>(ref->character)) {
      DrawShape(*shape, toPixels, object.colorTransform, lookup, area, picture_);
    } else if (const auto* text = std::get_if<SwfEditText>(ref->character)) {
      if (area != whole) continue;  // a part drawn anew never reaches a text (it would be whole)
      const SwfFont* font = text->hasFont ? timeline_->FontAt(text->fontId, frame) : nullptr;
      auto codePoints = SwfTextCodePoints(text->text, timeline_->Version(), font != nullptr && font->shiftJis);
      text_.Draw(*text, codePoints, toPixels, object.colorTransform, picture_);
    }
  }
  // Stored even when the area was empty, so the next comparison starts from this frame.
  drawnStage_ = stage_;
  drawnBackground_ = background;
  pictureFrame_ = frame;
}
