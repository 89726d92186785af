#pragma once
// Receives the decoded pictures of one conversion, paces them onto the output's constant
// frame rate, has the encoder code them and keeps the coded samples for the muxer.

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frameweaver/phonevideo/VideoEncoder.h"

struct VideoSegmentInfo {
  int64_t expected_frames = 0;  // segment length / (1 s / F)
  int bit_rate = 0;
  int target_frame_rate = 0;
  int source_width = 0;
  int source_height = 0;
  int target_width = 0;
  int target_height = 0;
  // A portrait stage that comes upright: each picture is turned (TurnYv12) before it is
  // scaled, and the scales are those of the turned picture.
  bool turn = false;
  int x_scale = 0;  // target / source in 1/10000
  int y_scale = 0;
};

// The segment of a source of the given length (100-ns units) and picture size. With the
// portrait option, a source taller than it is wide is upright and is turned.
VideoSegmentInfo MakeVideoSegmentInfo(int64_t length, const ConverterOptions& options, int sourceWidth,
                                      int sourceHeight);

class VideoSampleSink {
 public:
  enum class SourceFormat { Yv12, Rgb24BottomUp };

  // Resets the tables, makes the buffers and opens the encoder. False when the encoder
  // refuses its settings. cancel, when given, also stops a long run of repeated pictures.
  bool StartSegment(VideoEncoder& encoder, const VideoSegmentInfo& info, SourceFormat format,
                    const std::atomic<bool>* cancel = nullptr);
  // One decoded picture of the source size at its time in seconds; returns 0. A picture
  // shorter than the source size is ignored.
  int BufferCB(double sampleTime, const uint8_t* buffer, long length);
  // Takes what the encoder still holds; before the muxer reads the tables.
  void FinishSegment();
  // Closes the encoder, sets it up again with the default rate and frees the buffers.
  void EndSegment();

  // What the muxer reads.
  uint32_t SampleCount() const { return static_cast<uint32_t>(sampleSizes_.size()); }
  const std::vector<uint32_t>& SampleSizes() const { return sampleSizes_; }
  const std::vector<uint32_t>& SyncSamples() const { return syncSamples_; }
  std::span<const uint8_t> EncodedData() const { return encoded_; }
  // True once a table would have passed what a file can index; later pictures are dropped.
  bool Full() const { return full_; }

 private:
  void EncodeSlot(const uint8_t* yv12);
  void Take(std::span<const uint8_t> frame, bool key);
  void ShowProgress(int64_t timeUs);

  VideoEncoder* encoder_ = nullptr;
  VideoSegmentInfo info_;
  SourceFormat format_ = SourceFormat::Yv12;
  const std::atomic<bool>* cancel_ = nullptr;
  std::vector<uint8_t> inputFrame_;
  std::vector<uint8_t> turnedFrame_;
  std::vector<uint8_t> picture_;  // a scaled picture
  std::vector<uint8_t> encoded_;
  std::vector<uint32_t> sampleSizes_;
  std::vector<uint32_t> syncSamples_;
  int64_t pts_ = 0;       // the pacing clock, microseconds
  int64_t slot_ = 0;      // the same in frames, for the encoder
  int64_t firstTime_ = 0;
  uint64_t maxSamples_ = 0;
  bool full_ = false;
  std::string lastProgress_;
};
