/*
 * Turns an MP3 event sound into interleaved 16-bit samples. DecodeSwfSound checks the format and
 * steps over the leading seek field, then DecodeMp3 runs the bytes through a parser that cuts them
 * into packets and a decoder that turns packets into frames. Drain empties the decoder after each
 * accepted packet, and AppendFrame converts what comes out. A sound that breaks off midway keeps
 * the samples gathered so far; null means there are none.
 */
#include "frameweaver/swfplayer/SwfSoundDecoder.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/media/FfmpegHandles.h"

namespace {

using platform::ffmpeg::CodecFreer;
using platform::ffmpeg::FrameFreer;
using platform::ffmpeg::PacketFreer;

constexpr int SOUND_FORMAT_MP3 = 2;
constexpr size_t SEEK_SAMPLES_BYTES = 2;

// Parser contexts have their own closing call, so unique_ptr needs this deleter.
struct ParserCloser {
  void operator()(AVCodecParserContext* parser) const { av_parser_close(parser); }
};

// Clamping first keeps loud samples from wrapping round: 1.5 gives 32767, and -1.0 gives -32767.
int16_t ToSample(float value) {
  return static_cast<int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

// Appends a decoded frame as interleaved 16-bit samples; false when the format changes
// mid-sound or the length limit is passed.
bool AppendFrame(const AVFrame& frame, PcmSound& pcm) {
  int channels = frame.ch_layout.nb_channels;
  // The first frame sets the format for the whole sound, since PcmSound holds one rate and one
  // channel count.
  if (pcm.sampleRate == 0) {
    pcm.sampleRate = frame.sample_rate;
    pcm.channels = channels;
  }
  if (channels != pcm.channels || frame.sample_rate != pcm.sampleRate || channels <= 0) return false;
  // Tested before anything is appended, so a frame that would pass the limit is dropped whole. At
  // 44100 Hz the limit is 600 * 44100 = 26,460,000 frames.
  if (pcm.FrameCount() + frame.nb_samples > int64_t{MAX_SOUND_SECONDS} * pcm.sampleRate) return false;
  auto format = static_cast<AVSampleFormat>(frame.format);
  for (int i = 0; i < frame.nb_samples; ++i) {
    for (int c = 0; c < channels; ++c) {
      // Planar formats (the P suffix) hold one array per channel; packed ones hold all channels in
      // array 0, where frame 3, channel 1 of a stereo sound is at 3 * 2 + 1 = 7.
      switch (format) {
        case AV_SAMPLE_FMT_FLTP:
          pcm.samples.push_back(ToSample(reinterpret_cast<const float*>(frame.extended_data[c])[i]));
          break;
        case AV_SAMPLE_FMT_FLT:
          pcm.samples.push_back(ToSample(reinterpret_cast<const float*>(frame.extended_data[0])[i * channels + c]));
          break;
        case AV_SAMPLE_FMT_S16P:
          pcm.samples.push_back(reinterpret_cast<const int16_t*>(frame.extended_data[c])[i]);
          break;
        case AV_SAMPLE_FMT_S16:
          pcm.samples.push_back(reinterpret_cast<const int16_t*>(frame.extended_data[0])[i * channels + c]);
          break;
        default:
          return false;
      }
    }
  }
  return true;
}

// Any non-zero result ends the loop as success, whether the decoder wants more input, is at its
// end or failed. False comes only from AppendFrame and tells the caller to stop.
bool Drain(AVCodecContext* codec, AVFrame* frame, PcmSound& pcm) {
  while (avcodec_receive_frame(codec, frame) == 0) {
    bool ok = AppendFrame(*frame, pcm);
    av_frame_unref(frame);
    if (!ok) return false;
  }
  return true;
}

std::shared_ptr<const PcmSound> DecodeMp3(std::span<const uint8_t> data) {
  const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_MP3);
  if (decoder == nullptr) return nullptr;
  std::unique_ptr<AVCodecContext, CodecFreer> codec(avcodec_alloc_context3(decoder));
  std::unique_ptr<AVCodecParserContext, ParserCloser> parser(av_parser_init(AV_CODEC_ID_MP3));
  std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  if (!codec || !parser || !packet || !frame || avcodec_open2(codec.get(), decoder, nullptr) < 0) return nullptr;

  // The parser reads past its input by up to the padding; it gets a padded copy.
  std::vector<uint8_t> padded(data.begin(), data.end());
  padded.resize(data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  auto pcm = std::make_shared<PcmSound>();
  const uint8_t* at = padded.data();
  // The parser takes an int, so the size is capped before the cast. The padding is not counted.
  int remaining = static_cast<int>(std::min<size_t>(data.size(), INT32_MAX / 2));
  bool going = true;
  while (going) {
    uint8_t* out = nullptr;
    int outSize = 0;
    // Once remaining is 0, calls with no input make the parser hand out the frame it still holds.
    int used = av_parser_parse2(parser.get(), codec.get(), &out, &outSize, at, remaining, AV_NOPTS_VALUE,
                                AV_NOPTS_VALUE, 0);
    if (used < 0) break;
    at += used;
    remaining -= used;
    if (outSize > 0) {
      packet->data = out;
      packet->size = outSize;
      // A packet the decoder refuses is passed over and parsing goes on.
      if (avcodec_send_packet(codec.get(), packet.get()) == 0) going = Drain(codec.get(), frame.get(), *pcm);
    }
    if (remaining == 0 && outSize == 0) break;  // the parser has given its last frame
  }
  // A null packet switches the decoder to draining, which releases frames it held back.
  avcodec_send_packet(codec.get(), nullptr);
  Drain(codec.get(), frame.get(), *pcm);
  if (pcm->samples.empty()) return nullptr;
  return pcm;
}

}  // namespace

std::shared_ptr<const PcmSound> DecodeSwfSound(const SwfSound& sound) {
  // Two bytes or fewer leave no MP3 data after the seek field.
  if (sound.format != SOUND_FORMAT_MP3 || sound.data.size() <= SEEK_SAMPLES_BYTES) return nullptr;
  try {
    return DecodeMp3(sound.data.subspan(SEEK_SAMPLES_BYTES));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
