/*
 * Turns frames into stream-stamped packets and fits sound of one format to an encoder that wants
 * another. Sound passes through the resampler into a sample queue, is cut from there into
 * encoder-sized frames, and leaves through EncodeFrame as packets appended to the caller's list.
 * Open must succeed before Add, Add may be called repeatedly, and Finish comes once at the end
 * because it puts the encoder into its draining state. Errors travel as text, with an empty string
 * for success.
 */
#include "platform/media/FfmpegEncoding.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace platform::ffmpeg {

namespace {

// The frame size of encoders that take any (PCM and the like).
constexpr int ANY_FRAME_SIZE = 2048;

}  // namespace

std::string AvError(const std::string& what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof(text));
  return what + ": " + text;
}

std::string EncodeFrame(AVCodecContext* encoder, const AVFrame* frame, AVRational streamTimeBase, int streamIndex,
                        std::vector<PacketPtr>& packets) {
  // A null frame starts draining. The encoder then accepts no further frames.
  int sent = avcodec_send_frame(encoder, frame);
  if (sent < 0) return AvError("encoding", sent);
  // One frame may yield no packet or several. Reading until EAGAIN also leaves the encoder ready
  // for the next send. Packets appended before an error stay in the list.
  for (;;) {
    PacketPtr packet(av_packet_alloc());
    if (!packet) return "out of memory";
    int got = avcodec_receive_packet(encoder, packet.get());
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return {};
    if (got < 0) return AvError("encoding", got);
    // With an encoder time base of 1/48000 and a stream time base of 1/1000, a stamp of 48000
    // becomes 1000.
    av_packet_rescale_ts(packet.get(), encoder->time_base, streamTimeBase);
    packet->stream_index = streamIndex;
    packets.push_back(std::move(packet));
  }
}

SoundFrameEncoder::~SoundFrameEncoder() = default;

std::string SoundFrameEncoder::Open(AVCodecContext* encoder, const AVChannelLayout& inputLayout,
                                    AVSampleFormat inputFormat, int inputRate, AVRational streamTimeBase,
                                    int streamIndex) {
  encoder_ = encoder;
  streamTimeBase_ = streamTimeBase;
  streamIndex_ = streamIndex;
  // A frame size of 0 means the encoder takes any length, so a fixed one is used to cut the queue.
  frameSize_ = encoder->frame_size > 0 ? encoder->frame_size : ANY_FRAME_SIZE;
  AVChannelLayout layout{};
  // An unspecified layout knows just its channel count, so FFmpeg's default layout for that count
  // stands in, such as stereo for 2.
  if (inputLayout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&layout, inputLayout.nb_channels);
  } else if (av_channel_layout_copy(&layout, &inputLayout) < 0) {
    return "out of memory";
  }
  SwrContext* resampler = nullptr;
  int made = swr_alloc_set_opts2(&resampler, &encoder->ch_layout, encoder->sample_fmt, encoder->sample_rate, &layout,
                                 inputFormat, inputRate, 0, nullptr);
  av_channel_layout_uninit(&layout);
  // Owned before the check, so a failing swr_init still frees it.
  resampler_.reset(resampler);
  if (made < 0 || swr_init(resampler) < 0) return "the sound format cannot be converted";
  // The size is just a starting capacity; av_audio_fifo_write enlarges the queue when more
  // arrives.
  fifo_.reset(av_audio_fifo_alloc(encoder->sample_fmt, encoder->ch_layout.nb_channels, frameSize_));
  if (!fifo_) return "out of memory";
  return {};
}

// Converts count samples (none: what the resampler still holds) into the queue.
std::string SoundFrameEncoder::Convert(const uint8_t* const* samples, int count) {
  FramePtr sound(av_frame_alloc());
  if (!sound) return "out of memory";
  sound->format = encoder_->sample_fmt;
  sound->sample_rate = encoder_->sample_rate;
  // An upper bound that includes samples held back from earlier calls. The real number is what
  // swr_convert returns, and just that many are queued.
  sound->nb_samples = swr_get_out_samples(resampler_.get(), count);
  if (av_channel_layout_copy(&sound->ch_layout, &encoder_->ch_layout) < 0) return "out of memory";
  if (sound->nb_samples <= 0) return {};
  if (av_frame_get_buffer(sound.get(), 0) < 0) return "out of memory";
  int converted = swr_convert(resampler_.get(), sound->data, sound->nb_samples, const_cast<const uint8_t**>(samples),
                              count);
  if (converted < 0) return AvError("converting the sound", converted);
  int queued = av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(sound->data), converted);
  if (queued < converted) return "out of memory";
  return {};
}

// Whole encoder frames of what is queued; at the end also the last part frame.
std::string SoundFrameEncoder::EncodeQueued(bool last, std::vector<PacketPtr>& packets) {
  // Tells whether the encoder accepts a final frame below its usual size.
  bool shortLast = (encoder_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
  for (int queued = av_audio_fifo_size(fifo_.get()); queued >= frameSize_ || (last && queued > 0);
       queued = av_audio_fifo_size(fifo_.get())) {
    // With a frame size of 1024 and 300 samples left at the end, this gives 300 if a short last
    // frame is allowed, else 1024 of which 724 stay silent.
    int samples = queued >= frameSize_ || !shortLast ? frameSize_ : queued;
    FramePtr chunk(av_frame_alloc());
    if (!chunk) return "out of memory";
    chunk->format = encoder_->sample_fmt;
    chunk->sample_rate = encoder_->sample_rate;
    chunk->nb_samples = samples;
    if (av_channel_layout_copy(&chunk->ch_layout, &encoder_->ch_layout) < 0) return "out of memory";
    if (av_frame_get_buffer(chunk.get(), 0) < 0) return "out of memory";
    // Silence goes in first and the queued samples overwrite its start, so whatever the queue
    // cannot fill is already padded.
    av_samples_set_silence(chunk->data, 0, samples, encoder_->ch_layout.nb_channels, encoder_->sample_fmt);
    av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(chunk->data), samples);
    // The position is counted in samples and converted to the encoder's time base. It must be
    // taken before encoded_ moves on, so that the first frame starts at 0.
    chunk->pts = av_rescale_q(encoded_, AVRational{1, encoder_->sample_rate}, encoder_->time_base);
    // Padding counts too, so the total can exceed the sound that was supplied.
    encoded_ += samples;
    if (std::string why = EncodeFrame(encoder_, chunk.get(), streamTimeBase_, streamIndex_, packets); !why.empty()) {
      return why;
    }
  }
  return {};
}

// Samples short of a whole frame stay queued for the next call, so packets may be empty after a
// successful one.
std::string SoundFrameEncoder::Add(const uint8_t* const* samples, int count, std::vector<PacketPtr>& packets) {
  if (std::string why = Convert(samples, count); !why.empty()) return why;
  return EncodeQueued(false, packets);
}

// The order matters: the resampler's remainder must reach the queue before the last frame is cut,
// and that frame must reach the encoder before the null frame ends it.
std::string SoundFrameEncoder::Finish(std::vector<PacketPtr>& packets) {
  if (std::string why = Convert(nullptr, 0); !why.empty()) return why;
  if (std::string why = EncodeQueued(true, packets); !why.empty()) return why;
  return EncodeFrame(encoder_, nullptr, streamTimeBase_, streamIndex_, packets);
}

}  // namespace platform::ffmpeg
