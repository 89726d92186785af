// Combining sounds: Frameweaver lays scene sounds onto its soundtrack, Tonesmith joins the
// repetitions of its effect chain.

#include <algorithm>
#include <new>

#include "common/GeneralError.h"
#include "common/WaveChunkRules.h"
#include "common/WaveSound.h"
#include "common/WaveSoundSamples.h"

bool CWaveSound::OverlayFile(const std::string& path, int32_t offsetMs) {
  CWaveSound scene(WaveProgram::Frameweaver);
  if (!scene.Load(path)) return false;
  // Samples of another format (compressed, floating point) would be laid on as noise.
  if (scene.format_.format_tag != WAVE_FORMAT_PCM) {
    ErrorMsg(3);
    return false;
  }

  if (format_.channels == 2 && scene.format_.channels == 1) {
    scene.ToStereo();
  } else if (format_.channels == 1 && scene.format_.channels == 2) {
    scene.ToMono();
  }
  const uint16_t bits = format_.bits_per_sample;
  const uint16_t sceneBits = scene.format_.bits_per_sample;
  if (bits == 16 && sceneBits == 8) {
    scene.Convert8To16();
  } else if (bits == 16 && sceneBits == 24) {
    scene.Convert24To16();
  } else if (bits == 8 && sceneBits == 16) {
    scene.Convert16To8();
  } else if (bits == 8 && sceneBits == 24) {
    scene.Convert24To16();
    scene.Convert16To8();
  }
  if (scene.format_.channels != format_.channels ||
      scene.format_.bits_per_sample != format_.bits_per_sample ||
      scene.format_.block_align != format_.block_align) {
    ErrorMsg(3);
    return false;
  }
  if (scene.format_.sample_rate != format_.sample_rate) scene.Resample(format_.sample_rate);
  // A scene whose rate could not be matched (a rate outside the convertible ones) would play
  // wrongly.
  if (scene.format_.sample_rate != format_.sample_rate) {
    ErrorMsg(3);
    return false;
  }

  const int64_t frame = static_cast<int64_t>(format_.sample_rate) * offsetMs / 1000;
  const int64_t offset = frame * format_.bits_per_sample / 8 * format_.channels;
  // A sound placed before the start would be written in front of the track.
  if (offset < 0) return false;
  const int64_t length = SampleLength();
  int64_t count = scene.SampleLength();
  if (offset + count >= length) count = length - offset;
  if (count <= 0) return false;
  std::copy_n(scene.samples_.begin(), count, samples_.begin() + offset);
  return true;
}

void CWaveSound::Append(const CWaveSound& other) {
  if (!Is16BitMono() || !other.Is16BitMono() ||
      format_.sample_rate != other.format_.sample_rate) {
    return;
  }
  if (&other == this) {  // a range inserted into its own vector would be read while it grows
    const CWaveSound copy = other;
    Append(copy);
    return;
  }
  const uint64_t size = static_cast<uint64_t>(samples_.size()) + other.samples_.size();
  if (size > MAX_SAMPLE_LENGTH) {
    ShowGeneralError(GENE_NO_MEMORY);
    return;
  }
  // Grown in place: the samples already here are neither zeroed nor copied once more.
  try {
    samples_.reserve(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    ShowGeneralError(GENE_NO_MEMORY);
    return;
  }
  samples_.insert(samples_.end(), other.samples_.begin(), other.samples_.end());
  Install(format_, std::move(samples_));
}
