#pragma once
// The in-memory PCM sound of both programs: the six fields of a PCM "fmt " payload and the
// bytes of a "data" chunk. Reads RIFF/WAVE files, changes sample formats, cuts, joins and
// lays sounds onto one another, runs Tonesmith's effects, and writes canonical WAV files.
//
// Failures are shown at once through the Ui service; only the load reports success to its
// caller. Every operation that changes the samples installs a new buffer; an operation given
// a format it does not handle leaves the sound as it was.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The 16-byte PCM "fmt " payload, field for field.
struct WaveFormat {
  uint16_t format_tag = 0;       // 1 (PCM), or the file's tag for data kept as the file had it
  uint16_t channels = 0;         // 1 mono, 2 stereo
  uint32_t sample_rate = 0;      // frames per second
  uint32_t byte_rate = 0;        // sample_rate * block_align
  uint16_t block_align = 0;      // bytes per frame
  uint16_t bits_per_sample = 0;  // 8 or 16 (24 accepted by Frameweaver on input)
};
static_assert(sizeof(WaveFormat) == 16, "the PCM fmt payload is 16 bytes");

// The sample rates a sound is converted from or to. Outside them a file of a few kilobytes
// would resample into gigabytes, or a rate of 0 leave nothing to scale by.
constexpr uint32_t MIN_CONVERTIBLE_RATE = 1000;
constexpr uint32_t MAX_CONVERTIBLE_RATE = 192000;

constexpr bool IsConvertibleRate(uint32_t rate) {
  return rate >= MIN_CONVERTIBLE_RATE && rate <= MAX_CONVERTIBLE_RATE;
}

// The two programs read WAV files a little differently: which chunks the walk steps over
// silently, and the wording of the unknown-tag message.
enum class WaveProgram {
  Frameweaver,  // any number of the eleven known chunks, in any order
  Tonesmith,    // five known chunks, each at most once, in a fixed order
};

class CWaveSound {
 public:
  static constexpr uint32_t WAV_HEADER_SIZE = 44;
  // The largest sample length a RIFF size field can describe with the canonical header.
  static constexpr uint32_t MAX_SAMPLE_LENGTH = 0xFFFFFFFFu - WAV_HEADER_SIZE;

  // An empty sound (every field zero, no samples) that reads files the way program does.
  explicit CWaveSound(WaveProgram program);
  CWaveSound(const CWaveSound& other) = default;  // deep: format fields and samples
  CWaveSound& operator=(const CWaveSound& other) = default;
  CWaveSound(CWaveSound&& other) noexcept = default;
  CWaveSound& operator=(CWaveSound&& other) noexcept = default;

  // A copy of the frames [startFrame, endFrame) of source; endFrame 0 is the end of the
  // source. Frames outside the source are not copied.
  static CWaveSound CopyRange(const CWaveSound& source, uint32_t startFrame, uint32_t endFrame);

  // Reads a WAV file with this sound's program's chunk walk, replacing what the sound held.
  // PCM inside WAVE_FORMAT_EXTENSIBLE is PCM; A-law and mu-law are expanded to 16-bit PCM;
  // other formats keep their tag and bytes, for the caller to refuse. A data chunk whose
  // size its writer could not know runs to the end of the file. True when the "data" chunk
  // was read; otherwise the sound has no samples.
  bool Load(const std::string& path);

  // Silence of durationMs (frames = duration * rate / 1000, truncated; none when negative),
  // format tag 1. False (and the no-memory message) when the buffer cannot be had.
  bool CreateSilence(int32_t durationMs, uint16_t channels, uint32_t sampleRate,
                     uint16_t bitsPerSample);

  // Installs PCM samples of a format given by channels, rate and bits (a generated tone, a
  // decoded sound). The derived fields follow from these three; format tag 1.
  void SetSamples(uint16_t channels, uint32_t sampleRate, uint16_t bitsPerSample,
                  std::vector<uint8_t> samples);

  // ---- format changes -------------------------------------------------------------------

  // Linear interpolation per channel to newRate; 1 or 2 channels, 8 or 16 bits (others show
  // the tag message naming "channels" or "bitswidth" and change nothing).
  void Resample(uint32_t newRate);
  // Tonesmith: 8 -> 16 or 16 -> 8 to reach targetBits; any other pair changes nothing.
  void ChangeBitWidth(uint16_t targetBits);
  // Frameweaver's single steps; each does nothing unless the sound has the source width.
  void Convert16To8();
  void Convert8To16();
  void Convert24To16();
  // Averages left and right, truncating toward zero; nothing unless stereo.
  void ToMono();
  // Each sample is written as left and right; nothing unless mono.
  void ToStereo();

  // ---- combining ------------------------------------------------------------------------

  // Frameweaver: loads the file and lays it onto this sound from offsetMs on, replacing
  // what was there (no mixing) and cutting what runs past the end. Converts channels, bits
  // and rate to this sound's first; a mismatch it cannot convert, or a file whose samples
  // are not PCM, is shown and nothing changes. True when samples were laid on.
  bool OverlayFile(const std::string& path, int32_t offsetMs);
  // Tonesmith: adds other's samples after this sound's when both are 16-bit mono at the
  // same rate.
  void Append(const CWaveSound& other);

  // ---- output ---------------------------------------------------------------------------

  // Sample length + 44.
  uint32_t WrittenSize() const;
  // The canonical 44-byte header and the samples, written whole or not at all.
  bool Write(const std::string& path) const;
  // The same image in memory.
  std::vector<uint8_t> WavImage() const;

  // ---- effects (Tonesmith; 16-bit sounds of 1 or 2 channels, others are left as they are)

  // Scales so that the peak becomes level (fraction of full scale); silence stays silent.
  void Normalize(double level);
  void Reverse();
  // Resamples by ratio at the same sample rate: plays ratio times higher, 1/ratio as long.
  void PitchResample(double ratio);
  // Shifts by whole semitones keeping the length (pitch resampling, then a time stretch).
  void ShiftSemitones(int semitones, int spacingFactor);
  // Lengthens or shortens by repeating or dropping whole periods cut at rising zero
  // crossings; ratio = current length / wanted length.
  void TimeStretch(double ratio, int spacingFactor);
  void Gain(double factor);
  // Taps of the sound after every delaySeconds, each tap j at gain / j, with a tail of one
  // delay added.
  void Echo(double delaySeconds, double gain, int taps);

  // ---- fields ---------------------------------------------------------------------------

  const WaveFormat& Format() const { return format_; }
  WaveProgram Program() const { return program_; }
  std::span<const uint8_t> Samples() const { return samples_; }
  std::span<uint8_t> MutableSamples() { return samples_; }
  uint32_t SampleLength() const { return static_cast<uint32_t>(samples_.size()); }
  // Sample length / block align; 0 when the block align is 0.
  uint32_t Frames() const;
  bool HasSamples() const { return !samples_.empty(); }
  // PCM of 1 or 2 channels of 8 or 16 bits with the block align they imply, at a rate above
  // 0: the formats every operation handles.
  bool IsWellFormedPcm() const;
  bool Is16BitMono() const;

  // The class's own messages by code: 0 file not found, 2 cannot open for writing, 3
  // formats that cannot be matched; other codes show "CWaveSound::ErrorMsg".
  static void ErrorMsg(int code);
  // "<unknown tag text> [tag]" in this sound's program's wording: an unknown chunk, or a
  // required one that is missing or malformed.
  void ShowTagMessage(const char* tag) const;
  // A file that ends inside a chunk, or before its "data" chunk: "<damaged text> [tag]".
  static void ShowDamagedMessage(const char* tag);

 private:
  void Install(const WaveFormat& format, std::vector<uint8_t> samples);
  // A-law or mu-law codes of the loaded format as 16-bit PCM samples; false (no samples,
  // no-memory message) when the buffer cannot be had.
  bool InstallExpanded(std::span<const uint8_t> codes);
  void Clear();
  bool Is16Bit(int maxChannels) const;

  WaveProgram program_;
  WaveFormat format_;
  std::vector<uint8_t> samples_;
};

// The texts of the class's messages, as they are shown.
std::string WaveSoundMessageText(int code);
std::string WaveTagMessageText(WaveProgram program, const char* tag);
std::string WaveDamagedMessageText(const char* tag);
