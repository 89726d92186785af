/*
 * Builds one contiguous buffer of silence, the chosen frames and silence again, with the format
 * copied from the sound.
 */
#include "tonesmith/PlayBuffer.h"

#include <algorithm>
#include <cstring>

#include "common/Memory.h"

std::optional<PlayBuffer> MakePlayBuffer(const CWaveSound& sound, uint32_t startFrame,
                                         uint32_t endFrame) {
  const WaveFormat& wave = sound.Format();
  PlayBuffer play;
  play.format.format_tag = wave.format_tag;
  play.format.channels = wave.channels;
  play.format.sample_rate = wave.sample_rate;
  play.format.byte_rate = wave.byte_rate;
  play.format.block_align = wave.block_align;
  play.format.bits_per_sample = wave.bits_per_sample;
  play.format.extra_size = 0;

  // At least 1, so formats below 8 bits do not divide by zero in the next lines.
  const uint32_t bytesPerSample = std::max(1, wave.bits_per_sample / 8);
  const size_t lead = size_t{wave.channels} * 32768 / bytesPerSample;
  const size_t tail = size_t{wave.channels} * 65536 / bytesPerSample;
  const uint32_t frames = sound.Frames();
  if (endFrame == 0 || endFrame > frames) endFrame = frames;
  // Comes after the end is settled, so the difference cannot wrap: start 500 with end 200 becomes
  // an empty range, and only silence is left.
  startFrame = std::min(startFrame, endFrame);
  const size_t soundBytes = size_t{endFrame - startFrame} * wave.block_align;

  auto buffer = AllocateZeroed(lead + soundBytes + tail);
  if (!buffer) return std::nullopt;
  play.samples = std::move(*buffer);
  // 8-bit samples are unsigned: their silence is 128, not 0.
  if (wave.bits_per_sample == 8) std::fill(play.samples.begin(), play.samples.end(), 0x80);
  if (soundBytes > 0) {
    std::memcpy(play.samples.data() + lead,
                sound.Samples().data() + size_t{startFrame} * wave.block_align, soundBytes);
  }
  // Counts the silences too: 1000 frames of 16-bit mono give (16384 + 2000 + 32768) / 2 = 25576.
  play.totalFrames =
      wave.block_align == 0 ? 0 : static_cast<uint32_t>(play.samples.size() / wave.block_align);
  return play;
}
