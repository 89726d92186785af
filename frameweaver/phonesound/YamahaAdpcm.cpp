/*
 * Turns 16-bit samples into 4-bit codes, each of which updates the predictor and step used for the
 * next sample, so a sound must pass through one encoder in order.
 */
#include "frameweaver/phonesound/YamahaAdpcm.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Change of the predictor in eighths of the step, and step scale in 256ths, by code.
constexpr int DIFF[16] = {1, 3, 5, 7, 9, 11, 13, 15, -1, -3, -5, -7, -9, -11, -13, -15};
constexpr int SCALE[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                           230, 230, 230, 230, 307, 409, 512, 614};

}  // namespace

int YamahaAdpcmEncoder::Encode(int sample) {
  // From the starting state, sample 100 gives d = 800 / 127 = 6 and code 3; the predictor becomes
  // 7 * 127 / 8 = 111, and the step falls to 114 but is clamped to 127.
  int d = ((sample - predictor_) * 8) / step_;
  int code = std::min(std::abs(d) / 2, 7) + (d < 0 ? 8 : 0);
  predictor_ = std::clamp(predictor_ + DIFF[code] * step_ / 8, -32768, 32767);
  step_ = std::clamp((step_ * SCALE[code]) >> 8, 127, 24576);
  return code;
}

std::vector<uint8_t> EncodeYamahaAdpcm(std::span<const int16_t> samples) {
  YamahaAdpcmEncoder encoder;
  std::vector<uint8_t> bytes(samples.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    int first = encoder.Encode(samples[2 * i]);
    int second = encoder.Encode(samples[2 * i + 1]);
    bytes[i] = static_cast<uint8_t>(first | (second << 4));
  }
  return bytes;
}
