/*
 * Runs libavcodec's encoder through one context at a time. ConfigureVideoEncoder builds the
 * context, Open starts it, Encode feeds it pictures and passes the packets on, and Close or a new
 * configuration destroys it. Encode without a picture starts the final drain, after which this
 * context takes no more pictures: coding further ones needs ConfigureVideoEncoder and Open again.
 */
#include "frameweaver/phonevideo/VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace {

constexpr const char* CODEC_NAME = "mpeg4";
constexpr int KEY_FRAME_INTERVAL = 12;
constexpr int LAMBDA_FACTOR = 118;  // one quantiser step in Lagrange units
constexpr int QUANTISER_MIN = 2;
constexpr int QUANTISER_MAX = 31;

}  // namespace

// Owns the library objects of one configuration. The free functions accept pointers that are still
// null, so a half-built context can be dropped by an early return.
struct VideoEncoder::Context {
  AVCodecContext* codec = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  bool open = false;

  ~Context() {
    avcodec_free_context(&codec);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
};

VideoEncoder::VideoEncoder(const ConverterOptions& options) : options_(options) {}
VideoEncoder::~VideoEncoder() = default;

// The old context goes first and the new one is stored only at the very end, so after a failure
// there is no context and Open returns false.
bool VideoEncoder::ConfigureVideoEncoder(int bitRate, int bitRateTolerance) {
  context_.reset();
  bitRate_ = bitRate;
  const AVCodec* codec = avcodec_find_encoder_by_name(CODEC_NAME);
  if (!codec) return false;
  auto context = std::make_unique<Context>();
  context->codec = avcodec_alloc_context3(codec);
  if (!context->codec || !context->frame || !context->packet) return false;

  // What is not set here keeps the library's default.
  AVCodecContext* c = context->codec;
  c->bit_rate = bitRate;
  c->bit_rate_tolerance = bitRateTolerance;
  c->flags = AV_CODEC_FLAG_GLOBAL_HEADER;  // VOS/VO/VOL go to the extradata, for "esds"
  c->width = options_.width;
  c->height = options_.height;
  c->coded_width = options_.width;
  c->coded_height = options_.height;
  // One tick is one frame, so pts takes the slot number directly: at 15 frames per second, slot 30
  // is second 2.
  c->time_base = AVRational{1, options_.frame_rate};
  c->framerate = AVRational{options_.frame_rate, 1};
  c->gop_size = KEY_FRAME_INTERVAL;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  // Without B-frames the packets come out in picture order, which matters because the receiver is
  // given no timestamps.
  c->max_b_frames = 0;
  c->qmin = QUANTISER_MIN;
  c->qmax = QUANTISER_MAX;
  c->max_qdiff = 3;
  c->qcompress = 0.5f;
  c->qblur = 0.5f;
  c->b_quant_factor = 1.25f;
  c->b_quant_offset = 1.25f;
  c->i_quant_factor = -0.8f;
  c->i_quant_offset = 0.0f;
  c->profile = FF_PROFILE_UNKNOWN;
  c->level = FF_LEVEL_UNKNOWN;
  c->workaround_bugs = FF_BUG_AUTODETECT;
  c->thread_count = 1;
  c->sample_aspect_ratio = AVRational{0, 1};
  // Settings that are encoder options rather than context fields. The buffer aggressivity
  // (1.0) and the quantiser biases are left at the library default, which is that value.
  constexpr int SEARCH = AV_OPT_SEARCH_CHILDREN;
  // The limits are in Lagrange units, 2 * 118 = 236 to 31 * 118 = 3658, matching qmin and qmax.
  // The child search also reaches the codec's private options.
  bool set = av_opt_set(c, "motion_est", "epzs", SEARCH) >= 0 &&
             av_opt_set(c, "rc_eq", "tex^qComp", SEARCH) >= 0 &&
             av_opt_set_int(c, "lmin", QUANTISER_MIN * LAMBDA_FACTOR, SEARCH) >= 0 &&
             av_opt_set_int(c, "lmax", QUANTISER_MAX * LAMBDA_FACTOR, SEARCH) >= 0 &&
             av_opt_set_int(c, "mblmin", QUANTISER_MIN * LAMBDA_FACTOR, SEARCH) >= 0 &&
             av_opt_set_int(c, "mblmax", QUANTISER_MAX * LAMBDA_FACTOR, SEARCH) >= 0 &&
             av_opt_set_int(c, "ildctcmp", FF_CMP_VSAD, SEARCH) >= 0 &&
             av_opt_set_int(c, "nssew", 8, SEARCH) >= 0;
  if (!set) return false;
  context_ = std::move(context);
  return true;
}

bool VideoEncoder::Open() {
  if (!context_) return false;
  if (context_->open) return true;
  context_->open = avcodec_open2(context_->codec, nullptr, nullptr) >= 0;
  return context_->open;
}

void VideoEncoder::Close() { context_.reset(); }

bool VideoEncoder::IsOpen() const { return context_ && context_->open; }

bool VideoEncoder::Encode(const EncoderPicture* picture, int64_t slot, const FrameReceiver& receive) {
  if (!IsOpen()) return false;
  AVCodecContext* c = context_->codec;
  AVFrame* frame = nullptr;
  if (picture) {
    // Not reference counted, so the library copies the planes it needs to keep.
    frame = context_->frame;
    // Unref resets every field, so format, size and pts are filled in anew for each picture.
    av_frame_unref(frame);
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = options_.width;
    frame->height = options_.height;
    for (int i = 0; i < 3; ++i) {
      frame->data[i] = const_cast<uint8_t*>(picture->planes[i]);
      frame->linesize[i] = picture->lineSizes[i];
    }
    frame->pts = slot;
  }
  // A null frame puts the encoder into draining mode.
  int sent = avcodec_send_frame(c, frame);
  if (frame) {
    // The planes belong to the caller and may be gone after this call, so the reused frame must
    // not keep pointing at them.
    for (int i = 0; i < 3; ++i) frame->data[i] = nullptr;
  }
  if (sent == AVERROR_EOF) return true;  // already drained
  if (sent < 0) return false;
  AVPacket* packet = context_->packet;
  for (;;) {
    int got = avcodec_receive_packet(c, packet);
    // Both are normal ends: EAGAIN means that more input is needed, EOF that the drain is
    // complete.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0) return false;
    // The span points into the packet, which is released right after, so the receiver has to copy
    // what it keeps.
    receive(std::span<const uint8_t>(packet->data, static_cast<size_t>(packet->size)),
            (packet->flags & AV_PKT_FLAG_KEY) != 0);
    av_packet_unref(packet);
  }
}

std::string VideoEncoder::CodecName() const { return CODEC_NAME; }

std::span<const uint8_t> VideoEncoder::GlobalHeader() const {
  // The bytes belong to the context, so the view ends with Close or a new configuration.
  if (!IsOpen() || !context_->codec->extradata) return {};
  return {context_->codec->extradata, static_cast<size_t>(context_->codec->extradata_size)};
}
