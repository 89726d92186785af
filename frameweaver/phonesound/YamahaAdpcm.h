#pragma once
// Yamaha 4-bit ADPCM as SMAF carries it.

#include <cstdint>
#include <span>
#include <vector>

class YamahaAdpcmEncoder {
 public:
  // Encodes one 16-bit sample into a 4-bit code (bit 3 the sign).
  int Encode(int sample);

 private:
  int predictor_ = 0;
  int step_ = 127;
};

// Encodes from the starting state (predictor 0, step 127) and packs the codes two to a byte,
// the first of each pair in the low nibble; a last odd sample is not written.
std::vector<uint8_t> EncodeYamahaAdpcm(std::span<const int16_t> samples);
