#pragma once
// The MPEG-4 Part 2 video encoder of the phone converter (libavcodec's "mpeg4"), set up the
// one way the phone files need: constant frame rate, no B-frames, a key frame at least every
// 12 pictures, the configuration headers apart as the global header.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "frameweaver/phonevideo/ConverterOptions.h"

// One picture in the encoder's input layout: Y, Cb and Cr planes with their line sizes.
struct EncoderPicture {
  const uint8_t* planes[3] = {};
  int lineSizes[3] = {};
};

class VideoEncoder {
 public:
  // Each coded frame as it comes out, with the encoder's key-frame mark.
  using FrameReceiver = std::function<void(std::span<const uint8_t> frame, bool key)>;

  explicit VideoEncoder(const ConverterOptions& options);
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // Sets up a fresh encoder context for the options' size and rate with this bit rate and
  // tolerance; an open one is closed first. False when no MPEG-4 encoder can be had.
  bool ConfigureVideoEncoder(int bitRate, int bitRateTolerance);
  // Opens the configured context; false when the library refuses the settings.
  bool Open();
  void Close();
  bool IsOpen() const;

  // Encodes the picture as frame number slot (in 1/F s) and hands over what comes out; with
  // no picture, hands over what the encoder still holds. False on an encoder error.
  bool Encode(const EncoderPicture* picture, int64_t slot, const FrameReceiver& receive);

  int Width() const { return options_.width; }
  int Height() const { return options_.height; }
  int FrameRate() const { return options_.frame_rate; }
  int BitRate() const { return bitRate_; }
  std::string CodecName() const;
  // The VOS, VO and VOL headers (empty until opened).
  std::span<const uint8_t> GlobalHeader() const;

 private:
  struct Context;
  ConverterOptions options_;
  int bitRate_ = 0;
  std::unique_ptr<Context> context_;
};
