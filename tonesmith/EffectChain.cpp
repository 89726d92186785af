#include "tonesmith/EffectChain.h"

#include <algorithm>
#include <cmath>

#include "tonesmith/ButterworthFilter.h"

std::optional<CWaveSound> ApplyEffects(const CWaveSound& source, const EffectSettings& settings,
                                       const std::atomic<bool>* cancel) {
  if (!source.HasSamples()) return std::nullopt;
  auto cancelled = [cancel] { return cancel != nullptr && cancel->load(); };

  // 1. The range; a start before the source or an end past it is taken as the source's own.
  const auto start = static_cast<uint32_t>(std::max(settings.range_start, 0));
  const auto end = static_cast<uint32_t>(std::max(settings.range_end, 0));
  CWaveSound work = CWaveSound::CopyRange(source, start, end);
  const uint32_t rangeBytes = work.SampleLength();

  // 2. Reverse.
  if (settings.reverse == 1) work.Reverse();

  // 3. Pitch: 2^(cents / 1200), so 0 cents leaves the samples as they are.
  work.PitchResample(std::pow(2.0, settings.pitch / 1200.0));
  if (cancelled()) return std::nullopt;

  // 4. Length: aims at the range's own duration times the percentage, whatever the pitch did.
  if (rangeBytes > 0 && work.SampleLength() > 0) {
    const double stretch = (static_cast<double>(work.SampleLength()) / rangeBytes) /
                           (settings.length * 0.01);
    work.TimeStretch(stretch, LENGTH_SPACING);
  }
  if (cancelled()) return std::nullopt;

  // 5. Repeat, each repetition changed from the previous one by the pattern.
  CWaveSound result = work;
  int semitones = 0;
  double gain = 1.0;
  for (int32_t k = 1; k < settings.repeat_count; ++k) {
    if (cancelled()) return std::nullopt;
    switch (settings.repeat_pattern) {
      case REPEAT_RISING: ++semitones; break;
      case REPEAT_GROWING: gain *= 1.1; break;
      case REPEAT_FADING: gain *= 0.9; break;
      case REPEAT_FALLING: --semitones; break;
      default: break;
    }
    CWaveSound repetition = work;
    repetition.Gain(gain);
    if (semitones != 0) repetition.ShiftSemitones(semitones, SEMITONE_SPACING);
    result.Append(repetition);
  }

  // 6. Equaliser.
  const WaveFormat& format = result.Format();
  FilterSamples(settings.filter_kind, static_cast<float>(settings.filter_first),
                static_cast<float>(settings.filter_second), result.MutableSamples().data(),
                result.SampleLength(), format.channels, format.sample_rate, format.bits_per_sample);

  if (cancelled()) return std::nullopt;

  // 7. Reverb.
  if (settings.reverb_delay != 0.0) {
    result.Echo(settings.reverb_delay, settings.reverb_gain, settings.reverb_taps);
  }

  // 8. The result is brought to its level.
  result.Normalize(RESULT_LEVEL);
  return result;
}
