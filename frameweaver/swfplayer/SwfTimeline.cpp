/*
 * Reads a whole movie once and then answers questions about its frames. Read checks the stage and
 * runs ReadTags, which gathers display changes and sounds in pending_ until a ShowFrame tag moves
 * them into frames_. Define and Free note their changes under FrameCount(), which during reading
 * is the index of the frame being gathered, so each identifier's history is sorted by frame and
 * Lookup can search it by halves. Running counts built at the end let SamePicture and
 * SameCharacters compare two frames without walking those between.
 */
#include "frameweaver/swfplayer/SwfTimeline.h"

#include <algorithm>
#include <new>

namespace {

SwfPlaceOp ReadPlaceObject(std::span<const uint8_t> body, bool& ok) {
  SwfBitReader bits(body);
  SwfPlaceOp op;
  op.hasCharacter = true;
  op.characterId = bits.U16();
  op.depth = bits.U16();
  op.hasMatrix = true;
  op.matrix = ReadMatrix(bits);
  // This tag has no flag for the colour transform: bytes left after the matrix mean that one
  // follows.
  if (bits.Ok() && bits.BytePosition() < body.size()) {
    op.hasColorTransform = true;
    op.colorTransform = ReadColorTransform(bits, false);
  }
  ok = bits.Ok();
  return op;
}

SwfPlaceOp ReadPlaceObject2(std::span<const uint8_t> body, bool& ok) {
  SwfBitReader bits(body);
  SwfPlaceOp op;
  // The flags say which fields are present, and the fields follow one another without gaps, so
  // they must be read in exactly this order.
  uint8_t flags = bits.U8();
  op.depth = bits.U16();
  op.move = (flags & 0x01) != 0;
  op.hasCharacter = (flags & 0x02) != 0;
  if (op.hasCharacter) op.characterId = bits.U16();
  op.hasMatrix = (flags & 0x04) != 0;
  if (op.hasMatrix) op.matrix = ReadMatrix(bits);
  op.hasColorTransform = (flags & 0x08) != 0;
  if (op.hasColorTransform) op.colorTransform = ReadColorTransform(bits, true);
  // The value is not kept, but its two bytes must be passed to reach the name.
  if (flags & 0x10) bits.U16();     // Ratio
  if (flags & 0x20) bits.String();  // Name
  op.isClip = (flags & 0x40) != 0;  // ClipDepth (clip actions, if any, follow and are not read)
  ok = bits.Ok();
  return op;
}

SwfStartSound ReadStartSound(std::span<const uint8_t> body, bool& ok) {
  SwfBitReader bits(body);
  SwfStartSound start;
  start.soundId = bits.U16();
  uint8_t flags = bits.U8();
  start.stop = (flags & 0x20) != 0;
  start.noMultiple = (flags & 0x10) != 0;
  if (flags & 0x01) start.inPoint = bits.U32();
  if (flags & 0x02) start.outPoint = bits.U32();
  // A stored count of 0 is raised to 1. Without the flag, the default of 1 in SwfStartSound
  // stands.
  if (flags & 0x04) start.loops = std::max<uint16_t>(bits.U16(), 1);
  ok = bits.Ok();  // an envelope (flag 0x08) may follow; the player does not shape the volume
  return start;
}

}  // namespace

std::unique_ptr<SwfTimeline> SwfTimeline::Read(std::vector<uint8_t> file, std::string* why) {
  auto image = ReadSwfFile(file, why);
  if (!image) return nullptr;
  // Running out of memory from here on, tag reading included, becomes a null result with a reason
  // instead of an exception for the caller.
  try {
    std::unique_ptr<SwfTimeline> timeline(new SwfTimeline());
    timeline->file_ = std::move(*image);
    const SwfTwipsRect& frame = timeline->file_.frameSize;
    // A pixel is 20 twips, so 0 to 11000 is 550 pixels. The subtraction is done in 64 bits because
    // the difference of two extreme 32-bit coordinates would overflow.
    int64_t width = (int64_t{frame.xMax} - frame.xMin) / 20;
    int64_t height = (int64_t{frame.yMax} - frame.yMin) / 20;
    // Both limits count: 8192 by 2048 is exactly 1 << 24 pixels and passes, while 8192 by 8192
    // keeps to the side limit but fails on the area.
    if (width <= 0 || height <= 0 || width > MAX_STAGE_SIDE || height > MAX_STAGE_SIDE ||
        width * height > MAX_STAGE_PIXELS) {
      if (why) *why = "the movie's stage is empty or too large";
      return nullptr;
    }
    timeline->stageWidth_ = static_cast<int32_t>(width);
    timeline->stageHeight_ = static_cast<int32_t>(height);
    timeline->frameRate_ = timeline->file_.frameRate;
    timeline->ReadTags();
    return timeline;
  } catch (const std::bad_alloc&) {
    if (why) *why = "not enough memory for the movie";
    return nullptr;
  }
}

void SwfTimeline::Define(uint16_t id, SwfCharacter character) {
  // The history of a freed identifier is not empty, so defining it again also counts as a change
  // of the picture.
  auto& history = dictionary_[id];
  // A new definition over one that may be on the stage changes what the stage shows.
  if (!history.empty()) pending_.changesPicture = true;
  pending_.changesCharacters = true;
  // The key is the index the character is about to get, so this line must come before the
  // push_back below. Characters are appended and not removed, which keeps a key unique and leaves
  // older definitions available to earlier frames.
  history.push_back({FrameCount(), static_cast<int32_t>(characters_.size())});
  characters_.push_back(std::move(character));
}

void SwfTimeline::Free(uint16_t id) {
  auto found = dictionary_.find(id);
  if (found == dictionary_.end()) return;
  // The key -1 ends the name from this frame on; the character itself stays for the frames before.
  found->second.push_back({FrameCount(), -1});
  pending_.changesPicture = pending_.changesCharacters = true;
}

void SwfTimeline::ReadTags() {
  std::span<const uint8_t> jpegTables;
  for (const SwfTag& tag : file_.tags) {
    uint16_t id = 0;
    bool ok = true;
    switch (tag.code) {
      case SWF_SHOW_FRAME:
        frames_.push_back(std::move(pending_));
        // Moving copies the two flags and leaves them set, so without this reset every later frame
        // would inherit the changes of this one.
        pending_ = {};
        break;
      case SWF_DEFINE_SHAPE:
      case SWF_DEFINE_SHAPE2:
      case SWF_DEFINE_SHAPE3: {
        int shapeVersion = tag.code == SWF_DEFINE_SHAPE ? 1 : tag.code == SWF_DEFINE_SHAPE2 ? 2 : 3;
        if (auto shape = ReadDefineShape(tag.body, shapeVersion, id)) Define(id, std::move(*shape));
        break;
      }
      case SWF_JPEG_TABLES:
        jpegTables = tag.body;
        break;
      case SWF_DEFINE_BITS:
      case SWF_DEFINE_BITS_JPEG2:
        // The tables are those of the latest JPEGTables tag before this one, and an empty span
        // until one has been read.
        if (auto bitmap = ReadDefineBitsJpeg(tag.body, jpegTables, tag.code == SWF_DEFINE_BITS, id)) Define(id, *bitmap);
        break;
      case SWF_DEFINE_BITS_LOSSLESS:
      case SWF_DEFINE_BITS_LOSSLESS2:
        if (auto bitmap = ReadDefineBitsLossless(tag.body, tag.code == SWF_DEFINE_BITS_LOSSLESS2, id)) {
          Define(id, *bitmap);
        }
        break;
      case SWF_DEFINE_FONT2:
        if (auto font = ReadDefineFont2(tag.body, id)) Define(id, *font);
        break;
      case SWF_DEFINE_EDIT_TEXT:
        if (auto text = ReadDefineEditText(tag.body, id)) Define(id, std::move(*text));
        break;
      case SWF_DEFINE_SOUND:
        if (auto sound = ReadDefineSound(tag.body, id)) Define(id, *sound);
        break;
      case SWF_FREE_CHARACTER:
        // The identifier is stored low byte first: 0x34 0x12 is 0x1234.
        if (tag.body.size() >= 2) Free(static_cast<uint16_t>(tag.body[0] | tag.body[1] << 8));
        break;
      case SWF_PLACE_OBJECT:
      case SWF_PLACE_OBJECT2: {
        SwfPlaceOp op = tag.code == SWF_PLACE_OBJECT ? ReadPlaceObject(tag.body, ok) : ReadPlaceObject2(tag.body, ok);
        // An operation whose body could not be read whole is dropped, so no half-filled placement
        // reaches the frame.
        if (ok) {
          pending_.display.push_back(op);
          pending_.changesPicture = true;
        }
        break;
      }
      case SWF_REMOVE_OBJECT:
      case SWF_REMOVE_OBJECT2: {
        // RemoveObject has a two-byte character identifier before the depth; RemoveObject2 has the
        // depth alone.
        size_t at = tag.code == SWF_REMOVE_OBJECT ? 2 : 0;
        if (tag.body.size() >= at + 2) {
          pending_.display.push_back(SwfRemoveOp{static_cast<uint16_t>(tag.body[at] | tag.body[at + 1] << 8)});
          pending_.changesPicture = true;
        }
        break;
      }
      case SWF_SET_BACKGROUND_COLOR:
        if (tag.body.size() >= 3) {
          // The file stores red, green, blue, and red goes into the low byte: FF 80 00 becomes
          // 0x0080FF.
          pending_.display.push_back(
              SwfBackgroundOp{uint32_t{tag.body[0]} | uint32_t{tag.body[1]} << 8 | uint32_t{tag.body[2]} << 16});
          pending_.changesPicture = true;
        }
        break;
      case SWF_START_SOUND: {
        SwfStartSound start = ReadStartSound(tag.body, ok);
        if (ok) pending_.sounds.push_back(start);
        break;
      }
      default:
        break;  // a tag the player does not draw, skipped by its length
    }
  }
  // Tags after the last ShowFrame make no frame of their own.
  changedBefore_.assign(frames_.size() + 1, 0);
  definedBefore_.assign(frames_.size() + 1, 0);
  for (size_t i = 0; i < frames_.size(); ++i) {
    // Entry i counts the changing frames before frame i: flags 1, 0, 1 give 0, 1, 1, 2.
    changedBefore_[i + 1] = changedBefore_[i] + (frames_[i].changesPicture ? 1 : 0);
    definedBefore_[i + 1] = definedBefore_[i] + (frames_[i].changesCharacters ? 1 : 0);
  }
}

namespace {

// Whether no frame after the earlier of from and to, up to the later, is counted in before.
bool NoneCountedBetween(const std::vector<int32_t>& before, int32_t from, int32_t to) {
  if (from > to) std::swap(from, to);
  // A frame outside the movie gives false, so a caller treats the two as different.
  if (from < 0 || static_cast<size_t>(to) + 1 >= before.size()) return false;
  // With the counts 0, 1, 1, 2, frames 0 and 1 compare entries 1 and 2, both 1, and are the same;
  // frames 1 and 2 compare 1 with 2 and differ.
  return before[static_cast<size_t>(to) + 1] == before[static_cast<size_t>(from) + 1];
}

}  // namespace

bool SwfTimeline::SamePicture(int32_t from, int32_t to) const { return NoneCountedBetween(changedBefore_, from, to); }

bool SwfTimeline::SameCharacters(int32_t from, int32_t to) const {
  return NoneCountedBetween(definedBefore_, from, to);
}

std::optional<SwfTimeline::CharacterRef> SwfTimeline::Lookup(uint16_t id, int32_t frame) const {
  auto found = dictionary_.find(id);
  if (found == dictionary_.end()) return std::nullopt;
  const auto& history = found->second;
  // Finds the first entry later than frame; the one before it is in force. With (0, 0), (3, -1),
  // (3, 4), frame 2 gives key 0 and frame 3 gives key 4, because the last entry of a frame wins.
  auto after = std::upper_bound(history.begin(), history.end(), frame,
                                [](int32_t f, const std::pair<int32_t, int32_t>& entry) { return f < entry.first; });
  if (after == history.begin()) return std::nullopt;
  int32_t key = std::prev(after)->second;
  if (key < 0) return std::nullopt;
  // The pointer leads into characters_, so it must not be used after the timeline is gone.
  return CharacterRef{key, &characters_[static_cast<size_t>(key)]};
}

const SwfFont* SwfTimeline::FontAt(uint16_t id, int32_t frame) const {
  auto ref = Lookup(id, frame);
  // Null covers both cases: the identifier names nothing at this frame, or it names a character of
  // another kind.
  return ref ? std::get_if<SwfFont>(ref->character) : nullptr;
}

const SwfSound* SwfTimeline::SoundAt(uint16_t id, int32_t frame) const {
  auto ref = Lookup(id, frame);
  return ref ? std::get_if<SwfSound>(ref->character) : nullptr;
}
