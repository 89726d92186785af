#pragma once
// A movie read for playing: its stage, its characters, and per frame the display-list
// changes and the sounds it starts. Characters are looked up as they stood at a frame, so a
// writer that frees an identifier and defines it again (as ffmpeg's does for each picture)
// shows each definition in its own frames.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "frameweaver/swfplayer/SwfCharacters.h"
#include "frameweaver/swfplayer/SwfFile.h"

// Stages larger than this are refused.
constexpr int32_t MAX_STAGE_SIDE = 8192;
constexpr int64_t MAX_STAGE_PIXELS = int64_t{1} << 24;

// PlaceObject and PlaceObject2.
struct SwfPlaceOp {
  uint16_t depth = 0;
  bool move = false;
  bool hasCharacter = false;
  uint16_t characterId = 0;
  bool hasMatrix = false;
  SwfAffine matrix;
  bool hasColorTransform = false;
  SwfColorTransform colorTransform;
  bool isClip = false;  // a clipping mask: not drawn
};
struct SwfRemoveOp {
  uint16_t depth = 0;
};
struct SwfBackgroundOp {
  uint32_t color = 0;  // COLORREF
};
using SwfDisplayOp = std::variant<SwfPlaceOp, SwfRemoveOp, SwfBackgroundOp>;

// StartSound with its SOUNDINFO.
struct SwfStartSound {
  uint16_t soundId = 0;
  bool stop = false;        // SyncStop
  bool noMultiple = false;  // SyncNoMultiple
  uint16_t loops = 1;
  std::optional<uint32_t> inPoint, outPoint;  // in samples at 44.1 kHz
};

struct SwfFrameOps {
  std::vector<SwfDisplayOp> display;
  std::vector<SwfStartSound> sounds;
  bool changesPicture = false;  // display ops or definitions: the picture may differ from the last frame's
  bool changesCharacters = false;  // an identifier defined or freed: what it names may differ
};

class SwfTimeline {
 public:
  // Nothing (and a reason) when the file is not a movie the player takes or its stage is
  // empty or too large. Broken tags are skipped; a cut file plays up to its last whole frame.
  static std::unique_ptr<SwfTimeline> Read(std::vector<uint8_t> file, std::string* why = nullptr);

  int32_t StageWidth() const { return stageWidth_; }    // pixels
  int32_t StageHeight() const { return stageHeight_; }  // pixels
  // The stage rectangle in twips (its top-left corner is pixel 0, 0).
  const SwfTwipsRect& StageRect() const { return file_.frameSize; }
  double FrameRate() const { return frameRate_; }
  int Version() const { return file_.version; }
  int32_t FrameCount() const { return static_cast<int32_t>(frames_.size()); }
  const SwfFrameOps& Frame(int32_t index) const { return frames_[static_cast<size_t>(index)]; }
  // True when no frame after from up to and including to changes the picture.
  bool SamePicture(int32_t from, int32_t to) const;
  // True when no frame after the earlier of from and to, up to and including the later,
  // defines or frees an identifier: every identifier names the same character (or none).
  bool SameCharacters(int32_t from, int32_t to) const;

  // The character that id names at frame (after that frame's tags), with a key unique to
  // that definition in the movie; nothing when the id names no character then.
  struct CharacterRef {
    int32_t key;
    const SwfCharacter* character;
  };
  std::optional<CharacterRef> Lookup(uint16_t id, int32_t frame) const;
  const SwfFont* FontAt(uint16_t id, int32_t frame) const;
  const SwfSound* SoundAt(uint16_t id, int32_t frame) const;

 private:
  SwfTimeline() = default;
  void ReadTags();
  void Define(uint16_t id, SwfCharacter character);
  void Free(uint16_t id);

  SwfFileImage file_;
  int32_t stageWidth_ = 0, stageHeight_ = 0;
  double frameRate_ = 12;
  std::vector<SwfFrameOps> frames_;
  // Frames that change the picture, and frames that define or free, counted before each frame.
  std::vector<int32_t> changedBefore_;
  std::vector<int32_t> definedBefore_;
  std::vector<SwfCharacter> characters_;
  // Per identifier, in file order: (frame, key into characters_ or -1 after FreeCharacter).
  std::unordered_map<uint16_t, std::vector<std::pair<int32_t, int32_t>>> dictionary_;
  SwfFrameOps pending_;
};
