#include "frameweaver/output/ModernVideoWriter.h"

#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "common/ByteReader.h"
#include "frameweaver/project/OutputKind.h"
#include "platform/media/FfmpegEncoding.h"
#include "platform/media/FfmpegHandles.h"
#include "platform/media/PartFile.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace {

using namespace platform::ffmpeg;  // the handles and encoder calls shared with reelpress

// A key picture every ten seconds at most, so that a seek never decodes far.
constexpr int KEY_INTERVAL_SECONDS = 10;
// Sound is coded this far ahead of the pictures, so the muxer always has both to interleave.
constexpr double SOUND_AHEAD_SECONDS = 1.0;

constexpr int64_t AAC_BIT_RATE = 160000;
constexpr int AAC_SAMPLE_RATE = 44100;
constexpr int64_t OPUS_BIT_RATE = 128000;
constexpr int OPUS_SAMPLE_RATE = 48000;  // the only rate Opus codes at

struct Codecs {
  const char* muxer;
  const char* video;
  const char* sound;
  AVSampleFormat soundFormat;
  int soundRate;
  int64_t soundBitRate;
};

Codecs CodecsOf(int32_t kind) {
  if (kind == OUTPUT_WEBM) return {"webm", "libvpx-vp9", "libopus", AV_SAMPLE_FMT_FLT, OPUS_SAMPLE_RATE, OPUS_BIT_RATE};
  return {"mp4", "libx264", "aac", AV_SAMPLE_FMT_FLTP, AAC_SAMPLE_RATE, AAC_BIT_RATE};
}

int Even(int side) { return side + (side & 1); }

// The encoder's private options for the kind's codec.
AVDictionary* VideoOptions(const ModernVideoFormat& format) {
  AVDictionary* options = nullptr;
  av_dict_set_int(&options, "crf", format.options.crf, 0);
  if (format.kind == OUTPUT_WEBM) {
    av_dict_set(&options, "deadline", "good", 0);
    av_dict_set_int(&options, "cpu-used", VpxCpuUsedOf(format.options.preset), 0);
    av_dict_set_int(&options, "row-mt", 1, 0);
  } else {
    av_dict_set(&options, "preset", format.options.preset.c_str(), 0);
    av_dict_set(&options, "profile", "high", 0);
  }
  return options;
}

}  // namespace

// The encoders and the muxer. Every step returns empty when it worked, else why not.
class ModernVideoWriter::Coder {
 public:
  explicit Coder(const ModernVideoFormat& format) : format_(format), codecs_(CodecsOf(format.kind)) {}

  std::string Open(const std::string& path) {
    AVFormatContext* raw = nullptr;
    // The part file's name says nothing of its kind: the muxer is named. The name is kept for
    // the second pass that moves the MP4's index to the front.
    if (avformat_alloc_output_context2(&raw, nullptr, codecs_.muxer, path.c_str()) < 0 || !raw) {
      return std::string("the ") + codecs_.muxer + " writer is not available";
    }
    output_.reset(raw);
    if (std::string why = OpenVideoEncoder(); !why.empty()) return why;
    if (std::string why = OpenSoundEncoder(); !why.empty()) return why;
    int opened = avio_open(&raw->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (opened < 0) return AvError(path, opened);
    // Pictures wait for the sound track rather than being written without it.
    raw->max_interleave_delta = 0;
    AVDictionary* options = nullptr;
    if (format_.kind == OUTPUT_MP4) av_dict_set(&options, "movflags", "+faststart", 0);
    int written = avformat_write_header(raw, &options);
    av_dict_free(&options);
    if (written < 0) return AvError(path, written);
    return {};
  }

  std::string AddFrame(const FrameBuffer& frame) {
    if (frame != lastFrame_) {
      if (std::string why = Convert(frame); !why.empty()) return why;
      lastFrame_ = frame;
    }
    picture_->pts = frames_++;
    if (std::string why = CodePicture(picture_.get()); !why.empty()) return why;
    return CodeSoundUntil(static_cast<double>(frames_) / format_.framesPerSecond + SOUND_AHEAD_SECONDS);
  }

  std::string AttachSoundTrack(const std::string& wavPath) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    int opened = avformat_open_input(&raw, wavPath.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return AvError(wavPath, opened);
    soundInput_.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) return wavPath + ": not a sound file";
    int index = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) return wavPath + ": no sound in the file";
    soundInputIndex_ = index;
    const AVCodecParameters* parameters = raw->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    soundDecoder_.reset(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
    if (!soundDecoder_ || avcodec_parameters_to_context(soundDecoder_.get(), parameters) < 0 ||
        avcodec_open2(soundDecoder_.get(), codec, nullptr) < 0) {
      return wavPath + ": the sound cannot be decoded";
    }
    decoded_.reset(av_frame_alloc());
    if (!decoded_) return "out of memory";
    const AVCodecContext* in = soundDecoder_.get();
    return sound_.Open(soundEncoder_.get(), in->ch_layout, in->sample_fmt, in->sample_rate, soundStream_->time_base,
                       soundStream_->index);
  }

  bool HasSoundTrack() const { return soundInput_ != nullptr; }

  std::string Finish() {
    if (std::string why = CodeSoundUntil(std::numeric_limits<double>::infinity()); !why.empty()) return why;
    if (std::string why = CodePicture(nullptr); !why.empty()) return why;
    int done = av_write_trailer(output_.get());
    if (done < 0) return AvError("writing the video", done);
    int closed = avio_closep(&output_->pb);
    if (closed < 0) return AvError("writing the video", closed);
    return {};
  }

 private:
  AVStream* NewStream(const AVCodecContext* encoder) {
    AVStream* stream = avformat_new_stream(output_.get(), nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder) < 0) return nullptr;
    stream->time_base = encoder->time_base;
    return stream;
  }

  // The named encoder, to be set up and then opened by OpenWithStream.
  static std::string NewEncoder(const char* name, CodecPtr& encoder) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec) return std::string("the ") + name + " encoder is not available";
    encoder.reset(avcodec_alloc_context3(codec));
    return encoder ? std::string() : "out of memory";
  }

  // Opens a set-up encoder and gives the file a stream of what it codes.
  std::string OpenWithStream(AVCodecContext* c, AVDictionary* options, AVStream*& stream) {
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int opened = avcodec_open2(c, c->codec, &options);
    av_dict_free(&options);
    if (opened < 0) return AvError(std::string("opening the ") + c->codec->name + " encoder", opened);
    stream = NewStream(c);
    return stream ? std::string() : "out of memory";
  }

  std::string OpenVideoEncoder() {
    if (std::string why = NewEncoder(codecs_.video, video_); !why.empty()) return why;
    AVCodecContext* c = video_.get();
    // H.264 in 4:2:0 crops only by two lines, so an odd side is shown one line larger (the
    // stage's last line repeated); VP9 takes odd sides as they are.
    c->width = format_.kind == OUTPUT_MP4 ? Even(format_.width) : format_.width;
    c->height = format_.kind == OUTPUT_MP4 ? Even(format_.height) : format_.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, format_.framesPerSecond};
    c->framerate = AVRational{format_.framesPerSecond, 1};
    c->gop_size = format_.framesPerSecond * KEY_INTERVAL_SECONDS;
    c->thread_count = 0;  // as many as the machine has
    c->bit_rate = 0;      // quality alone decides (VP9's constant quality needs it said)
    // The pictures are converted with BT.601's matrix into the limited range.
    c->colorspace = AVCOL_SPC_SMPTE170M;
    c->color_range = AVCOL_RANGE_MPEG;
    if (std::string why = OpenWithStream(c, VideoOptions(format_), videoStream_); !why.empty()) return why;
    picture_.reset(av_frame_alloc());
    return picture_ ? std::string() : "out of memory";
  }

  std::string OpenSoundEncoder() {
    if (std::string why = NewEncoder(codecs_.sound, soundEncoder_); !why.empty()) return why;
    AVCodecContext* c = soundEncoder_.get();
    av_channel_layout_default(&c->ch_layout, 2);
    c->sample_rate = codecs_.soundRate;
    c->sample_fmt = codecs_.soundFormat;
    c->bit_rate = codecs_.soundBitRate;
    c->time_base = AVRational{1, c->sample_rate};
    return OpenWithStream(c, nullptr, soundStream_);
  }

  // The frame's pixels into a picture the encoder does not hold any more.
  std::string Convert(const FrameBuffer& frame) {
    if (frame->size() < BMP_FILE_HEADER_BYTES + BMP_INFO_HEADER_BYTES) return "a frame without its header";
    ByteReader info(FrameInfoHeader(frame));
    info.Skip(4);
    int32_t width = info.LE32Signed();   // biWidth
    int32_t height = info.LE32Signed();  // biHeight, positive: bottom-up
    info.Skip(2);
    uint16_t bits = info.LE16();  // biBitCount
    size_t stride = (static_cast<size_t>(format_.width) * 3 + 3) & ~size_t{3};
    std::span<const uint8_t> pixels = FramePixels(frame);
    if (width != format_.width || height != format_.height || bits != 24 ||
        pixels.size() < stride * static_cast<size_t>(height)) {
      return "a frame that is not of the stage's size";
    }
    if (!picture_->buf[0] || !av_frame_is_writable(picture_.get())) {
      av_frame_unref(picture_.get());
      picture_->format = AV_PIX_FMT_YUV420P;
      picture_->width = video_->width;
      picture_->height = video_->height;
      if (av_frame_get_buffer(picture_.get(), 0) < 0) return "out of memory";
    }
    scaler_.reset(sws_getCachedContext(scaler_.release(), width, height, AV_PIX_FMT_BGR24, width, height,
                                       AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler_) return "the pictures cannot be converted";
    // The last row first, read upwards.
    const uint8_t* top[1] = {pixels.data() + stride * static_cast<size_t>(height - 1)};
    const int topStride[1] = {-static_cast<int>(stride)};
    sws_scale(scaler_.get(), top, topStride, 0, height, picture_->data, picture_->linesize);
    RepeatLastLines(width, height);
    return {};
  }

  // A coded size one larger than the stage repeats the stage's last column and row.
  void RepeatLastLines(int width, int height) {
    uint8_t* luma = picture_->data[0];
    int pitch = picture_->linesize[0];
    if (video_->width > width) {
      for (int y = 0; y < height; ++y) luma[y * pitch + width] = luma[y * pitch + width - 1];
    }
    if (video_->height > height) {
      std::memcpy(luma + height * pitch, luma + (height - 1) * pitch, static_cast<size_t>(video_->width));
    }
  }

  // Codes one picture (nothing: the end) and writes what comes out. Each lasts one frame,
  // the last one included, which the muxer could only guess.
  std::string CodePicture(const AVFrame* picture) {
    std::vector<PacketPtr> packets;
    std::string why = EncodeFrame(video_.get(), picture, videoStream_->time_base, videoStream_->index, packets);
    if (!why.empty()) return why;
    for (PacketPtr& packet : packets) packet->duration = av_rescale_q(1, video_->time_base, videoStream_->time_base);
    return Write(packets);
  }

  // Decodes and codes the sound track up to a time in seconds, and to its end past that.
  std::string CodeSoundUntil(double seconds) {
    if (!soundInput_ || soundEnded_) return {};
    PacketPtr packet(av_packet_alloc());
    if (!packet) return "out of memory";
    while (!soundEnded_ && static_cast<double>(sound_.SamplesEncoded()) < seconds * soundEncoder_->sample_rate) {
      int read = av_read_frame(soundInput_.get(), packet.get());
      if (read < 0 && read != AVERROR_EOF) return AvError("reading the sound track", read);
      bool end = read == AVERROR_EOF;
      if (!end && packet->stream_index != soundInputIndex_) {
        av_packet_unref(packet.get());
        continue;
      }
      int sent = avcodec_send_packet(soundDecoder_.get(), end ? nullptr : packet.get());
      av_packet_unref(packet.get());
      if (sent < 0) return AvError("decoding the sound track", sent);
      if (std::string why = CodeDecodedSound(); !why.empty()) return why;
      if (end) {
        std::vector<PacketPtr> packets;
        if (std::string why = sound_.Finish(packets); !why.empty()) return why;
        soundEnded_ = true;
        return Write(packets);
      }
    }
    return {};
  }

  std::string CodeDecodedSound() {
    for (;;) {
      int got = avcodec_receive_frame(soundDecoder_.get(), decoded_.get());
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return {};
      if (got < 0) return AvError("decoding the sound track", got);
      std::vector<PacketPtr> packets;
      std::string why = sound_.Add(decoded_->extended_data, decoded_->nb_samples, packets);
      av_frame_unref(decoded_.get());
      if (why.empty()) why = Write(packets);
      if (!why.empty()) return why;
    }
  }

  std::string Write(std::vector<PacketPtr>& packets) {
    for (PacketPtr& packet : packets) {
      int written = av_interleaved_write_frame(output_.get(), packet.get());
      if (written < 0) return AvError("writing the video", written);
    }
    return {};
  }

  const ModernVideoFormat format_;
  const Codecs codecs_;
  OutputPtr output_;
  CodecPtr video_;
  CodecPtr soundEncoder_;
  AVStream* videoStream_ = nullptr;
  AVStream* soundStream_ = nullptr;
  FramePtr picture_;
  FrameBuffer lastFrame_;
  ScalerPtr scaler_;
  int64_t frames_ = 0;

  InputPtr soundInput_;
  int soundInputIndex_ = -1;
  CodecPtr soundDecoder_;
  FramePtr decoded_;
  SoundFrameEncoder sound_;
  bool soundEnded_ = false;
};

std::unique_ptr<ModernVideoWriter> ModernVideoWriter::Create(const std::string& target,
                                                             const ModernVideoFormat& format,
                                                             const std::function<void(const std::string&)>& partNamed,
                                                             std::string& problem) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });  // the library's notes are not for our users
  if (format.width <= 0 || format.height <= 0 || format.framesPerSecond <= 0) {
    problem = "no picture size";
    return nullptr;
  }
  auto part = platform::PartFile::Create(target, problem, partNamed);
  if (!part) return nullptr;
  auto coder = std::make_unique<Coder>(format);
  problem = coder->Open(part->Path());
  if (!problem.empty()) return nullptr;
  return std::unique_ptr<ModernVideoWriter>(new ModernVideoWriter(std::move(part), std::move(coder)));
}

ModernVideoWriter::ModernVideoWriter(std::unique_ptr<platform::PartFile> part, std::unique_ptr<Coder> coder)
    : part_(std::move(part)), coder_(std::move(coder)) {}

// The coder closes its file before the part file is removed.
ModernVideoWriter::~ModernVideoWriter() { coder_.reset(); }

bool ModernVideoWriter::Failed(std::string why) {
  problem_ = std::move(why);
  return false;
}

bool ModernVideoWriter::AddFrame(const FrameBuffer& frame) {
  std::string why = coder_->AddFrame(frame);
  return why.empty() || Failed(std::move(why));
}

bool ModernVideoWriter::AttachSoundTrack(const std::string& wavPath) {
  if (coder_->HasSoundTrack()) return Failed("the sound track is attached already");
  std::string why = coder_->AttachSoundTrack(wavPath);
  return why.empty() || Failed(std::move(why));
}

bool ModernVideoWriter::HasSoundTrack() const { return coder_->HasSoundTrack(); }

bool ModernVideoWriter::Finish() {
  std::string why = coder_->Finish();
  if (!why.empty()) return Failed(std::move(why));
  return part_->Commit(problem_);
}
