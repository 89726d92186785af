#pragma once
// The 3GP / 3G2 muxer: one MPEG-4 video track from coded samples held in memory.
//   3GP: ftyp (mmp4), moov (mvhd, drm, trak with edts, udta with titl), free, free, mdat
//   3G2: ftyp (3g2a), mdat, moov (mvhd, trak)
// Every sample is a chunk of its own; times are in 1/90000 s.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

constexpr uint32_t PHONE_VIDEO_TIMESCALE = 90000;
// Lengths inside the ES descriptor are single bytes.
constexpr size_t MAX_DECODER_INFO = 232;

struct PhoneVideoTrack {
  std::span<const uint32_t> sampleSizes;  // sample 1 ... N, in decoding order
  std::span<const uint32_t> syncSamples;  // 1-based numbers of the key frames, ascending
  std::span<const uint8_t> data;          // the N samples back to back
  int frameRate = 15;
  int width = 0;
  int height = 0;
  uint32_t bitRate = 0;
  std::string codecName;                  // at most 31 bytes are kept
  std::span<const uint8_t> decoderInfo;   // VOS, VO and VOL headers, at most 232 bytes
  // The pictures are a portrait stage turned a quarter counter-clockwise: the track's
  // matrix turns them a quarter clockwise for display.
  bool portrait = false;
};

// The whole file image. container is 1 for 3GP and 2 for 3G2; creationTime is in seconds
// since 1904 as the boxes keep it. Empty when the track cannot be written (decoder info
// too long, no frame rate).
std::vector<uint8_t> BuildPhoneVideoFile(const PhoneVideoTrack& track, int container,
                                         const std::string& title, uint32_t creationTime);

// The creation time the muxer stamps: now, in seconds since 1904-01-01 00:00 UTC.
uint32_t PhoneVideoCreationTime();

// Writes the file (replacing an older one whole) and returns its length; 0 when it could
// not be written, after "ファイル書き込み失敗[path]" has been shown.
uint32_t WritePhoneVideoFile(const PhoneVideoTrack& track, const std::string& path, int container,
                             const std::string& title);
