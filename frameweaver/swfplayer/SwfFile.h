#pragma once
// The container of a Flash movie: the header (FWS, or CWS whose body is zlib data) and the
// tags in file order. Files from outside are hostile: sizes are checked against the bytes
// that are there, a compressed body is inflated only up to the length the header declares
// and never past MAX_SWF_BYTES, and a tag whose length runs past the end ends the movie.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frameweaver/swfplayer/SwfGeometry.h"

// The largest uncompressed movie the player takes.
constexpr uint64_t MAX_SWF_BYTES = uint64_t{256} << 20;

struct SwfTag {
  uint16_t code = 0;
  std::span<const uint8_t> body;  // inside SwfFileImage::bytes
};

struct SwfFileImage {
  std::vector<uint8_t> bytes;  // the whole movie, uncompressed, header included
  int version = 0;
  SwfTwipsRect frameSize;
  double frameRate = 0;  // frames per second
  uint16_t declaredFrameCount = 0;
  std::vector<SwfTag> tags;  // up to End, without it
  bool truncated = false;    // the tags stopped early (a length past the end, no End)
};

// Reads the movie; nothing (with a short reason in English) when it is not a movie this
// player takes: another signature, a version outside 1..10, a body that does not inflate, a
// header cut short.
std::optional<SwfFileImage> ReadSwfFile(std::span<const uint8_t> file, std::string* why = nullptr);
