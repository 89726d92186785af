#pragma once
// What the programs that encode with libavcodec share: a failed call's reason as text, a frame
// through an encoder, and sound of any layout, format and rate cut into the frames an encoder
// takes.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/FfmpegHandles.h"

namespace platform::ffmpeg {

// "what: " and FFmpeg's text for the error code.
std::string AvError(const std::string& what, int code);

// Sends one frame (nothing: the end) to the encoder and appends every packet that comes out,
// stamped for the stream. Empty when it worked, else why not.
std::string EncodeFrame(AVCodecContext* encoder, const AVFrame* frame, AVRational streamTimeBase, int streamIndex,
                        std::vector<PacketPtr>& packets);

// Converts sound to an opened encoder's layout, format and rate and encodes it in frames of
// the encoder's frame size. The last frame is shortened where the encoder allows it, else
// padded with silence. Every call returns empty when it worked, else why not.
class SoundFrameEncoder {
 public:
  SoundFrameEncoder() = default;
  ~SoundFrameEncoder();
  SoundFrameEncoder(const SoundFrameEncoder&) = delete;
  SoundFrameEncoder& operator=(const SoundFrameEncoder&) = delete;

  // encoder must stay open while this is used; its packets are stamped for the stream.
  std::string Open(AVCodecContext* encoder, const AVChannelLayout& inputLayout, AVSampleFormat inputFormat,
                   int inputRate, AVRational streamTimeBase, int streamIndex);
  // count samples in the input format (planes as FFmpeg lays them out).
  std::string Add(const uint8_t* const* samples, int count, std::vector<PacketPtr>& packets);
  // What the converter and the encoder still hold.
  std::string Finish(std::vector<PacketPtr>& packets);
  // Samples handed to the encoder so far, at its rate.
  int64_t SamplesEncoded() const { return encoded_; }

 private:
  std::string Convert(const uint8_t* const* samples, int count);
  std::string EncodeQueued(bool last, std::vector<PacketPtr>& packets);

  AVCodecContext* encoder_ = nullptr;
  AVRational streamTimeBase_{1, 1};
  int streamIndex_ = -1;
  int frameSize_ = 0;
  ResamplerPtr resampler_;
  FifoPtr fifo_;
  int64_t encoded_ = 0;
};

}  // namespace platform::ffmpeg
