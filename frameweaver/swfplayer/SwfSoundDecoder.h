#pragma once
// The movie's event sounds as PCM for the sound device: MP3 (SoundFormat 2) decoded with
// libavcodec. Device sounds (phone formats, SoundFormat 15) and other formats give nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "frameweaver/swfplayer/SwfCharacters.h"

// Decoding stops after this many seconds of sound.
constexpr int32_t MAX_SOUND_SECONDS = 600;

struct PcmSound {
  int32_t sampleRate = 0;
  int32_t channels = 0;
  std::vector<int16_t> samples;  // interleaved

  int64_t FrameCount() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

std::shared_ptr<const PcmSound> DecodeSwfSound(const SwfSound& sound);
