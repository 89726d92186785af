#include "tools/reelpress/AviToWmv.h"

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/media/FfmpegEncoding.h"
#include "platform/media/FfmpegHandles.h"
#include "platform/media/PartFile.h"
#include "platform/thread/BoundedQueue.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

using platform::ffmpeg::AvError;
using platform::ffmpeg::CodecPtr;
using platform::ffmpeg::EncodeFrame;
using platform::ffmpeg::FramePtr;
using platform::ffmpeg::InputPtr;
using platform::ffmpeg::OutputPtr;
using platform::ffmpeg::PacketPtr;
using platform::ffmpeg::ScalerPtr;
using platform::ffmpeg::SoundFrameEncoder;

// A fixed quantiser keeps the intermediate WMV sharp whatever the picture size.
constexpr int VIDEO_QUANTISER = 3;
constexpr int VIDEO_KEY_INTERVAL = 12;
constexpr int64_t AUDIO_BIT_RATE_PER_CHANNEL = 64000;
constexpr int MAX_AUDIO_RATE = 48000;  // the WMA encoder's limit
constexpr AVRational DEFAULT_FRAME_RATE = {12, 1};
// Converted pictures and sound waiting for the encoders: a few frames of slack between the
// two threads.
constexpr size_t QUEUED_ITEMS = 8;
constexpr size_t KEPT_PICTURES = QUEUED_ITEMS + 4;

// True when two decoded pictures hold the same pixels. A slide show repeats most of its
// frames, and a repeated frame need not be converted again.
bool SamePicture(const AVFrame* a, const AVFrame* b) {
  if (a->format != b->format || a->width != b->width || a->height != b->height) return false;
  auto format = static_cast<AVPixelFormat>(a->format);
  const AVPixFmtDescriptor* description = av_pix_fmt_desc_get(format);
  if (description == nullptr || (description->flags & AV_PIX_FMT_FLAG_PAL) != 0) return false;
  for (int plane = 0; plane < av_pix_fmt_count_planes(format); ++plane) {
    int bytes = av_image_get_linesize(format, a->width, plane);
    bool chroma = (plane == 1 || plane == 2) && (description->flags & AV_PIX_FMT_FLAG_RGB) == 0;
    int rows = chroma ? AV_CEIL_RSHIFT(a->height, description->log2_chroma_h) : a->height;
    if (bytes < 0) return false;
    for (int y = 0; y < rows; ++y) {
      const uint8_t* lineA = a->data[plane] + static_cast<ptrdiff_t>(y) * a->linesize[plane];
      const uint8_t* lineB = b->data[plane] + static_cast<ptrdiff_t>(y) * b->linesize[plane];
      if (std::memcmp(lineA, lineB, static_cast<size_t>(bytes)) != 0) return false;
    }
  }
  return true;
}

// What the reading thread hands to the writing thread, in the order in which the single
// thread of old wrote it, so that the file is the same whatever the two threads' timing.
struct Converted {
  enum class Kind { Picture, Sound, PicturesEnd, SoundEnd, Failed };
  Kind kind;
  FramePtr picture;                // Picture: of the WMV's size and format, to be encoded
  std::vector<PacketPtr> packets;  // Sound, SoundEnd: coded sound, ready for the file
  std::string problem;             // Failed
};

struct InputStream {
  int index = -1;
  AVStream* stream = nullptr;
  CodecPtr decoder;
};

class WmvConverter {
 public:
  explicit WmvConverter(const WmvRequest& request) : request_(request) {}
  ~WmvConverter() = default;
  WmvConverter(const WmvConverter&) = delete;
  WmvConverter& operator=(const WmvConverter&) = delete;

  bool Run(const std::string& writePath) {
    return OpenInput() && OpenOutput(writePath) && Convert() && Finish();
  }

  std::string problem;

 private:
  bool Fail(std::string why) {
    problem = std::move(why);
    return false;
  }

  bool OpenInput() {
    AVDictionary* options = nullptr;
    // Only local files: a reference file must not make us fetch from elsewhere.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    int opened = avformat_open_input(&raw, request_.inputPath.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened == AVERROR_INVALIDDATA) return Fail(request_.inputPath + ": not a video file this program can read");
    if (opened < 0) return Fail(AvError(request_.inputPath, opened));
    input_.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) {
      return Fail(request_.inputPath + ": not a video file this program can read");
    }
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
      AVStream* stream = raw->streams[i];
      AVMediaType type = stream->codecpar->codec_type;
      if (type == AVMEDIA_TYPE_VIDEO && video_.index < 0 &&
          !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        video_.index = static_cast<int>(i);
        video_.stream = stream;
      } else if (type == AVMEDIA_TYPE_AUDIO && audio_.index < 0) {
        audio_.index = static_cast<int>(i);
        audio_.stream = stream;
      } else {
        stream->discard = AVDISCARD_ALL;
      }
    }
    if (video_.index < 0) return Fail(request_.inputPath + ": the file has no video");
    if (!OpenDecoder(video_)) return Fail(request_.inputPath + ": the video cannot be decoded");
    if (audio_.index >= 0 && !OpenDecoder(audio_)) {
      return Fail(request_.inputPath + ": the sound cannot be decoded");
    }
    return true;
  }

  static bool OpenDecoder(InputStream& in) {
    const AVCodec* codec = avcodec_find_decoder(in.stream->codecpar->codec_id);
    if (!codec) return false;
    in.decoder.reset(avcodec_alloc_context3(codec));
    if (!in.decoder || avcodec_parameters_to_context(in.decoder.get(), in.stream->codecpar) < 0) {
      return false;
    }
    in.decoder->pkt_timebase = in.stream->time_base;
    return avcodec_open2(in.decoder.get(), codec, nullptr) >= 0;
  }

  bool OpenOutput(const std::string& writePath) {
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, "asf", nullptr) < 0 || !raw) {
      return Fail("the ASF writer is not available");
    }
    output_.reset(raw);
    if (!OpenVideoEncoder()) return false;
    if (audio_.index >= 0 && !OpenAudioEncoder()) return false;
    int opened = avio_open(&raw->pb, writePath.c_str(), AVIO_FLAG_WRITE);
    if (opened < 0) return Fail(AvError(request_.outputPath, opened));
    // The WMA encoder stamps its first packet before zero (its start-up delay). Left as it
    // is, so that the pictures start at zero instead of everything being moved later.
    raw->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
    // Packets wait until every stream has one, however far one runs ahead, so that they are
    // written in the order of their stamps whichever stream's reach the writer first: the
    // pictures held on through a long still all come at once, with the picture after it.
    raw->max_interleave_delta = 0;
    int written = avformat_write_header(raw, nullptr);
    if (written < 0) return Fail(AvError(request_.outputPath, written));
    return true;
  }

  AVStream* NewStream(AVCodecContext* encoder) {
    AVStream* stream = avformat_new_stream(output_.get(), nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder) < 0) return nullptr;
    stream->time_base = encoder->time_base;
    return stream;
  }

  bool OpenVideoEncoder() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMV2);
    if (!codec) return Fail("the WMV2 encoder is not available");
    videoEncoder_.reset(avcodec_alloc_context3(codec));
    if (!videoEncoder_) return Fail("out of memory");
    AVRational rate = video_.stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = video_.stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = DEFAULT_FRAME_RATE;
    AVCodecContext* c = videoEncoder_.get();
    c->width = request_.width;
    c->height = request_.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = av_inv_q(rate);
    c->framerate = rate;
    c->gop_size = VIDEO_KEY_INTERVAL;
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * VIDEO_QUANTISER;
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int opened = avcodec_open2(c, codec, nullptr);
    if (opened < 0) return Fail(AvError("opening the WMV2 encoder", opened));
    videoOut_ = NewStream(c);
    if (!videoOut_) return Fail("out of memory");
    videoTimeBase_ = c->time_base;
    return true;
  }

  bool OpenAudioEncoder() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (!codec) return Fail("the WMA encoder is not available");
    audioEncoder_.reset(avcodec_alloc_context3(codec));
    if (!audioEncoder_) return Fail("out of memory");
    const AVCodecContext* in = audio_.decoder.get();
    AVCodecContext* c = audioEncoder_.get();
    int channels = in->ch_layout.nb_channels >= 2 ? 2 : 1;
    av_channel_layout_default(&c->ch_layout, channels);
    c->sample_rate = in->sample_rate > 0 && in->sample_rate <= MAX_AUDIO_RATE ? in->sample_rate : 44100;
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->bit_rate = AUDIO_BIT_RATE_PER_CHANNEL * channels;
    c->time_base = AVRational{1, c->sample_rate};
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int opened = avcodec_open2(c, codec, nullptr);
    if (opened < 0) return Fail(AvError("opening the WMA encoder", opened));
    audioOut_ = NewStream(c);
    if (!audioOut_) return Fail("out of memory");

    return true;
  }

  // One thread reads, decodes and converts while this one encodes and writes.
  bool Convert() {
    // The stream's time base is final once the header is written.
    if (audioOut_ != nullptr) {
      const AVCodecContext* in = audio_.decoder.get();
      std::string why =
          sound_.Open(audioEncoder_.get(), in->ch_layout, in->sample_fmt, in->sample_rate, audioOut_->time_base,
                      audioOut_->index);
      if (!why.empty()) return Fail(std::move(why));
    }
    BoundedQueue<Converted> queue(QUEUED_ITEMS);
    std::thread reader([&] {
      Read(queue);
      queue.Close();
    });
    bool written = Write(queue);
    if (!written) queue.Abort();
    reader.join();
    return written;
  }

  // The reading side. It owns the input, its decoders, the scaler, the resampler and the
  // sound encoder.

  void Read(BoundedQueue<Converted>& queue) {
    queue_ = &queue;
    PacketPtr packet(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    if (!packet || !frame_) {
      ReadFailed("out of memory");
      return;
    }
    for (;;) {
      int read = av_read_frame(input_.get(), packet.get());
      if (read == AVERROR_EOF) break;
      if (read < 0) {
        ReadFailed(AvError("reading " + request_.inputPath, read));
        return;
      }
      bool ok = true;
      if (packet->stream_index == video_.index) {
        ok = Decode(video_, packet.get());
      } else if (packet->stream_index == audio_.index) {
        ok = Decode(audio_, packet.get());
      }
      av_packet_unref(packet.get());
      if (!ok) return;
    }
    if (!Decode(video_, nullptr)) return;
    if (audio_.index >= 0 && !Decode(audio_, nullptr)) return;
    int64_t declared = video_.stream->nb_frames;
    if (declared > 0 && picturesHanded_ < declared) {
      ReadFailed(request_.inputPath + ": the file is damaged (it ends after " + std::to_string(picturesHanded_) +
                 " of its " + std::to_string(declared) + " pictures)");
      return;
    }
    if (!Hand(Converted::Kind::PicturesEnd)) return;
    if (audio_.index < 0) return;
    // The last part frame, padded with silence, and what the encoder still holds.
    std::vector<PacketPtr> last;
    if (std::string why = sound_.Finish(last); !why.empty()) {
      ReadFailed(std::move(why));
      return;
    }
    Hand(Converted::Kind::SoundEnd, nullptr, std::move(last));
  }

  // False when the writing side has stopped.
  bool Hand(Converted::Kind kind, FramePtr picture = nullptr, std::vector<PacketPtr> packets = {}) {
    return queue_->Push(Converted{kind, std::move(picture), std::move(packets), {}});
  }

  bool ReadFailed(std::string why) {
    queue_->Push(Converted{Converted::Kind::Failed, nullptr, {}, std::move(why)});
    return false;
  }

  // Sends one packet (nothing: the end) and handles every frame that comes out.
  bool Decode(InputStream& in, const AVPacket* packet) {
    int sent = avcodec_send_packet(in.decoder.get(), packet);
    if (sent < 0 && sent != AVERROR_EOF) return ReadFailed(request_.inputPath + ": the file is damaged");
    for (;;) {
      int got = avcodec_receive_frame(in.decoder.get(), frame_.get());
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
      if (got < 0) return ReadFailed(request_.inputPath + ": the file is damaged");
      bool ok = &in == &video_ ? TakePicture() : TakeSound();
      av_frame_unref(frame_.get());
      if (!ok) return false;
    }
  }

  bool TakePicture() {
    AVFrame* in = frame_.get();
    int64_t stamp = in->best_effort_timestamp;
    int64_t pts = nextPicturePts_;
    if (stamp != AV_NOPTS_VALUE) {
      int64_t start = video_.stream->start_time != AV_NOPTS_VALUE ? video_.stream->start_time : 0;
      pts = av_rescale_q(stamp - start, video_.stream->time_base, videoTimeBase_);
    }
    // A gap between stamps is the picture before held on: an AVI's empty chunks reach no
    // decoder. Never more pictures than the file declares, whatever its stamps say.
    while (lastPicture_ && nextPicturePts_ < pts && !AllDeclaredHanded()) {
      if (!HandPicture(FramePtr(av_frame_clone(lastPicture_.get())))) return false;
    }

    bool repeat = lastInput_ && SamePicture(in, lastInput_.get());
    // A repeat shares the converted pixels of the picture it repeats.
    FramePtr picture = repeat ? FramePtr(av_frame_clone(lastPicture_.get())) : ConvertPicture(in);
    if (!picture) return repeat ? ReadFailed("out of memory") : false;
    if (pts < nextPicturePts_) pts = nextPicturePts_;  // the encoder needs rising stamps
    nextPicturePts_ = pts;
    if (!repeat) Remember(in, *picture);
    return HandPicture(std::move(picture));
  }

  bool AllDeclaredHanded() const {
    return video_.stream->nb_frames > 0 && picturesHanded_ >= video_.stream->nb_frames;
  }

  // Hands a picture on at the next stamp.
  bool HandPicture(FramePtr picture) {
    if (!picture) return ReadFailed("out of memory");
    picture->pts = nextPicturePts_++;
    ++picturesHanded_;
    return Hand(Converted::Kind::Picture, std::move(picture));
  }

  // Keeps a new input and its converted picture for the next comparison; when they cannot be
  // kept, there is nothing to compare with and the next picture is converted.
  void Remember(const AVFrame* in, const AVFrame& picture) {
    lastInput_.reset(av_frame_clone(in));
    lastPicture_.reset(av_frame_clone(&picture));
    if (!lastInput_ || !lastPicture_) {
      lastInput_.reset();
      lastPicture_.reset();
    }
  }

  FramePtr ConvertPicture(const AVFrame* in) {
    // Bilinear: a little softer than bicubic on a downscale, in half the time.
    scaler_.reset(sws_getCachedContext(scaler_.release(), in->width, in->height,
                                       static_cast<AVPixelFormat>(in->format), request_.width,
                                       request_.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                       nullptr, nullptr));
    if (!scaler_) {
      ReadFailed("the pictures cannot be converted");
      return nullptr;
    }
    FramePtr picture = FreePicture();
    if (!picture) {
      ReadFailed("out of memory");
      return nullptr;
    }
    sws_scale(scaler_.get(), in->data, in->linesize, 0, in->height, picture->data, picture->linesize);
    return picture;
  }

  // A picture buffer that neither the queue nor the encoder holds any more; new ones only
  // while few are in use, since a fresh buffer costs page faults on every frame.
  FramePtr FreePicture() {
    for (const FramePtr& kept : pictures_) {
      if (av_frame_is_writable(kept.get())) return FramePtr(av_frame_clone(kept.get()));
    }
    FramePtr picture(av_frame_alloc());
    if (!picture) return nullptr;
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = request_.width;
    picture->height = request_.height;
    if (av_frame_get_buffer(picture.get(), 0) < 0) return nullptr;
    if (pictures_.size() < KEPT_PICTURES) pictures_.emplace_back(av_frame_clone(picture.get()));
    return picture;
  }

  // Encodes the whole encoder frames queued and hands their packets on.
  bool TakeSound() {
    std::vector<PacketPtr> packets;
    std::string why = sound_.Add(frame_->extended_data, frame_->nb_samples, packets);
    return why.empty() ? Hand(Converted::Kind::Sound, nullptr, std::move(packets)) : ReadFailed(std::move(why));
  }

  // The writing side. It owns the picture encoder and the output.

  bool Write(BoundedQueue<Converted>& queue) {
    bool picturesEnded = false;
    bool soundEnded = audio_.index < 0;
    while (auto item = queue.Pop()) {
      bool ok = true;
      switch (item->kind) {
        case Converted::Kind::Picture: ok = EncodeVideo(item->picture.get()); break;
        case Converted::Kind::Sound: ok = WritePackets(item->packets); break;
        case Converted::Kind::PicturesEnd:
          ok = EncodeVideo(nullptr);
          picturesEnded = true;
          break;
        case Converted::Kind::SoundEnd:
          ok = WritePackets(item->packets);
          soundEnded = true;
          break;
        case Converted::Kind::Failed: return Fail(std::move(item->problem));
      }
      if (!ok) return false;
    }
    return (picturesEnded && soundEnded) || Fail(request_.inputPath + ": the conversion stopped early");
  }

  bool EncodeVideo(const AVFrame* picture) {
    std::vector<PacketPtr> packets;
    std::string why = EncodeFrame(videoEncoder_.get(), picture, videoOut_->time_base, videoOut_->index, packets);
    return (why.empty() || Fail(std::move(why))) && WritePackets(packets);
  }

  bool WritePackets(std::vector<PacketPtr>& packets) {
    for (PacketPtr& packet : packets) {
      int written = av_interleaved_write_frame(output_.get(), packet.get());
      if (written < 0) return Fail(AvError("writing " + request_.outputPath, written));
    }
    return true;
  }

  bool Finish() {
    int done = av_write_trailer(output_.get());
    if (done < 0) return Fail(AvError("writing " + request_.outputPath, done));
    int closed = avio_closep(&output_->pb);
    if (closed < 0) return Fail(AvError("writing " + request_.outputPath, closed));
    return true;
  }

  const WmvRequest& request_;
  InputPtr input_;
  OutputPtr output_;
  InputStream video_;
  InputStream audio_;
  CodecPtr videoEncoder_;
  CodecPtr audioEncoder_;
  AVStream* videoOut_ = nullptr;
  AVStream* audioOut_ = nullptr;

  // The reading side's own; what it needs of the picture encoder and the streams is copied
  // before it starts.
  BoundedQueue<Converted>* queue_ = nullptr;
  FramePtr frame_;
  FramePtr lastInput_;
  FramePtr lastPicture_;
  std::vector<FramePtr> pictures_;
  ScalerPtr scaler_;
  AVRational videoTimeBase_{1, 1};
  SoundFrameEncoder sound_;
  int64_t nextPicturePts_ = 0;
  int64_t picturesHanded_ = 0;
};

}  // namespace

bool ConvertToWmv(const WmvRequest& request, std::string& problem) {
  auto part = platform::PartFile::Create(request.outputPath, problem);
  if (!part) return false;
  // The finished file is renamed over the target, so that a failed run never leaves a part
  // file under the name the caller waits for.
  {
    WmvConverter converter(request);
    if (!converter.Run(part->Path())) {
      problem = converter.problem;
      return false;
    }
  }
  return part->Commit(problem);
}
