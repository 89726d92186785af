#pragma once
// Second-order Butterworth sections (bilinear transform, damping sqrt 2) for one channel,
// and the equaliser's filter over a block of 16-bit samples. Coefficients and state are
// 32-bit floats.

#include <cstddef>
#include <cstdint>

class CButterworthFilter {
 public:
  enum Kind : int32_t { LOW_PASS = 0, HIGH_PASS = 1, BAND = 2 };

  explicit CButterworthFilter(float sampleRate);

  // 0 low-pass (at the second frequency), 1 high-pass (at the first), 2 band (high-pass at
  // the first, then low-pass at the second). Other values are ignored.
  void SetKind(int32_t kind);
  // which: 1 first, 2 second. Taken only above 0 Hz and below half the sample rate; the
  // second only while the first is below the current second.
  void SetFrequency(int which, float hz);
  // Filters samples in place; the state runs on from one call to the next. With bypass the
  // samples pass unchanged.
  void Process(float* samples, size_t count, bool bypass = false);

  float FirstFrequency() const { return first_; }
  float SecondFrequency() const { return second_; }

 private:
  struct Section {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    float Run(float x);
  };
  void SetLowPass(Section& section, float hz) const;
  void SetHighPass(Section& section, float hz) const;
  void ComputeCoefficients();

  float rate_;
  float damping_;
  float first_;
  float second_;
  int32_t kind_ = LOW_PASS;
  Section section1_;
  Section section2_;
};

// The equaliser on a block of interleaved 16-bit samples, each channel with its own filter.
// Does nothing unless the rate is 44100, the bits 16 and the kind 0 to 2.
void FilterSamples(int32_t kind, float firstHz, float secondHz, uint8_t* samples,
                   uint32_t byteLength, int channels, uint32_t sampleRate, int bits);
