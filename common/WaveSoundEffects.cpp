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

// One channel's samples where they lie in interleaved 16-bit frames.
template <typename Byte>
struct StridedSamples {
  Byte* first;
  size_t stride;  // bytes
  size_t count;
  int16_t operator[](size_t i) const { return ReadS16(first + i * stride); }
  void Set(size_t i, int16_t value) const { WriteS16(first + i * stride, value); }
};
using SourceChannel = StridedSamples<const uint8_t>;
using TargetChannel = StridedSamples<uint8_t>;

// The level of an echo tap of sample x before the division by the tap's number, truncated
// as a whole number.
int64_t TapLevel(double gain, int16_t x) {
  const double level = std::clamp(gain * x * 0.5, -1e15, 1e15);
  return std::isnan(level) ? int64_t{0} : static_cast<int64_t>(level);
}

// out[offset + i] += divide(level of x[i]) for the sources whose tap lands inside out.
template <typename Divide>
void AddTap(const SourceChannel& x, double gain, size_t offset, const TargetChannel& out, Divide divide) {
  const size_t count = std::min(x.count, out.count - std::min(out.count, offset));
  for (size_t i = 0; i < count; ++i) {
    out.Set(offset + i, Saturate16(out[offset + i] + divide(TapLevel(gain, x[i]))));
  }
}

// out[i + j * delay] += level of x[i] / j for every tap j whose place lies inside out (the
// tail is one delay long). Saturation makes the order count: each sample takes its taps in
// the order of their sources, so the farthest tap comes first, unless all taps fall on their
// own source. The usual tap numbers divide by a constant, which compiles to a multiplication.
void AddEchoTaps(const SourceChannel& x, double gain, size_t delay, int taps, const TargetChannel& out) {
  if (out.count == 0 || taps < 1) return;
  const int64_t reach = delay == 0 ? taps : std::min<int64_t>(taps, static_cast<int64_t>((out.count - 1) / delay));
  for (int64_t k = 1; k <= reach; ++k) {
    const int64_t j = delay == 0 ? k : reach + 1 - k;
    const size_t offset = delay * static_cast<size_t>(j);
    switch (j) {
      case 1: AddTap(x, gain, offset, out, [](int64_t v) { return v; }); break;
      case 2: AddTap(x, gain, offset, out, [](int64_t v) { return v / 2; }); break;
      case 3: AddTap(x, gain, offset, out, [](int64_t v) { return v / 3; }); break;
      case 4: AddTap(x, gain, offset, out, [](int64_t v) { return v / 4; }); break;
      default: AddTap(x, gain, offset, out, [j](int64_t v) { return v / j; }); break;
    }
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
  // Each sample depends on itself alone, so the samples are changed where they lie.
  for (size_t i = 0; i < count; ++i) WriteS16(&samples_[2 * i], Saturate16(ReadS16(&samples_[2 * i]) * scale * level));
  Install(format_, std::move(samples_));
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
  for (size_t i = 0; i + 1 < samples_.size(); i += 2) WriteS16(&samples_[i], Saturate16(factor * ReadS16(&samples_[i])));
  Install(format_, std::move(samples_));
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

  // Written straight into the new frames: the delayed tail starts silent.
  const size_t stride = 2 * static_cast<size_t>(channels);
  std::vector<uint8_t> out(total * stride);
  for (int c = 0; c < channels; ++c) {
    const SourceChannel x{samples_.data() + 2 * static_cast<size_t>(c), stride, frames};
    const TargetChannel target{out.data() + 2 * static_cast<size_t>(c), stride, total};
    for (size_t k = 0; k < frames; ++k) target.Set(k, Saturate16(0.5 * x[k]));
    AddEchoTaps(x, gain, d, taps, target);
  }
  Install(format_, std::move(out));
}
