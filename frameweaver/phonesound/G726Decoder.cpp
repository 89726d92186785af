#include "frameweaver/phonesound/G726Decoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace {

// RECONST: DQLN for |I| = 0..7; -2048 stands for minus infinity.
constexpr int DQLN_OF_MAGNITUDE[8] = {-2048, 4, 135, 213, 273, 323, 373, 425};
// FUNCTW: W(|I|), 4 fraction bits.
constexpr int W_OF_MAGNITUDE[8] = {-12, 18, 41, 64, 112, 198, 355, 1122};
// FUNCTF: F(|I|).
constexpr int F_OF_MAGNITUDE[8] = {0, 0, 0, 1, 1, 1, 3, 7};

// The Recommendation's 16-bit registers wrap.
int Wrap16(int value) { return static_cast<int16_t>(value); }

// Number of significant bits: 0 for 0, else floor(log2) + 1.
int BitLength(int magnitude) { return magnitude == 0 ? 0 : std::bit_width(static_cast<unsigned>(magnitude)); }

// FLOATA / FLOATB: sign and 15-bit magnitude into the 11-bit floating format.
int ToFloat(bool negative, int magnitude) {
  int exponent = BitLength(magnitude);
  int mantissa = magnitude == 0 ? 1 << 5 : (magnitude << 6) >> exponent;
  return (negative ? 1 << 10 : 0) + (exponent << 6) + mantissa;
}

bool FloatIsNegative(int value) { return (value >> 10) & 1; }

// FMULT: a predictor coefficient times a value in floating format, the product at twice
// the sample's scale.
int Fmult(int coefficient, int value) {
  bool coefficientNegative = coefficient < 0;
  int coefficientMagnitude = coefficientNegative ? (-(coefficient >> 2)) & 8191 : coefficient >> 2;
  int coefficientExponent = BitLength(coefficientMagnitude);
  int coefficientMantissa =
      coefficientMagnitude == 0 ? 32 : (coefficientMagnitude << 6) >> coefficientExponent;

  int valueExponent = (value >> 6) & 15;
  int valueMantissa = value & 63;

  int exponent = valueExponent + coefficientExponent;
  int mantissa = (valueMantissa * coefficientMantissa + 48) >> 4;
  int magnitude = exponent <= 26 ? (mantissa << 7) >> (26 - exponent)
                                 : ((mantissa << 7) << (exponent - 26)) & 32767;
  return FloatIsNegative(value) != coefficientNegative ? -magnitude : magnitude;
}

// The code's magnitude index |I| (0..7) and sign.
int MagnitudeIndexOf(int code) { return (code & 8) ? 15 - code : code; }
bool CodeIsNegative(int code) { return (code >> 3) & 1; }

// RECONST, ADDA, ANTILOG: the magnitude of the quantized difference DQ for |I| at scale Y.
int DqMagnitudeOf(int magnitudeIndex, int y) {
  int dql = DQLN_OF_MAGNITUDE[magnitudeIndex] + (y >> 2);
  if (dql < 0) return 0;
  int dex = (dql >> 7) & 15;
  int dqt = 128 + (dql & 127);
  return (dqt << 7) >> (14 - dex);
}

}  // namespace

G726Prediction G726Decoder::Predict() const {
  G726Prediction p;
  // Adaptive predictor (FMULT, ACCUM): the signal estimate SE and its zero part SEZ.
  int sezi = 0;
  for (int i = 0; i < 6; ++i) sezi = Wrap16(sezi + Fmult(b_[i], dq_[i]));
  int sei = Wrap16(sezi + Fmult(a_[0], sr_[0]) + Fmult(a_[1], sr_[1]));
  p.sez = sezi >> 1;
  p.se = sei >> 1;

  // Quantizer scale factor (LIMA, MIX): Y between the unlocked and the locked factor.
  int al = ap_ >= 256 ? 64 : ap_ >> 2;
  int ylScaled = yl_ >> 6;
  int difference = yu_ - ylScaled;
  if (rounding_ == ScaleMixRounding::Down) {
    p.y = (yl_ + difference * al) >> 6;
  } else {
    int product = difference >= 0 ? (difference * al) >> 6 : -((-difference * al) >> 6);
    p.y = ylScaled + product;
  }
  return p;
}

int G726Decoder::QuantizedDifference(int code, int y) {
  int magnitude = DqMagnitudeOf(MagnitudeIndexOf(code), y);
  return CodeIsNegative(code) ? -magnitude : magnitude;
}

int G726Decoder::Decode(int code, const G726Prediction& prediction) {
  const int se = prediction.se;
  const int sez = prediction.sez;
  const int y = prediction.y;

  // Inverse adaptive quantizer (RECONST, ADDA, ANTILOG).
  int magnitudeIndex = MagnitudeIndexOf(code);
  bool dqs = CodeIsNegative(code);
  int dqMagnitude = DqMagnitudeOf(magnitudeIndex, y);
  int dq = dqs ? -dqMagnitude : dqMagnitude;
  // Reconstructed signal (ADDB) and partial signal (ADDC).
  int sr = Wrap16(dq + se);
  int dqsez = Wrap16(dq + sez);
  int pk0 = dqsez < 0 ? 1 : 0;
  bool sigpk = dqsez == 0;

  // Transition detector (TRANS) on the delayed TD and YL.
  bool tr = false;
  if (td_ != 0) {
    int ylint = yl_ >> 15;
    int ylfrac = (yl_ >> 10) & 31;
    int thr1 = (32 + ylfrac) << ylint;
    int thr2 = ylint > 9 ? 31 << 10 : thr1;
    int dqthr = (thr2 + (thr2 >> 1)) >> 1;
    tr = dqMagnitude > dqthr;
  }

  // Second pole coefficient (UPA2, LIMC).
  int pks1 = pk0 ^ pk_[0];
  int pks2 = pk0 ^ pk_[1];
  int fa1 = std::clamp(a_[0], -8191, 8191) * 4;
  int uga2b = (pks2 ? -16384 : 16384) + (pks1 ? fa1 : -fa1);
  int uga2 = sigpk ? 0 : uga2b >> 7;
  int a2t = Wrap16(a_[1] + uga2 - (a_[1] >> 7));
  int a2p = std::clamp(a2t, -12288, 12288);

  // First pole coefficient (UPA1, LIMD).
  int uga1 = sigpk ? 0 : (pks1 ? -192 : 192);
  int a1t = Wrap16(a_[0] + uga1 - (a_[0] >> 8));
  int a1ul = 15360 - a2p;
  int a1p = std::clamp(a1t, -a1ul, a1ul);

  // Zero coefficients (XOR, UPB).
  int bp[6];
  for (int i = 0; i < 6; ++i) {
    int ugb = dqMagnitude == 0 ? 0 : (dqs != FloatIsNegative(dq_[i]) ? -128 : 128);
    bp[i] = Wrap16(b_[i] + ugb - (b_[i] >> 8));
  }

  // Tone detector (TONE) and the reset on a transition (TRIGB).
  int tdp = a2p < -11776 ? 1 : 0;
  if (tr) {
    a1p = 0;
    a2p = 0;
    std::fill(std::begin(bp), std::end(bp), 0);
  }

  // Quantizer scale factor adaptation (FUNCTW, FILTD, LIMB, FILTE).
  int wi = W_OF_MAGNITUDE[magnitudeIndex];
  int yut = y + ((wi * 32 - y) >> 5);
  int yup = std::clamp(yut, 544, 5120);
  int ylp = yl_ + yup + ((-yl_) >> 6);

  // Adaptation speed control (FUNCTF, FILTA, FILTB, SUBTC, FILTC, TRIGA).
  int fi = F_OF_MAGNITUDE[magnitudeIndex];
  int dmsp = dms_ + ((fi * 512 - dms_) >> 5);
  int dmlp = dml_ + ((fi * 2048 - dml_) >> 7);
  bool steady = y >= 1536 && std::abs((dmsp << 2) - dmlp) < (dmlp >> 3) && tdp == 0;
  int app = ap_ + (((steady ? 0 : 1) * 512 - ap_) >> 4);

  // DELAY: the new state.
  for (int i = 5; i > 0; --i) dq_[i] = dq_[i - 1];
  dq_[0] = ToFloat(dqs, dqMagnitude);
  sr_[1] = sr_[0];
  sr_[0] = ToFloat(sr < 0, sr < 0 ? (-sr) & 32767 : sr);
  pk_[1] = pk_[0];
  pk_[0] = pk0;
  a_[0] = a1p;
  a_[1] = a2p;
  std::copy(std::begin(bp), std::end(bp), b_);
  td_ = tr ? 0 : tdp;
  yu_ = yup;
  yl_ = ylp;
  dms_ = dmsp;
  dml_ = dmlp;
  ap_ = tr ? 256 : app;
  return sr;
}

