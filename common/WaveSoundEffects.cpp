// Tonesmith's effects. Each works on 16-bit sounds of one or two channels (channel by
// channel) and leaves any other sound as it was. Every computed sample is saturated.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/GeneralError.h"
#include "common/WaveSound.h"
#include "common/WaveSoundSamples.h"

using wave_samples::Channel16;
using wave_samples::Interleave16;
using wave_samples::ReadS16;
using wave_samples::Saturate16;
using wave_samples::WriteS16;

namespace {

using ChannelSamples = std::vector<int16_t>;

// Whether count samples per channel still fit a WAV file; shows the no-memory message if not.
bool FitsSampleLength(double count, int channels) {
  if (count * 2.0 * channels <= static_cast<double>(CWaveSound::MAX_SAMPLE_LENGTH)) return true;
  ShowGeneralError(GENE_NO_MEMORY);
  return false;
}

ChannelSamples PitchResampleChannel(const ChannelSamples& s, double ratio) {
  const size_t count = s.size();
  const auto n = static_cast<size_t>(std::trunc(static_cast<double>(count) / ratio));
  ChannelSamples out(n);
  for (size_t i = 0; i < n; ++i) {
    const double position = ratio * static_cast<double>(i);
    auto k = static_cast<size_t>(position);
    if (k >= count) k = count - 1;  // rounding at the very end
    const int32_t here = s[k];
    const int32_t next = k + 1 < count ? s[k + 1] : here;
    const double fraction = position - static_cast<double>(k);
    out[i] = static_cast<int16_t>(here + static_cast<int32_t>(std::trunc((next - here) * fraction)));
  }
  return out;
}

// Positions where a period starts: rising zero crossings more than spacing samples after the
// previous one (position 0 counts as the previous one before the first).
std::vector<size_t> PeriodMarkers(const ChannelSamples& s, size_t spacing) {
  std::vector<size_t> markers;
  size_t previous = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0 && i - previous > spacing) {
      markers.push_back(i);
      previous = i;
    }
  }
  return markers;
}

// Plays some periods twice, spread along the sound on a straight schedule.
ChannelSamples LengthenPass(const ChannelSamples& s, double ratio, size_t spacing) {
  const size_t n = s.size();
  const auto markers = PeriodMarkers(s, spacing);
  const auto toAdd =
      static_cast<int64_t>(std::trunc(static_cast<double>(n) / ratio)) - static_cast<int64_t>(n);
  ChannelSamples out;
  out.reserve(n + static_cast<size_t>(std::max<int64_t>(toAdd, 0)));
  int64_t added = 0;
  size_t next = 0;
  for (size_t i = 0; i < n; ++i) {
    if (next < markers.size() && markers[next] == i) {
      // The last period stops before the final sample.
      const size_t end = next + 1 < markers.size() ? markers[next + 1] : n - 1;
      ++next;
      const auto due = static_cast<int64_t>(
          std::trunc(static_cast<double>(toAdd) / static_cast<double>(n) * static_cast<double>(i)));
      if (due > added) {
        out.insert(out.end(), s.begin() + static_cast<std::ptrdiff_t>(i),
                   s.begin() + static_cast<std::ptrdiff_t>(end));
        added += static_cast<int64_t>(end - i);
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// Drops whole periods on a straight schedule, never two in a row.
ChannelSamples ShortenPass(const ChannelSamples& s, double ratio, size_t spacing) {
  const size_t n = s.size();
  const auto markers = PeriodMarkers(s, spacing);
  const auto toRemove =
      static_cast<int64_t>(n) - static_cast<int64_t>(std::trunc(static_cast<double>(n) / ratio));
  ChannelSamples out;
  out.reserve(n);
  bool removing = false;
  int64_t removed = 0;
  size_t next = 0;
  for (size_t i = 0; i < n; ++i) {
    if (next < markers.size() && markers[next] == i) {
      ++next;
      const auto due = static_cast<int64_t>(std::trunc(
          static_cast<double>(toRemove) / static_cast<double>(n) * static_cast<double>(i)));
      if (removing) {
        removing = false;
        out.push_back(s[i]);
      } else if (removed >= due) {
        out.push_back(s[i]);
      } else {
        removing = true;
        ++removed;
      }
    } else if (removing) {
      ++removed;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Passes until the target is met or a pass makes no progress. Lengths are compared in bytes.
ChannelSamples StretchChannel(ChannelSamples s, double ratio, size_t spacing) {
  const double current = 2.0 * static_cast<double>(s.size());
  const double target = std::trunc(current / ratio);
  if (!(target >= 1.0)) return s;
  const bool lengthen = ratio < 1.0;
  if (lengthen ? current / target > 1.0 : current / target < 1.0) return s;
  for (;;) {
    const double bytes = 2.0 * static_cast<double>(s.size());
    ChannelSamples out = lengthen ? LengthenPass(s, bytes / target, spacing)
                           : ShortenPass(s, bytes / target, spacing);
    const bool unchanged = out.size() == s.size();
    s = std::move(out);
    const double reached = 2.0 * static_cast<double>(s.size());
    if (unchanged || (lengthen ? reached >= target : reached <= target)) return s;
  }
}

}  // namespace

void CWaveSound::Normalize(double level) {
  if (!Is16Bit(2) || samples_.size() < 2) return;
  const size_t count = samples_.size() / 2;
  int32_t peak = 0;
  for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(int32_t{ReadS16(&samples_[2 * i])}));
  if (peak == 0) return;
  const double scale = 32768.0 / peak;
  std::vector<uint8_t> out = samples_;
  for (size_t i = 0; i < count; ++i) {
    WriteS16(&out[2 * i], Saturate16(ReadS16(&samples_[2 * i]) * scale * level));
  }
  Install(format_, std::move(out));
}

void CWaveSound::Reverse() {
  if (!Is16Bit(2)) return;
  const size_t block = format_.block_align;
  const size_t frames = samples_.size() / block;
  std::vector<uint8_t> out(frames * block);
  for (size_t i = 0; i < frames; ++i) {
    std::copy_n(&samples_[(frames - 1 - i) * block], block, &out[i * block]);
  }
  Install(format_, std::move(out));
}

void CWaveSound::PitchResample(double ratio) {
  if (!Is16Bit(2) || !(ratio > 0.0) || !std::isfinite(ratio)) return;
  const int channels = format_.channels;
  if (!FitsSampleLength(Frames() / ratio, channels)) return;
  std::vector<ChannelSamples> parts;
  for (int c = 0; c < channels; ++c) {
    parts.push_back(PitchResampleChannel(Channel16(samples_, channels, c), ratio));
  }
  Install(format_, Interleave16(parts));
}

void CWaveSound::ShiftSemitones(int semitones, int spacingFactor) {
  const double ratio = std::pow(2.0, semitones / 12.0);
  PitchResample(ratio);
  TimeStretch(1.0 / ratio, spacingFactor);
}

void CWaveSound::TimeStretch(double ratio, int spacingFactor) {
  if (ratio == 1.0 || !Is16Bit(2) || !(ratio > 0.0) || !std::isfinite(ratio)) return;
  const int channels = format_.channels;
  if (!FitsSampleLength(Frames() / ratio, channels)) return;
  const size_t spacing =
      static_cast<size_t>(std::max(spacingFactor, 0)) * (format_.sample_rate / 441);
  std::vector<ChannelSamples> parts;
  for (int c = 0; c < channels; ++c) {
    parts.push_back(StretchChannel(Channel16(samples_, channels, c), ratio, spacing));
  }
  Install(format_, Interleave16(parts));
}

void CWaveSound::Gain(double factor) {
  if (!Is16Bit(2)) return;
  std::vector<uint8_t> out = samples_;
  for (size_t i = 0; i + 1 < out.size(); i += 2) {
    WriteS16(&out[i], Saturate16(factor * ReadS16(&samples_[i])));
  }
  Install(format_, std::move(out));
}

void CWaveSound::Echo(double delaySeconds, double gain, int taps) {
  if (!Is16Bit(2)) return;
  const int channels = format_.channels;
  const uint32_t framesPerSecond = format_.byte_rate / channels / (format_.bits_per_sample / 8);
  const double delay = std::trunc(framesPerSecond * delaySeconds);
  const size_t frames = Frames();
  if (!(delay >= 0.0) || !FitsSampleLength(static_cast<double>(frames) + delay, channels)) return;
  const auto d = static_cast<size_t>(delay);
  const size_t total = frames + d;

  std::vector<ChannelSamples> parts;
  for (int c = 0; c < channels; ++c) {
    const ChannelSamples x = Channel16(samples_, channels, c);
    ChannelSamples out(total, 0);
    for (size_t k = 0; k < frames; ++k) out[k] = Saturate16(0.5 * x[k]);
    for (size_t i = 0; i < frames; ++i) {
      // The tap's level before the division by its number, truncated as a whole number.
      const double level = std::clamp(std::trunc(gain * x[i] * 0.5), -1e15, 1e15);
      const auto tapLevel = std::isnan(level) ? int64_t{0} : static_cast<int64_t>(level);
      for (int j = 1; j <= taps; ++j) {
        const size_t position = i + static_cast<size_t>(j) * d;
        if (position >= total) break;  // the tail is one delay long
        out[position] = Saturate16(out[position] + tapLevel / j);
      }
    }
    parts.push_back(std::move(out));
  }
  Install(format_, Interleave16(parts));
}
