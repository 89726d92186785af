#pragma once
// ITU-T G.726 ADPCM at 32 kbit/s (the former G.721) as the MFi writer needs it: the encoder
// side only, uniform PCM input, 4-bit codes. Written from the computational details of the
// Recommendation (its block names appear in the comments); every value is the fixed-point
// quantity the Recommendation names, kept in a plain int.

#include <cstdint>
#include <span>
#include <vector>

class G726Encoder {
 public:
  // The Recommendation's reset state.
  G726Encoder() = default;

  // Encodes one 14-bit linear sample (-8192..8191) into the 4-bit code I (1..15). Where the
  // quantizer's code would take the reconstructed signal outside -8192..8191, the code that
  // keeps it inside and comes nearest to the sample is sent instead.
  int Encode(int sl);

  // The reconstructed signal SR of the sample just encoded (16-bit two's complement, the
  // sample's scale), which is what a decoder following the Recommendation outputs.
  int Reconstructed() const { return reconstructed_; }

 private:
  // Scale factors: YU (unlocked, 13 bits) and YL (locked, 19 bits).
  int yu_ = 544;
  int yl_ = 34816;
  // Adaptation speed control: DMS, DML and AP.
  int dms_ = 0;
  int dml_ = 0;
  int ap_ = 0;
  // Predictor coefficients A1, A2 and B1..B6 (16-bit two's complement, 14 fraction bits).
  int a_[2] = {0, 0};
  int b_[6] = {0, 0, 0, 0, 0, 0};
  // Past quantized differences DQ1..DQ6 and reconstructed signals SR1, SR2 in the
  // Recommendation's 11-bit floating format (sign, 4-bit exponent, 6-bit mantissa).
  int dq_[6] = {32, 32, 32, 32, 32, 32};
  int sr_[2] = {32, 32};
  // Signs of the past partial reconstructed signals PK1, PK2, and the tone flag TD.
  int pk_[2] = {0, 0};
  int td_ = 0;

  int reconstructed_ = 0;
};

// Encodes 16-bit samples (each given to the coder as sample >> 2) from the reset state and
// packs the codes two to a byte, the first of each pair in the low nibble. A last odd sample
// is not written, so the result holds samples.size() / 2 bytes.
std::vector<uint8_t> EncodeG721(std::span<const int16_t> samples);
