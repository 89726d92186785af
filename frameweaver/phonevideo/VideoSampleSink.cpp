#include "frameweaver/phonevideo/VideoSampleSink.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "frameweaver/phonevideo/PhoneVideoFile.h"
#include "frameweaver/phonevideo/PictureConversion.h"
#include "platform/ui/Ui.h"

namespace {

constexpr int SEGMENT_NUMBER = 0;  // the one segment of a conversion
constexpr size_t DATA_SLACK = 200000;
// The first guess of the data size only saves early regrowing; the block grows as needed.
constexpr uint64_t MAX_FIRST_RESERVE = 16u << 20;
// Room for the boxes in front of the data, so that every chunk offset fits in 32 bits.
constexpr uint64_t MAX_DATA = 0xFFFFFFFFull - (64u << 20);
// Times beyond this (about 11 days) are not a picture of a phone video.
constexpr double MAX_SECONDS = 1e6;

}  // namespace

VideoSegmentInfo MakeVideoSegmentInfo(int64_t length, const ConverterOptions& options, int sourceWidth,
                                      int sourceHeight) {
  VideoSegmentInfo info;
  info.expected_frames = length / (10000000 / options.frame_rate);
  info.bit_rate = options.bit_rate;
  info.target_frame_rate = options.frame_rate;
  info.source_width = sourceWidth;
  info.source_height = sourceHeight;
  info.target_width = options.width;
  info.target_height = options.height;
  info.turn = options.portrait && sourceHeight > sourceWidth;
  info.x_scale = PlaneScale(options.width, info.turn ? sourceHeight : sourceWidth);
  info.y_scale = PlaneScale(options.height, info.turn ? sourceWidth : sourceHeight);
  return info;
}

bool VideoSampleSink::StartSegment(VideoEncoder& encoder, const VideoSegmentInfo& info, SourceFormat format,
                                   const std::atomic<bool>* cancel) {
  encoder_ = &encoder;
  info_ = info;
  format_ = format;
  cancel_ = cancel;
  sampleSizes_.clear();
  syncSamples_.clear();
  encoded_.clear();
  pts_ = 0;
  slot_ = 0;
  firstTime_ = 0;
  full_ = false;
  lastProgress_.clear();
  // Only an RGB source is converted before scaling; a YV12 one is read where it lies.
  inputFrame_.assign(format == SourceFormat::Rgb24BottomUp ? Yv12Size(info.source_width, info.source_height) : 0, 0);
  turnedFrame_.assign(info.turn ? Yv12Size(info.source_width, info.source_height) : 0, 0);
  picture_.assign(Yv12Size(info.target_width, info.target_height), 0);
  uint64_t expected = static_cast<uint64_t>(std::max<int64_t>(info.expected_frames, 0));
  uint64_t guess = static_cast<uint64_t>(info.target_width) * static_cast<uint64_t>(info.target_height) *
                       std::min<uint64_t>(expected, 1u << 20) / 2 + DATA_SLACK;
  encoded_.reserve(static_cast<size_t>(std::min(guess, MAX_FIRST_RESERVE)));
  // The duration N x delta of the movie boxes is a 32-bit field.
  maxSamples_ = 0xFFFFFFFFull / static_cast<uint64_t>(PHONE_VIDEO_TIMESCALE / info.target_frame_rate);
  return encoder.Open();
}

int VideoSampleSink::BufferCB(double sampleTime, const uint8_t* buffer, long length) {
  if (!encoder_ || !encoder_->IsOpen() || !buffer || !std::isfinite(sampleTime) ||
      std::fabs(sampleTime) > MAX_SECONDS) {
    return 0;
  }
  int64_t timeUs = static_cast<int64_t>(sampleTime * 1000000.0);
  ShowProgress(timeUs);
  if (sampleSizes_.empty()) firstTime_ = timeUs;

  int sourceWidth = info_.source_width, sourceHeight = info_.source_height;
  size_t need = format_ == SourceFormat::Yv12
                    ? Yv12Size(sourceWidth, sourceHeight)
                    : static_cast<size_t>(sourceWidth) * static_cast<size_t>(sourceHeight) * 3;
  if (length < 0 || static_cast<size_t>(length) < need) return 0;
  std::span<const uint8_t> source(buffer, need);
  if (format_ == SourceFormat::Rgb24BottomUp) {
    ConvertRgb24ToYv12(source, sourceWidth, sourceHeight, inputFrame_);
    source = inputFrame_;
  }
  if (info_.turn) {
    TurnYv12(source, sourceWidth, sourceHeight, turnedFrame_);
    source = turnedFrame_;
    std::swap(sourceWidth, sourceHeight);
  }
  bool sameSize = sourceWidth == info_.target_width && sourceHeight == info_.target_height;
  // A picture of the target size is encoded where it lies: the encoder copies what it keeps.
  const uint8_t* picture = source.data();
  if (info_.x_scale != SCALE_ONE || info_.y_scale != SCALE_ONE || !sameSize) {
    ScalePlanes(source, sourceWidth, sourceHeight, picture_, info_.target_width, info_.target_height,
                info_.x_scale, info_.y_scale);
    picture = picture_.data();
  }

  int64_t elapsed = timeUs - firstTime_;
  while (pts_ <= elapsed && !full_) {
    if (cancel_ && cancel_->load()) break;
    EncodeSlot(picture);
  }
  return 0;
}

void VideoSampleSink::EncodeSlot(const uint8_t* yv12) {
  int width = info_.target_width, height = info_.target_height;
  size_t luma = static_cast<size_t>(width) * static_cast<size_t>(height);
  size_t chroma = static_cast<size_t>(width / 2) * static_cast<size_t>(height / 2);
  EncoderPicture picture;
  picture.planes[0] = yv12;
  picture.planes[1] = yv12 + luma + chroma;  // Cb is the third plane of YV12
  picture.planes[2] = yv12 + luma;
  picture.lineSizes[0] = width;
  picture.lineSizes[1] = width / 2;
  picture.lineSizes[2] = width / 2;
  // An encoder error adds no sample; the clock goes on all the same.
  encoder_->Encode(&picture, slot_, [this](std::span<const uint8_t> frame, bool key) { Take(frame, key); });
  pts_ += 1000000 / info_.target_frame_rate;
  ++slot_;
}

void VideoSampleSink::Take(std::span<const uint8_t> frame, bool key) {
  if (frame.empty()) return;
  if (sampleSizes_.size() >= maxSamples_ || encoded_.size() + frame.size() > MAX_DATA) {
    full_ = true;
    return;
  }
  encoded_.insert(encoded_.end(), frame.begin(), frame.end());
  sampleSizes_.push_back(static_cast<uint32_t>(frame.size()));
  if (key) syncSamples_.push_back(SampleCount());
}

void VideoSampleSink::FinishSegment() {
  if (!encoder_ || full_) return;
  encoder_->Encode(nullptr, slot_, [this](std::span<const uint8_t> frame, bool key) { Take(frame, key); });
}

void VideoSampleSink::EndSegment() {
  if (encoder_) {
    encoder_->Close();
    encoder_->ConfigureVideoEncoder(PHONE_BIT_RATE, PHONE_BIT_RATE_TOLERANCE);
  }
  encoder_ = nullptr;
  for (auto* buffer : {&inputFrame_, &turnedFrame_, &picture_, &encoded_}) {
    buffer->clear();
    buffer->shrink_to_fit();
  }
  sampleSizes_ = {};
  syncSamples_ = {};
}

void VideoSampleSink::ShowProgress(int64_t timeUs) {
  char text[80];
  std::snprintf(text, sizeof(text), "file:%06d video 変換中 sampletime:%02d:%02d", SEGMENT_NUMBER,
                static_cast<int>(timeUs / 60000000), static_cast<int>(timeUs / 1000000 % 60));
  // The caption changes once a second of the source; repeating it would only flicker.
  if (lastProgress_ == text) return;
  lastProgress_ = text;
  platform::CurrentUi().SetTitle(lastProgress_);
}
