/*
 * Decodes the first real video stream of a file or of a caller's read function into tightly packed
 * pictures of one fixed size and format. Either Open builds a fresh State and hands the container
 * to OpenStreams, which picks the stream, opens its decoder and fills in the stream's facts. Next
 * then pulls frames from the decoder, feeding it packets when it runs dry, and Deliver converts,
 * copies and time-stamps each one. The first failure or the end of the stream is final: later
 * calls to Next return End until another Open.
 */
#include "platform/media/MediaDecoder.h"

#include <cerrno>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "platform/media/FfmpegHandles.h"

namespace platform {

namespace {

using platform::ffmpeg::CodecPtr;
using platform::ffmpeg::FramePtr;
using platform::ffmpeg::InputPtr;
using platform::ffmpeg::PacketPtr;
using platform::ffmpeg::ScalerPtr;

// The unit of durations and frame times in VideoStreamInfo: ten million to the second.
constexpr AVRational HUNDRED_NS = {1, 10000000};
// AV_TIME_BASE_Q as a constant: the macro is a C compound literal.
constexpr AVRational MICROSECONDS = {1, AV_TIME_BASE};

std::string ErrorText(const char* what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof(text));
  return std::string(what) + ": " + text;
}

// Packs a plane by dropping the padding at the end of its rows. The row offset is signed, so a
// negative stride, meaning rows stored upwards, works too.
void CopyPlane(uint8_t* to, const uint8_t* from, int fromStride, int width, int height) {
  for (int row = 0; row < height; ++row) {
    std::memcpy(to + static_cast<size_t>(row) * static_cast<size_t>(width),
                from + static_cast<ptrdiff_t>(row) * fromStride, static_cast<size_t>(width));
  }
}

// A reader's AVIOContext with its buffer, freed after the format context that reads through it.
struct ReaderIoFreer {
  void operator()(AVIOContext* io) const {
    // avio_context_free does not free the buffer. It is reached through the context because
    // libavformat may have replaced the one first given to it.
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};
using ReaderIoPtr = std::unique_ptr<AVIOContext, ReaderIoFreer>;

constexpr int READER_BUFFER_BYTES = 1 << 16;

// Problems come back as results; the library's own notes and warnings are not for users.
void KeepLibraryQuiet() {
  // The log level is global to the process, so setting it once serves all decoders.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
}

// The callback's count is passed on when positive. A 0 means the end and a negative number a
// failure; libavformat needs distinct error codes for these.
int ReadThrough(void* opaque, uint8_t* buffer, int size) {
  int got = (*static_cast<MediaReadFn*>(opaque))(buffer, size);
  return got > 0 ? got : got == 0 ? AVERROR_EOF : AVERROR(EIO);
}

}  // namespace

// The order of the members matters, since they are destroyed from last to first: the format
// context goes before the io it reads through, and io before the read function it points to.
struct MediaDecoder::State {
  MediaReadFn read;
  ReaderIoPtr io;
  InputPtr format;
  CodecPtr codec;
  FramePtr frame{av_frame_alloc()};
  FramePtr converted{av_frame_alloc()};
  PacketPtr packet{av_packet_alloc()};
  ScalerPtr scaler;
  int stream = -1;
  AVRational timeBase{1, 1};
  int64_t startTime = 0;
  int64_t declaredFrames = 0;
  // In timeBase units, kept for the next picture in case that one has no stamp.
  int64_t lastTimestamp = AV_NOPTS_VALUE;
  int64_t delivered = 0;
  bool draining = false;
  bool ended = false;
  VideoStreamInfo info;
  PictureFormat pictureFormat = PictureFormat::Yv12;
  std::string problem;

  // Records the reason and ends decoding: this call reports Damaged, the next Next reports End.
  DecodeStatus Fail(std::string why) {
    problem = std::move(why);
    ended = true;
    return DecodeStatus::Damaged;
  }

  // Scales the current frame to the stream's opening size, so a stream that changes size midway
  // still gives pictures of one size. The target buffer is kept between pictures and replaced when
  // format or size differ.
  bool Convert(AVPixelFormat to) {
    AVFrame* out = converted.get();
    if (out->format != to || out->width != info.width || out->height != info.height) {
      av_frame_unref(out);
      out->format = to;
      out->width = info.width;
      out->height = info.height;
      if (av_frame_get_buffer(out, 0) < 0) return false;
    }
    // sws_getCachedContext either returns the context it was given or frees it and makes another,
    // so ownership must be released to it first. Resetting straight from get() could free it
    // twice.
    scaler.reset(sws_getCachedContext(scaler.release(), frame->width, frame->height,
                                      static_cast<AVPixelFormat>(frame->format), info.width,
                                      info.height, to, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) return false;
    return sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, out->data,
                     out->linesize) > 0;
  }

  bool Deliver(DecodedPicture& picture) {
    int w = info.width, h = info.height;
    // A 4 by 2 picture takes 8 + 2 * 2 * 1 = 12 bytes as YV12 and 4 * 3 * 2 = 24 as BGR. Resizing
    // a buffer that comes back at the same size allocates nothing.
    picture.bytes.resize(pictureFormat == PictureFormat::Yv12
                             ? static_cast<size_t>(w) * static_cast<size_t>(h) +
                                   2 * static_cast<size_t>(w / 2) * static_cast<size_t>(h / 2)
                             : static_cast<size_t>(w) * 3 * static_cast<size_t>(h));
    uint8_t* to = picture.bytes.data();
    if (pictureFormat == PictureFormat::Yv12) {
      const AVFrame* from = frame.get();
      // The common case skips the scaler: planar 4:2:0 of the right size needs just its planes
      // copied.
      bool asIs = frame->format == AV_PIX_FMT_YUV420P && frame->width == w && frame->height == h;
      if (!asIs) {
        if (!Convert(AV_PIX_FMT_YUV420P)) return false;
        from = converted.get();
      }
      size_t luma = static_cast<size_t>(w) * static_cast<size_t>(h);
      size_t chroma = static_cast<size_t>(w / 2) * static_cast<size_t>(h / 2);
      CopyPlane(to, from->data[0], from->linesize[0], w, h);
      // YV12 stores V before U, while FFmpeg's frame has U in plane 1 and V in plane 2, so the two
      // are swapped here.
      CopyPlane(to + luma, from->data[2], from->linesize[2], w / 2, h / 2);
      CopyPlane(to + luma + chroma, from->data[1], from->linesize[1], w / 2, h / 2);
    } else {
      if (!Convert(AV_PIX_FMT_BGR24)) return false;
      size_t rowBytes = static_cast<size_t>(w) * 3;
      for (int row = 0; row < h; ++row) {
        // Rows are written bottom-up: with a height of 3, row 0 lands at the third place and row 2
        // at the first.
        std::memcpy(to + static_cast<size_t>(h - 1 - row) * rowBytes,
                    converted->data[0] + static_cast<ptrdiff_t>(row) * converted->linesize[0], rowBytes);
      }
    }
    int64_t stamp = frame->best_effort_timestamp;
    if (stamp == AV_NOPTS_VALUE) {
      // No stamp of its own: one frame time after the previous picture.
      int64_t step = frame->pkt_duration > 0 ? frame->pkt_duration
                     : info.averageFrameTime > 0
                         ? av_rescale_q(info.averageFrameTime, HUNDRED_NS, timeBase)
                         : 0;
      // With a time base of 1/1000 and an average frame time of 400000, the step is 40, so a
      // picture after stamp 1000 gets 1040. A first picture without a stamp gets the stream's
      // start.
      stamp = lastTimestamp == AV_NOPTS_VALUE ? startTime : lastTimestamp + step;
    }
    lastTimestamp = stamp;
    // Seconds from the stream's start: a stamp of 1040 with a start of 1000 and a time base of
    // 1/1000 gives 0.04.
    picture.time = static_cast<double>(stamp - startTime) * av_q2d(timeBase);
    ++delivered;
    return true;
  }
};

// An empty State exists from the start, so the getters work before Open, and Next returns End
// because there is no codec.
MediaDecoder::MediaDecoder() : state_(std::make_unique<State>()) {}
MediaDecoder::~MediaDecoder() = default;

MediaOpenResult MediaDecoder::Open(const std::string& nativePath) {
  KeepLibraryQuiet();
  // Replaces all that an earlier Open left, so references from Info or Problem do not outlive this
  // call.
  state_ = std::make_unique<State>();
  State& s = *state_;
  if (!s.frame || !s.converted || !s.packet) return MediaOpenResult::CannotOpen;

  // Only local files: a playlist or reference file must not make us fetch from elsewhere.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  AVFormatContext* raw = nullptr;
  int opened = avformat_open_input(&raw, nativePath.c_str(), nullptr, &options);
  // avformat_open_input leaves the options it did not use in the dictionary, which remains ours to
  // free.
  av_dict_free(&options);
  if (opened < 0) {
    // Errors of the path itself count as unopenable; other failures are put down to the content.
    bool unreadable = opened == AVERROR(ENOENT) || opened == AVERROR(EACCES) ||
                      opened == AVERROR(EISDIR) || opened == AVERROR(ENOTDIR);
    return unreadable ? MediaOpenResult::CannotOpen : MediaOpenResult::NotMedia;
  }
  return OpenStreams(raw);
}

MediaOpenResult MediaDecoder::Open(const std::string& name, MediaReadFn read) {
  KeepLibraryQuiet();
  state_ = std::make_unique<State>();
  State& s = *state_;
  if (!s.frame || !s.converted || !s.packet) return MediaOpenResult::CannotOpen;
  s.read = std::move(read);
  auto* buffer = static_cast<uint8_t*>(av_malloc(READER_BUFFER_BYTES));
  if (buffer == nullptr) return MediaOpenResult::CannotOpen;
  // The callback keeps the address of s.read, which stays put because State lives on the heap. No
  // seek function is given, so the source is read strictly forwards.
  s.io.reset(avio_alloc_context(buffer, READER_BUFFER_BYTES, 0, &s.read, ReadThrough, nullptr, nullptr));
  if (!s.io) {
    // Until the I/O context exists nothing else owns the buffer.
    av_free(buffer);
    return MediaOpenResult::CannotOpen;
  }
  AVFormatContext* raw = avformat_alloc_context();
  if (raw == nullptr) return MediaOpenResult::CannotOpen;
  // With pb set beforehand, libavformat treats the I/O as the caller's and does not close it,
  // which leaves it to ReaderIoFreer.
  raw->pb = s.io.get();
  // avformat_open_input frees the context itself when it fails.
  if (avformat_open_input(&raw, name.c_str(), nullptr, nullptr) < 0) {
    // A recorded I/O error means that reading failed; without one the bytes were read but not
    // recognised.
    return s.io->error != 0 ? MediaOpenResult::CannotOpen : MediaOpenResult::NotMedia;
  }
  return OpenStreams(raw);
}

// What both ways of opening share once the container is recognised.
MediaOpenResult MediaDecoder::OpenStreams(AVFormatContext* raw) {
  State& s = *state_;
  // Takes ownership first, so the early returns below need no clean-up.
  s.format.reset(raw);
  if (avformat_find_stream_info(raw, nullptr) < 0) return MediaOpenResult::NotMedia;

  for (unsigned i = 0; i < raw->nb_streams; ++i) {
    const AVStream* stream = raw->streams[i];
    // Cover art is stored as a video stream of a single picture, so it is passed over when looking
    // for the film.
    bool picture = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                   !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
    if (picture) {
      s.stream = static_cast<int>(i);
      break;
    }
  }
  if (s.stream < 0) return MediaOpenResult::NoVideo;
  AVStream* stream = raw->streams[s.stream];
  for (unsigned i = 0; i < raw->nb_streams; ++i) {
    // Lets the demuxer drop sound, subtitles and further video instead of handing them to Next.
    if (static_cast<int>(i) != s.stream) raw->streams[i]->discard = AVDISCARD_ALL;
  }

  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!decoder) return MediaOpenResult::NoDecoder;
  s.codec.reset(avcodec_alloc_context3(decoder));
  if (!s.codec || avcodec_parameters_to_context(s.codec.get(), stream->codecpar) < 0) {
    return MediaOpenResult::NoDecoder;
  }
  // Tells the decoder the unit of the packets' time stamps; it must be set before avcodec_open2.
  s.codec->pkt_timebase = stream->time_base;
  if (avcodec_open2(s.codec.get(), decoder, nullptr) < 0) return MediaOpenResult::NoDecoder;
  if (s.codec->width <= 0 || s.codec->height <= 0) return MediaOpenResult::NotMedia;

  s.timeBase = stream->time_base;
  s.startTime = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  s.declaredFrames = stream->nb_frames;
  s.info.width = s.codec->width;
  s.info.height = s.codec->height;
  // The stream's own duration is preferred, since the container's covers the longest of its
  // streams. With neither, the duration keeps its initial value.
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    s.info.duration = av_rescale_q(stream->duration, stream->time_base, HUNDRED_NS);
  } else if (raw->duration != AV_NOPTS_VALUE && raw->duration > 0) {
    s.info.duration = av_rescale_q(raw->duration, MICROSECONDS, HUNDRED_NS);
  }
  if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0) {
    // A rate of 25/1 gives 400000 and 30000/1001 gives 333667, rounded to the nearest unit.
    s.info.averageFrameTime = av_rescale(10000000, stream->avg_frame_rate.den, stream->avg_frame_rate.num);
    // The stated average rate is checked before any picture is decoded; a stream that
    // states none (a guessed base rate is no statement) is taken by its time stamps.
    double fps = av_q2d(stream->avg_frame_rate);
    if (fps < MIN_FRAME_RATE || fps > MAX_FRAME_RATE) return MediaOpenResult::BadFrameRate;
  }
  return MediaOpenResult::Opened;
}

const VideoStreamInfo& MediaDecoder::Info() const { return state_->info; }

// YV12 has one chroma sample for each 2 by 2 block, so odd sizes are refused and the old format
// stays. The size is known after Open, so call this between Open and the first Next.
bool MediaDecoder::SetPictureFormat(PictureFormat format) {
  if (format == PictureFormat::Yv12 && (state_->info.width % 2 != 0 || state_->info.height % 2 != 0)) {
    return false;
  }
  state_->pictureFormat = format;
  return true;
}

PictureFormat MediaDecoder::Format() const { return state_->pictureFormat; }

// Must agree with the size Deliver gives the buffer: 640 by 480 is 460800 bytes as YV12 and 921600
// as BGR.
size_t MediaDecoder::PictureSize() const {
  size_t w = static_cast<size_t>(state_->info.width), h = static_cast<size_t>(state_->info.height);
  return state_->pictureFormat == PictureFormat::Yv12 ? w * h + 2 * (w / 2) * (h / 2) : w * 3 * h;
}

DecodeStatus MediaDecoder::Next(DecodedPicture& picture) {
  State& s = *state_;
  if (!s.codec || s.ended) return DecodeStatus::End;
  for (;;) {
    // Asks for a frame before reading a packet, because one packet can yield several frames and
    // the decoder may hold some back.
    int got = avcodec_receive_frame(s.codec.get(), s.frame.get());
    if (got == 0) {
      // A picture the decoder had to patch up (the file ends inside it, or its data is bad).
      if (s.frame->decode_error_flags != 0 || (s.frame->flags & AV_FRAME_FLAG_CORRUPT) != 0) {
        av_frame_unref(s.frame.get());
        return s.Fail("a picture is damaged");
      }
      bool ok = s.Deliver(picture);
      // The picture has been copied out by now, so the decoder can have its buffer back.
      av_frame_unref(s.frame.get());
      if (!ok) return s.Fail("a picture could not be converted");
      return DecodeStatus::Picture;
    }
    if (got == AVERROR_EOF) {
      s.ended = true;
      // A count of 0 means the container states none. If it states 100 and just 90 were delivered,
      // the file was cut short and the result is Damaged, not End.
      if (s.declaredFrames > 0 && s.delivered < s.declaredFrames) {
        return s.Fail("the stream ends after " + std::to_string(s.delivered) + " of its " +
                      std::to_string(s.declaredFrames) + " pictures");
      }
      return DecodeStatus::End;
    }
    if (got != AVERROR(EAGAIN)) return s.Fail(ErrorText("decoding", got));

    int read = av_read_frame(s.format.get(), s.packet.get());
    if (read == AVERROR_EOF) {
      // The null packet starts draining. The following rounds then receive the frames still held
      // back, and at last AVERROR_EOF.
      avcodec_send_packet(s.codec.get(), nullptr);
      continue;
    }
    if (read < 0) return s.Fail(ErrorText("reading", read));
    int sent = 0;
    if (s.packet->stream_index == s.stream) sent = avcodec_send_packet(s.codec.get(), s.packet.get());
    // av_read_frame hands over a reference that must be dropped whether or not the packet was of
    // our stream.
    av_packet_unref(s.packet.get());
    if (sent < 0 && sent != AVERROR(EAGAIN)) return s.Fail(ErrorText("decoding", sent));
  }
}

// Empty unless a call to Next returned Damaged.
const std::string& MediaDecoder::Problem() const { return state_->problem; }

}  // namespace platform
