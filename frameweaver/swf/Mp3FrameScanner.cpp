#include "frameweaver/swf/Mp3FrameScanner.h"

namespace {

constexpr size_t SYNC_SEARCH_LIMIT = 4096;

enum MpegVersion { MPEG_25 = 0, MPEG_RESERVED = 1, MPEG_2 = 2, MPEG_1 = 3 };

// Layer III bitrates (kbit/s) by bitrate index; index 0 (free) and 15 (bad) are not used.
constexpr int BITRATES_V1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int BITRATES_V2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int SAMPLE_RATES[4][3] = {
    {11025, 12000, 8000},   // MPEG-2.5
    {0, 0, 0},              // reserved
    {22050, 24000, 16000},  // MPEG-2
    {44100, 48000, 32000},  // MPEG-1
};

size_t SyncSafe(std::span<const uint8_t> four) {
  return size_t{four[0]} << 21 | size_t{four[1]} << 14 | size_t{four[2]} << 7 | four[3];
}

// Where the audio begins after any ID3v2 tags (a tag with album art easily passes the sync
// search's reach).
size_t SkipId3Tags(std::span<const uint8_t> file) {
  size_t at = 0;
  while (file.size() - at >= 10 && file[at] == 'I' && file[at + 1] == 'D' && file[at + 2] == '3') {
    auto size = file.subspan(at + 6, 4);
    if ((size[0] | size[1] | size[2] | size[3]) & 0x80) break;  // not a tag after all
    size_t length = 10 + SyncSafe(size) + ((file[at + 5] & 0x10) ? 10 : 0);  // footer flag
    if (length > file.size() - at) return file.size();
    at += length;
  }
  return at;
}

bool IsSync(uint8_t first, uint8_t second) { return first == 0xFF && second >= 0xE0; }

}  // namespace

Mp3FrameRun ScanMp3Frames(std::span<const uint8_t> file) {
  Mp3FrameRun run;
  bool first = true;
  size_t at = SkipId3Tags(file);
  for (;;) {
    // Step 1: two bytes, then the search for a sync.
    if (file.size() - at < 2) break;
    uint8_t b0 = file[at], b1 = file[at + 1];
    at += 2;
    if (!IsSync(b0, b1)) {
      bool found = false;
      for (size_t searched = 0; searched < SYNC_SEARCH_LIMIT && at < file.size(); ++searched) {
        b0 = b1;
        b1 = file[at++];
        if (IsSync(b0, b1)) {
          found = true;
          break;
        }
      }
      if (!found) break;
    }
    // Steps 2 and 3: the rest of the header, and whether it can be one.
    if (file.size() - at < 2) break;
    uint8_t b2 = file[at], b3 = file[at + 1];
    at += 2;
    int version = (b1 >> 3) & 3;
    int layer = (b1 >> 1) & 3;
    int bitrateIndex = b2 >> 4;
    int samplingIndex = (b2 >> 2) & 3;
    int padding = (b2 >> 1) & 1;
    int channelMode = b3 >> 6;
    int emphasis = b3 & 3;
    bool plausible = layer <= 2 && bitrateIndex >= 1 && bitrateIndex <= 14 && samplingIndex <= 2 && emphasis != 2;
    if (!plausible) {
      at -= 3;  // back to the header's second byte
      continue;
    }
    // Step 5: only Layer III frames of a known version are taken.
    if (version == MPEG_RESERVED || layer != 1) break;
    // Step 4: the frame's length; MPEG-2 and 2.5 frames hold half the samples.
    bool mpeg1 = version == MPEG_1;
    int bitrate = (mpeg1 ? BITRATES_V1 : BITRATES_V2)[bitrateIndex] * 1000;
    int sampleRate = SAMPLE_RATES[version][samplingIndex];
    size_t length = static_cast<size_t>((mpeg1 ? 144 : 72) * bitrate / sampleRate + padding);
    size_t start = at - 4;
    if (length > file.size() - start) break;
    run.frames.push_back(file.subspan(start, length));
    run.sampleCount += mpeg1 ? 1152 : 576;
    run.stereo = channelMode != 3;
    if (first) {
      run.rateCode = version == MPEG_1 ? 3 : version == MPEG_2 ? 2 : 1;
      first = false;
    }
    at = start + length;
  }
  return run;
}
