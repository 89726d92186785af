#pragma once
// ITU-T G.726 ADPCM at 32 kbit/s (the former G.721) as the MFi writer needs it: the encoder
// side, uniform PCM input, 4-bit codes. The adaptive quantizer is written from the
// computational details of the Recommendation; the decoder it runs to follow the
// reconstruction is G726Decoder.

#include <cstdint>
#include <span>
#include <vector>

#include "frameweaver/phonesound/G726Decoder.h"

class G726Encoder {
 public:
  // The Recommendation's reset state.
  G726Encoder() = default;

  // Encodes one 14-bit linear sample (-8192..8191) into the 4-bit code I (1..15).
  //
  // Near full scale the quantizer's code can take the reconstructed signal past the 14-bit
  // range, where decoders with 16-bit output (the Recommendation's, ffmpeg's) wrap to the
  // other end of the range; or leave the predictor so far out that no code on the next
  // sample can bring it back. Only then is another code sent: the one whose reconstruction
  // comes nearest to the sample while staying inside the range now and on the next sample,
  // both in the Recommendation's decoder and in one that rounds its scale factor down. Any
  // code is a standard one, so the stream stays standard.
  int Encode(int sl);

  // The reconstructed signal SR of the sample just encoded, as the Recommendation's
  // decoder gives it (the 14-bit sample's scale).
  int Reconstructed() const { return reconstructed_; }

 private:
  G726Decoder standard_{ScaleMixRounding::TowardZero};
  G726Decoder roundedDown_{ScaleMixRounding::Down};
  int reconstructed_ = 0;
};

// Encodes 16-bit samples (each given to the coder as sample >> 2) from the reset state and
// packs the codes two to a byte, the first of each pair in the low nibble. A last odd sample
// is not written, so the result holds samples.size() / 2 bytes.
std::vector<uint8_t> EncodeG721(std::span<const int16_t> samples);
