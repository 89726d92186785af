#pragma once
// The sound buffer of the phone encoders: one instance reads the decoded WAV, a second one
// (the encoder object) holds the converted copy and builds the MFi or SMAF file image from
// it. Messages are shown where a problem is found, in a plain box; the operations then stop
// and give false. Paths are code page 932 program paths.

#include <cstdint>
#include <string>
#include <vector>

#include "common/WaveChunkRules.h"

// The WAV format block: the first 18 bytes of the "fmt " chunk, in a 20-byte record.
struct PhoneWaveFormat {
  uint16_t format_tag = 0;
  uint16_t channels = 0;
  uint32_t sample_rate = 0;
  uint32_t byte_rate = 0;
  uint16_t block_align = 0;
  uint16_t bits_per_sample = 0;
  uint16_t extra_size = 0;
  uint16_t reserved = 0;
};
static_assert(sizeof(PhoneWaveFormat) == 20, "the format record is 20 bytes");

// The one MFi profile the writer knows: mono, G.721 ADPCM, 8000 Hz, for the handsets
// "SH252i, SH505iS, SH506iC, SH900i,SH901iC".
constexpr int MFI_DEVICE_MODEL = 10;
constexpr uint32_t PHONE_SAMPLE_RATE = 8000;
constexpr int MFI_NORMALIZE_DIVISOR = 100;
constexpr uint32_t MFI_SIZE_LIMIT = 100000;

class PhoneSound {
 public:
  PhoneSound() = default;
  PhoneSound(const PhoneSound&) = delete;
  PhoneSound& operator=(const PhoneSound&) = delete;

  // Reads a WAV file whole and finds its "RIFF", "WAVE", "fmt " and "data" tags. PCM, also
  // inside WAVE_FORMAT_EXTENSIBLE, is taken as it is (8-bit PCM widened to 16 bits); A-law
  // and mu-law are expanded to 16 bits. A data size its writer could not know (a streamed
  // WAV) runs to the end of the file.
  bool LoadWav(const std::string& path);

  // 16-bit data only (other data is left alone): mono to stereo duplicates each sample,
  // stereo to mono takes (left + right) / 2. False only when memory ran out (shown).
  bool SetChannels(int channels);

  // 16-bit data only: linear interpolation in whole thousandths of a sample, so 44100 Hz
  // becomes 7982 samples a second at 8000 Hz. The samples past the end read as the last one.
  // False only when memory ran out (shown).
  bool Resample(uint32_t rate);

  // Scales the samples so that the peak becomes 32767 * 100 / divisor. A silent sound is
  // left as it is.
  void Normalize(int divisor);

  // Writes the file image; "ファイルが書き込めませんでした。" when that cannot be done.
  bool WriteOutput(const std::string& path);

  // The MFi writer: mono, rate Hz, normalised, G.721 ADPCM in one track, written to
  // outputPath. Every device model gets the one profile above.
  bool MakeMld(int deviceModel, uint32_t rate, int divisor, const std::string& outputPath);

  // The SMAF writer: mono, rate Hz, Yamaha ADPCM played by one note of a score track,
  // written to the file name with ".mmf" as its extension. Stereo SMAF is not written; the
  // flag is taken as mono.
  bool MakeMmf(uint32_t rate, int stereo);

  uint32_t image_size = 0;      // bytes of image
  int32_t byte_order_flag = 0;  // 1: 32-bit numbers read from the image are byte-swapped
  std::vector<uint8_t> image;   // the file read, or the file being built
  size_t cursor = 0;            // read position in image
  std::string file_name;        // the path read, or the path to be written
  PhoneWaveFormat format;
  uint32_t data_size = 0;       // bytes of sample data
  std::vector<int16_t> data;    // the samples, interleaved when stereo
  uint32_t size_limit = 0;      // MFi: the largest ADPCM size written without a warning
  std::string title;            // empty: the MFi writer uses the file name, SMAF "Untitled"
  const PhoneSound* source = nullptr;  // the encoder object's reader

 private:
  // Takes the reader's format, data size and samples ("no memory").
  bool CopyFromSource();
  // The finished file image becomes this object's image; an empty one gives "filesize".
  bool TakeImage(std::vector<uint8_t>&& bytes);
  // The little-endian 32-bit number at the cursor, moving past it.
  uint32_t ReadImage32();
};

// The path with the extension of its file name replaced (or added when it has none).
std::string WithExtension(const std::string& path, const std::string& extension);
