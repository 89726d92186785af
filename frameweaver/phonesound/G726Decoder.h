#pragma once
// The decoder half of ITU-T G.726 at 32 kbit/s (the former G.721), which the encoder runs to
// follow what a decoder reconstructs: inverse quantizer, adaptive predictor, scale factor
// and its speed control. Written from the computational details of the Recommendation (its
// block names appear in the comments); every value is the fixed-point quantity the
// Recommendation names, kept in a plain int.

// How the MIX block forms the scale factor Y from the unlocked and the locked factor.
// Decoders in use differ here by one step of Y now and then, and the difference grows
// through the adaptation to a few hundred steps of the signal.
enum class ScaleMixRounding {
  TowardZero,  // the Recommendation: the product's magnitude is truncated, then signed
  Down,        // the whole mix rounded down, the locked factor's fraction included (ffmpeg)
};

// What the decoder predicts for the next sample.
struct G726Prediction {
  int se = 0;   // signal estimate SE
  int sez = 0;  // its zero (sixth-order) part SEZ
  int y = 0;    // quantizer scale factor Y
};

class G726Decoder {
 public:
  // The Recommendation's reset state.
  explicit G726Decoder(ScaleMixRounding rounding = ScaleMixRounding::TowardZero)
      : rounding_(rounding) {}

  // SE, SEZ and Y for the next sample, from the state.
  G726Prediction Predict() const;

  // The signed quantized difference DQ that the 4-bit code I (0..15) stands for at scale y.
  static int QuantizedDifference(int code, int y);

  // Takes the code I of the next sample, with the prediction Predict gave for it, into the
  // state; returns the reconstructed signal SR (the 14-bit signal's scale; outside
  // -8192..8191 when the code overshoots).
  int Decode(int code, const G726Prediction& prediction);

 private:
  ScaleMixRounding rounding_;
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
};
