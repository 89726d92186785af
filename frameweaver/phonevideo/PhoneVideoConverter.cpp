/*
 * Turns one video file into a phone video in a single pass: decoded pictures go through a sample
 * sink into the encoder, and the coded samples are handed to the muxer once decoding has ended.
 * SetConverterOptions has to come before Convert, because it creates the encoder and without one
 * Convert only reports a failure. Problems are shown to the user where they are found, while a
 * cancel or a failed writer ends the run silently. The free functions at the end wrap this
 * sequence with Frameweaver's own options.
 */
#include "frameweaver/phonevideo/PhoneVideoConverter.h"

#include <new>

#include "common/ClassMessage.h"
#include "common/PathUtil.h"
#include "frameweaver/phonevideo/PhoneVideoFile.h"
#include "frameweaver/phonevideo/VideoSampleSink.h"
#include "platform/media/DecodeAhead.h"
#include "platform/media/MediaDecoder.h"
#include "platform/ui/Ui.h"

namespace {

// Codes start at 1 because Run and OpenFailureMessage use 0 for "no failure".
enum ConverterMessage {
  CANNOT_OPEN = 1,
  NOT_MEDIA = 2,
  NO_VIDEO = 3,
  NO_DECODER = 4,
  DAMAGED = 5,
  CANNOT_ENCODE = 6,
  NO_MEMORY = 7,
  BAD_FRAME_RATE = 8,
};

// The largest side a phone picture may have, and what a 16-bit box field can hold anyway.
constexpr int MAX_SIDE = 4096;

// Odd sides are refused because the chroma planes have half the width and height of the picture:
// 176 x 144 passes, 175 x 144 does not. The upper limit on the frame rate keeps the muxer's sample
// delta, 90000 / rate, at 90 or more.
bool UsableOptions(const ConverterOptions& options) {
  bool evenSides = options.width % 2 == 0 && options.height % 2 == 0;
  return options.width > 0 && options.height > 0 && options.width <= MAX_SIDE && options.height <= MAX_SIDE &&
         evenSides && options.frame_rate > 0 && options.frame_rate <= 1000 && options.bit_rate > 0;
}

// Opened leaves the switch and gives 0, which the caller reads as success. A new result needs a
// case of its own, or it would count as opened too.
int OpenFailureMessage(platform::MediaOpenResult result) {
  switch (result) {
    case platform::MediaOpenResult::CannotOpen: return CANNOT_OPEN;
    case platform::MediaOpenResult::NotMedia: return NOT_MEDIA;
    case platform::MediaOpenResult::NoVideo: return NO_VIDEO;
    case platform::MediaOpenResult::NoDecoder: return NO_DECODER;
    case platform::MediaOpenResult::BadFrameRate: return BAD_FRAME_RATE;
    case platform::MediaOpenResult::Opened: break;
  }
  return 0;
}

}  // namespace

PhoneVideoConverter::PhoneVideoConverter() = default;
PhoneVideoConverter::~PhoneVideoConverter() = default;

// Run passes the input path for trouble with the source and the output path when the requested
// picture cannot be encoded.
void PhoneVideoConverter::ErrorMsg(int code, const std::string& path) {
  std::string text = ClassMessageText("PhoneVideoConverter::ErrorMsg",
                                      {
                                          {CANNOT_OPEN, "動画ファイルを開けません。"},
                                          {NOT_MEDIA, "動画ファイルではないため変換できません。"},
                                          {NO_VIDEO, "映像が入っていないため変換できません。"},
                                          {NO_DECODER, "この形式の動画は変換できません。"},
                                          {DAMAGED, "動画ファイルが壊れているため変換できません。"},
                                          {CANNOT_ENCODE, "この大きさの動画には変換できません。"},
                                          {NO_MEMORY, "メモリが足りないため変換できません。"},
                                          {BAD_FRAME_RATE, "フレームレートが1～120fpsの範囲外のため変換できません。"},
                                      },
                                      code);
  platform::CurrentUi().ShowMessage(text + "[" + path + "]", platform::MessageStyle::Ok);
}

// Builds a new encoder on each call. The options are also kept, since Run checks them and later
// takes the container and the portrait flag from them.
void PhoneVideoConverter::SetConverterOptions(const ConverterOptions& options) {
  options_ = options;
  encoder_ = std::make_unique<VideoEncoder>(options);
  encoder_->ConfigureVideoEncoder(options.bit_rate, options.bit_rate_tolerance);
}

int PhoneVideoConverter::Convert(const std::string& inputPath, const std::string& outputPath,
                                 const std::string& title, const std::atomic<bool>* cancel,
                                 const VideoBeingWritten* growing) {
  // Running out of memory is turned into an ordinary failure with a message. Run's decoder and
  // sink are already destroyed when the handler shows it. Other exceptions pass on to the caller.
  try {
    return Run(inputPath, outputPath, title, cancel, growing);
  } catch (const std::bad_alloc&) {
    ErrorMsg(NO_MEMORY, inputPath);
    return 0;
  }
}

int PhoneVideoConverter::Run(const std::string& inputPath, const std::string& outputPath,
                             const std::string& title, const std::atomic<bool>* cancel,
                             const VideoBeingWritten* growing) {
  // Either flag ends the conversion, and each pointer may be null. The same test decides whether a
  // failure is shown.
  auto cancelled = [cancel, growing] {
    return (cancel && cancel->load()) || (growing && growing->writerFailed && growing->writerFailed->load());
  };
  if (!encoder_ || !UsableOptions(options_)) {
    ErrorMsg(CANNOT_ENCODE, outputPath);
    return 0;
  }
  auto native = NativePath(inputPath);
  if (!native) {
    ErrorMsg(CANNOT_OPEN, inputPath);
    return 0;
  }
  platform::MediaDecoder decoder;
  // A nonzero code enters the branch. A growing input is read through its callback, with the path
  // still passed along.
  if (int failure = OpenFailureMessage(growing ? decoder.Open(*native, growing->read) : decoder.Open(*native))) {
    // Opening can fail just because the writer stopped early, and then no second message should
    // appear.
    if (!cancelled()) ErrorMsg(failure, inputPath);
    return 0;
  }
  // YV12 needs even sides; other pictures come as RGB24 and are converted here.
  auto format = VideoSampleSink::SourceFormat::Yv12;
  if (!decoder.SetPictureFormat(platform::PictureFormat::Yv12)) {
    decoder.SetPictureFormat(platform::PictureFormat::Rgb24BottomUp);
    // Has to match the format set on the decoder, as the sink is told only once how the picture
    // bytes are laid out.
    format = VideoSampleSink::SourceFormat::Rgb24BottomUp;
  }

  const platform::VideoStreamInfo& source = decoder.Info();
  // The whole video is one segment starting at 0, so its length equals the source duration.
  int64_t segmentStart = 0, segmentEnd = source.duration;
  VideoSegmentInfo segment = MakeVideoSegmentInfo(segmentEnd - segmentStart, options_, source.width, source.height);
  VideoSampleSink sink;
  // From here on each return, including the one for a failed start, is preceded by EndSegment.
  if (!sink.StartSegment(*encoder_, segment, format, cancel)) {
    sink.EndSegment();
    ErrorMsg(CANNOT_ENCODE, outputPath);
    return 0;
  }

  // Returning false asks the decoding to stop. The flags are tested before each picture, so none
  // is encoded after a cancel has been seen.
  platform::DecodeStatus status = platform::DecodeAhead(decoder, [&](const platform::DecodedPicture& picture) {
    if (cancelled()) return false;
    sink.BufferCB(picture.time, picture.bytes.data(), static_cast<long>(picture.bytes.size()));
    return true;
  });
  // 0 means success, a positive value is a ConverterMessage to show, and -1 fails without a
  // message.
  int problem = 0;
  // Tested before the decode status, because an input cut short by its writer may look damaged and
  // would be blamed wrongly.
  if (cancelled()) {
    problem = -1;  // the job says so itself
  } else if (status == platform::DecodeStatus::Damaged) {
    problem = DAMAGED;
  } else {
    // Finishing comes before the count, so that samples completed only at the end are included. No
    // samples at all is reported as a file without video.
    sink.FinishSegment();
    if (sink.SampleCount() == 0) problem = NO_VIDEO;
  }
  if (problem != 0) {
    sink.EndSegment();
    if (problem > 0) ErrorMsg(problem, inputPath);
    return 0;
  }

  // The track holds spans, not copies, of the sizes, key frame numbers, data and decoder info. The
  // sink and encoder must therefore keep them until the file is written.
  PhoneVideoTrack track;
  track.sampleSizes = sink.SampleSizes();
  track.syncSamples = sink.SyncSamples();
  track.data = sink.EncodedData();
  track.frameRate = encoder_->FrameRate();
  track.width = encoder_->Width();
  track.height = encoder_->Height();
  track.bitRate = static_cast<uint32_t>(encoder_->BitRate());
  track.codecName = encoder_->CodecName();
  track.decoderInfo = encoder_->GlobalHeader();
  track.portrait = options_.portrait;
  // The muxer shows its own message on failure, so its zero length only becomes the result 0 here.
  uint32_t written = WritePhoneVideoFile(track, outputPath, options_.container,
                                         title.empty() ? FileNameOf(inputPath) : title);
  // Only now may the segment end, as the track's spans were in use until the write returned.
  sink.EndSegment();
  return written > 0 ? 1 : 0;
}

// Cutting the name off by its length keeps the folder part with its separator: "show/a.wmv"
// becomes "show/a.3g2" for container 2. Other container values give ".3gp", as in the muxer.
std::string PhoneVideoPath(const std::string& inputPath, int container) {
  std::string name = FileNameOf(inputPath);
  std::string folderPart = inputPath.substr(0, inputPath.size() - name.size());
  return folderPart + StripExtension(name) + (container == CONTAINER_3G2 ? ".3g2" : ".3gp");
}

namespace {

int ContainerOf(int outputKind) { return outputKind == OUTPUT_3G2 ? CONTAINER_3G2 : CONTAINER_3GP; }

// Uses a fresh converter per call, so conversions share no options or encoder.
int ConvertWithPhoneOptions(int outputKind, const std::string& inputPath, const std::string& outputPath,
                            const std::string& title, const PhoneVideoFrame& frame, const std::atomic<bool>* cancel,
                            const VideoBeingWritten* growing) {
  PhoneVideoConverter converter;
  converter.SetConverterOptions(PhoneVideoOptions(ContainerOf(outputKind), frame));
  return converter.Convert(inputPath, outputPath, title, cancel, growing);
}

}  // namespace

int ConvertToPhoneVideo(int outputKind, const std::string& inputPath, const std::string& title,
                        const PhoneVideoFrame& frame, const std::atomic<bool>* cancel) {
  return ConvertWithPhoneOptions(outputKind, inputPath, PhoneVideoPath(inputPath, ContainerOf(outputKind)), title,
                                 frame, cancel, nullptr);
}

// The output path comes from the caller here and is not derived from the input path.
int ConvertToPhoneVideo(int outputKind, const std::string& inputPath, const VideoBeingWritten& growing,
                        const std::string& outputPath, const std::string& title, const PhoneVideoFrame& frame,
                        const std::atomic<bool>* cancel) {
  return ConvertWithPhoneOptions(outputKind, inputPath, outputPath, title, frame, cancel, &growing);
}
