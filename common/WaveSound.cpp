/*
 * Keeps a sound as a format record and a byte vector, and replaces both together when new samples
 * are made. CreateSilence and SetSamples describe their samples with PcmFormat and finish in
 * Install, while CopyRange carries the source's format over. Buffers for new sounds are checked
 * against a length limit before memory is requested. Message texts are built by free functions and
 * shown by separate methods, so the wording can be had without a box.
 */
#include "common/WaveSound.h"

#include <cstdio>

#include "common/ClassMessage.h"
#include "common/GeneralError.h"
#include "common/Memory.h"
#include "common/WaveChunkRules.h"
#include "common/WaveSoundSamples.h"
#include "platform/ui/Ui.h"

namespace {

constexpr const char* TAG_TEXT_TONESMITH = "不明なタグが検出されました。";
constexpr const char* TAG_TEXT_FRAMEWEAVER = "不明なタグが検出されました。処理は継続可能です。";
constexpr const char* DAMAGED_TEXT = "ＷＡＶファイルが壊れています。";

// "%s [%s]" into a 1024-byte buffer, as the programs format it. A chunk id from a damaged
// file may hold any bytes: those that are not printable ASCII are shown as "?".
std::string BracketedMessage(const char* text, const char* tag) {
  // A null tag is shown as empty brackets.
  std::string word = tag ? tag : "";
  for (char& c : word) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  }
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, "%s [%s]", text, word.c_str());
  return buffer;
}

}  // namespace

namespace wave_samples {

WaveFormat PcmFormat(uint16_t channels, uint32_t sampleRate, uint16_t bitsPerSample) {
  WaveFormat format;
  format.format_tag = WAVE_FORMAT_PCM;
  format.channels = channels;
  format.sample_rate = sampleRate;
  format.bits_per_sample = bitsPerSample;
  // Stereo at 16 bits gives 2 * 16 / 8 = 4 bytes a frame, and at 44100 Hz the byte rate is 176400.
  format.block_align = static_cast<uint16_t>(channels * bitsPerSample / 8);
  format.byte_rate = format.block_align * sampleRate;
  return format;
}

std::optional<std::vector<uint8_t>> NewSampleBuffer(uint64_t size) {
  // The size is compared while still 64 bits wide, so a huge request is refused before the cast
  // below could shorten it. The user sees the same message as for a failed allocation.
  if (size > CWaveSound::MAX_SAMPLE_LENGTH) {
    ShowGeneralError(GENE_NO_MEMORY);
    return std::nullopt;
  }
  return AllocateZeroed(static_cast<size_t>(size));
}

}  // namespace wave_samples

std::string WaveSoundMessageText(int code) {
  return ClassMessageText("CWaveSound::ErrorMsg",
                          {{0, "ファイルが見つかりませんでした。"},
                           {1, TAG_TEXT_TONESMITH},
                           {2, "ファイルが開けませんでした。"},
                           {3, "フォーマットが違う音声ファイルを処理しようとしました。"}},
                          code);
}

std::string WaveTagMessageText(WaveProgram program, const char* tag) {
  return BracketedMessage(
      program == WaveProgram::Tonesmith ? TAG_TEXT_TONESMITH : TAG_TEXT_FRAMEWEAVER, tag);
}

std::string WaveDamagedMessageText(const char* tag) { return BracketedMessage(DAMAGED_TEXT, tag); }

void CWaveSound::ErrorMsg(int code) {
  platform::CurrentUi().ShowMessage(WaveSoundMessageText(code), platform::MessageStyle::Ok);
}

void CWaveSound::ShowTagMessage(const char* tag) const {
  platform::CurrentUi().ShowMessage(WaveTagMessageText(program_, tag), platform::MessageStyle::Ok);
}

void CWaveSound::ShowDamagedMessage(const char* tag) {
  platform::CurrentUi().ShowMessage(WaveDamagedMessageText(tag), platform::MessageStyle::Ok);
}

CWaveSound::CWaveSound(WaveProgram program) : program_(program) {}

// The vector is taken by value and moved in, so a caller that moves its buffer here hands it over
// without copying the samples.
void CWaveSound::Install(const WaveFormat& format, std::vector<uint8_t> samples) {
  format_ = format;
  // Every operation that builds new samples builds PCM, whatever the source's tag said.
  format_.format_tag = WAVE_FORMAT_PCM;
  samples_ = std::move(samples);
}

void CWaveSound::Clear() {
  format_ = WaveFormat{};
  samples_.clear();
  // clear() alone keeps the capacity; this asks for the memory of a long sound to be given back.
  samples_.shrink_to_fit();
}

uint32_t CWaveSound::Frames() const {
  // The zero test avoids a division by zero. Bytes after the last whole frame are not counted: 10
  // bytes in frames of 4 make 2 frames.
  return format_.block_align == 0 ? 0 : SampleLength() / format_.block_align;
}

// Checks that the fields agree with each other, not only that each is in range: 16-bit stereo with
// a block size other than 4 is refused.
bool CWaveSound::IsWellFormedPcm() const {
  return format_.format_tag == WAVE_FORMAT_PCM && (format_.channels == 1 || format_.channels == 2) &&
         (format_.bits_per_sample == 8 || format_.bits_per_sample == 16) &&
         format_.block_align == format_.channels * format_.bits_per_sample / 8 &&
         format_.sample_rate > 0;
}

// Looser than IsWellFormedPcm: neither the format tag nor the sample rate is looked at, so a true
// result speaks only for the sample layout.
bool CWaveSound::Is16Bit(int maxChannels) const {
  return format_.bits_per_sample == 16 && format_.channels >= 1 &&
         format_.channels <= maxChannels && format_.block_align == 2 * format_.channels;
}

bool CWaveSound::Is16BitMono() const { return Is16Bit(1); }

CWaveSound CWaveSound::CopyRange(const CWaveSound& source, uint32_t startFrame,
                                 uint32_t endFrame) {
  CWaveSound copy(source.program_);
  // The format is copied as it stands, tag included, without passing through Install, which would
  // set it to PCM.
  copy.format_ = source.format_;
  uint32_t frames = source.Frames();
  // An end of 0 means the end of the sound, and a later end is pulled back to it. With 100 frames,
  // the range 40 to 0 copies frames 40 to 99.
  if (endFrame == 0 || endFrame > frames) endFrame = frames;
  // A start at or past the end leaves a sound with the source's format and no samples.
  if (startFrame < endFrame) {
    size_t block = source.format_.block_align;
    auto begin = source.samples_.begin() + static_cast<std::ptrdiff_t>(startFrame * block);
    auto end = source.samples_.begin() + static_cast<std::ptrdiff_t>(endFrame * block);
    copy.samples_.assign(begin, end);
  }
  return copy;
}

bool CWaveSound::CreateSilence(int32_t durationMs, uint16_t channels, uint32_t sampleRate,
                               uint16_t bitsPerSample) {
  // The product needs 64 bits: 60000 ms at 44100 Hz is 2646000000 before the division, more than
  // an int32_t holds. Fractions of a frame are dropped, so 1 ms at 22050 Hz gives 22 frames.
  int64_t frames = static_cast<int64_t>(durationMs) * sampleRate / 1000;
  // A negative duration gives an empty sound; without this the cast to unsigned below would turn
  // it into an enormous size.
  if (frames < 0) frames = 0;
  WaveFormat format = wave_samples::PcmFormat(channels, sampleRate, bitsPerSample);
  auto buffer = wave_samples::NewSampleBuffer(static_cast<uint64_t>(frames) * format.block_align);
  // Nothing has been installed yet, so a failed allocation leaves the previous sound unchanged.
  if (!buffer) return false;
  Install(format, std::move(*buffer));
  return true;
}

void CWaveSound::SetSamples(uint16_t channels, uint32_t sampleRate, uint16_t bitsPerSample,
                            std::vector<uint8_t> samples) {
  // The samples are not checked against the format, so the caller must pass whole frames that
  // match the channels and bits it names.
  Install(wave_samples::PcmFormat(channels, sampleRate, bitsPerSample), std::move(samples));
}
