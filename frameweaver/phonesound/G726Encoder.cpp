#include "frameweaver/phonesound/G726Encoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <tuple>

namespace {

// QUAN: decision levels of the 32 kbit/s quantizer on DLN (log2 domain, 7 fraction bits);
// |I| is the number of levels at or below DLN.
constexpr int QUANTIZER_LEVELS[7] = {-124, 80, 178, 246, 300, 349, 400};

// The range of the 14-bit linear signal.
constexpr int SR_MIN = -8192;
constexpr int SR_MAX = 8191;

// Difference signal (SUBTA) and adaptive quantizer (LOG, SUBTB, QUAN): the code I for the
// sample sl at the prediction.
int Quantize(int sl, const G726Prediction& prediction) {
  int d = static_cast<int16_t>(sl - prediction.se);
  bool ds = d < 0;
  int dqm = std::abs(d) & 32767;
  int exponent = dqm == 0 ? 0 : std::bit_width(static_cast<unsigned>(dqm)) - 1;
  int dl = (exponent << 7) + (((dqm << 7) >> exponent) & 127);
  int dln = dl - (prediction.y >> 2);
  int level = 0;
  while (level < 7 && dln >= QUANTIZER_LEVELS[level]) ++level;
  // The all-zero code word is never sent: a positive zero level goes out as 1111.
  return ds ? 15 - level : (level == 0 ? 15 : level);
}

// How far the reconstruction SE + DQ of code lies outside the 14-bit range (0 inside).
int Overshoot(int code, const G726Prediction& prediction) {
  int sr = prediction.se + G726Decoder::QuantizedDifference(code, prediction.y);
  return std::max({0, sr - SR_MAX, SR_MIN - sr});
}

}  // namespace

int G726Encoder::Encode(int sl) {
  const G726Prediction standard = standard_.Predict();
  const G726Prediction roundedDown = roundedDown_.Predict();
  auto overshoot = [&](int code) {
    return std::max(Overshoot(code, standard), Overshoot(code, roundedDown));
  };
  // The least overshoot that any code can keep to on the following sample, after code.
  auto overshootAfter = [&](int code) {
    G726Decoder nextStandard = standard_;
    G726Decoder nextRoundedDown = roundedDown_;
    nextStandard.Decode(code, standard);
    nextRoundedDown.Decode(code, roundedDown);
    const G726Prediction s = nextStandard.Predict();
    const G726Prediction r = nextRoundedDown.Predict();
    int least = std::numeric_limits<int>::max();
    for (int next = 1; next <= 15; ++next) least = std::min(least, std::max(Overshoot(next, s), Overshoot(next, r)));
    return least;
  };

  int code = Quantize(sl, standard);
  if (overshoot(code) > 0 || overshootAfter(code) > 0) {
    // The code nearest to the sample among those that stay inside now and leave a way to
    // stay inside on the next sample (or, should there be none, the one that overshoots
    // least). 0000 is never sent; 1111 stands for a zero difference.
    std::tuple<int, int, int> best;
    code = 0;
    for (int candidate = 1; candidate <= 15; ++candidate) {
      int error = std::abs(standard.se + G726Decoder::QuantizedDifference(candidate, standard.y) - sl);
      std::tuple<int, int, int> rank = {overshoot(candidate), overshootAfter(candidate), error};
      if (code == 0 || rank < best) {
        code = candidate;
        best = rank;
      }
    }
  }

  reconstructed_ = standard_.Decode(code, standard);
  roundedDown_.Decode(code, roundedDown);
  return code;
}

std::vector<uint8_t> EncodeG721(std::span<const int16_t> samples) {
  G726Encoder encoder;
  std::vector<uint8_t> bytes(samples.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    int first = encoder.Encode(samples[2 * i] >> 2);
    int second = encoder.Encode(samples[2 * i + 1] >> 2);
    bytes[i] = static_cast<uint8_t>(first | (second << 4));
  }
  return bytes;
}
