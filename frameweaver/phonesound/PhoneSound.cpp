/*
 * Finds the format and samples in a WAV image, converts the samples in place and writes a finished
 * image to disk. LoadWav fills image, format, data and data_size in a reader object. An encoder
 * object takes the last three through CopyFromSource, then runs SetChannels, Resample and, for
 * MFi, Normalize. Each of these steps leaves format, data and data_size in agreement, because the
 * next one computes from them. TakeImage then puts the built file where WriteOutput expects it.
 */
#include "frameweaver/phonesound/PhoneSound.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <span>
#include <string_view>

#include "common/ByteReader.h"
#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "common/G711.h"
#include "common/WaveSound.h"
#include "frameweaver/phonesound/PhoneSoundMessages.h"
#include "platform/ui/Ui.h"

namespace {

// Where tag begins, searching byte by byte from position from.
std::optional<size_t> FindTag(const std::vector<uint8_t>& image, size_t from, std::string_view tag) {
  // A start past the end would give an invalid iterator; a start exactly at the end is allowed and
  // finds nothing.
  if (from > image.size()) return std::nullopt;
  auto at = std::search(image.begin() + static_cast<std::ptrdiff_t>(from), image.end(), tag.begin(),
                        tag.end());
  if (at == image.end()) return std::nullopt;
  return static_cast<size_t>(at - image.begin());
}

// The caller must keep at + 1 inside the bytes. Bytes 0x34 0x12 give 0x1234, and 0xFF 0xFF gives
// -1.
int16_t Le16At(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)));
}

}  // namespace

void ShowPhoneSoundMessage(const char* text) {
  platform::CurrentUi().ShowMessage(text, platform::MessageStyle::Ok);
}

std::string WithExtension(const std::string& path, const std::string& extension) {
  std::string name = FileNameOf(path);
  // Only the last dot of the file name counts: "clip.v2.wav" with ".mmf" gives "clip.v2.mmf", and
  // a dot in a folder name is left alone.
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return path + extension;
  return path.substr(0, path.size() - name.size() + dot) + extension;
}

uint32_t PhoneSound::ReadImage32() {
  uint32_t value = 0;
  // Bytes missing at the end of the image count as zero, and the cursor never moves past the end.
  for (int i = 0; i < 4 && cursor < image.size(); ++i, ++cursor) {
    value |= static_cast<uint32_t>(image[cursor]) << (8 * i);
  }
  // Reverses the four bytes: 0x11223344 becomes 0x44332211.
  if (byte_order_flag == 1) {
    value = (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
  }
  return value;
}

bool PhoneSound::LoadWav(const std::string& path) {
  file_name = path;
  if (!FileExists(path)) {
    ShowPhoneSoundMessage(PHONE_FILE_NOT_FOUND);
    return false;
  }
  try {
    if (!ReadWholeFile(path, image, 0xFFFFFFFFu)) return false;
  } catch (const std::bad_alloc&) {
    ShowPhoneSoundMessage(PHONE_NO_MEMORY);
    return false;
  }
  image_size = static_cast<uint32_t>(image.size());
  cursor = 0;

  auto riff = FindTag(image, 0, "RIFF");
  if (!riff) {
    ShowPhoneSoundMessage("RIFF");
    return false;
  }
  // Stays unknown when the image ends before the RIFF size field is complete.
  uint32_t riffSize = WAVE_SIZE_UNKNOWN;
  if (image.size() - *riff >= 8) {
    cursor = *riff + 4;
    riffSize = ReadImage32();
  }
  if (!FindTag(image, *riff, "WAVE")) {
    ShowPhoneSoundMessage("WAVE");
    return false;
  }

  // A tag without room for its size after it counts as missing.
  auto fmt = FindTag(image, 0, "fmt ");
  if (!fmt || image.size() - *fmt < 8) {
    ShowPhoneSoundMessage("fmt");
    return false;
  }
  cursor = *fmt + 4;
  uint32_t fmtSize = ReadImage32();
  // The declared size is cut to what the image still holds, so the span cannot run past its end.
  auto fmtBody = std::span<const uint8_t>(image).subspan(cursor, std::min<size_t>(fmtSize, image.size() - cursor));
  // Fields that a short chunk lacks read as zero; a 16-byte chunk, for example, gives extra_size
  // 0.
  uint8_t block[18] = {};
  std::copy_n(fmtBody.begin(), std::min(fmtBody.size(), sizeof(block)), block);
  ByteReader fields(block);
  format = PhoneWaveFormat{};
  fields.Skip(2);  // the format tag, taken with what an extensible block says
  format.format_tag = SampleFormatTag(fmtBody);
  format.channels = fields.LE16();
  format.sample_rate = fields.LE32();
  format.byte_rate = fields.LE32();
  format.block_align = fields.LE16();
  format.bits_per_sample = fields.LE16();
  format.extra_size = fields.LE16();

  auto dataTag = FindTag(image, 0, "data");
  if (!dataTag || image.size() - *dataTag < 8) {
    ShowPhoneSoundMessage("data");
    return false;
  }
  cursor = *dataTag + 4;
  uint32_t declared = ReadImage32();
  // ReadImage32 has left the cursor on the first sample byte, and the loops below index from
  // there.
  const auto taken = static_cast<size_t>(DataChunkLength(declared, cursor, image.size(), riffSize, format.block_align));

  const bool companded = IsCompanded(format.format_tag);
  // Without channels or a rate nothing can be converted (and resampling would divide by 0);
  // more than two channels cannot be mixed down to the phones' mono; a rate outside the
  // convertible ones would make the resampled copy thousands of times the file's size.
  if ((format.format_tag != WAVE_FORMAT_PCM && !companded) || format.channels < 1 ||
      format.channels > 2 || !IsConvertibleRate(format.sample_rate)) {
    ShowPhoneSoundMessage(PHONE_NOT_PCM);
    return false;
  }

  try {
    // Clearing first makes resize fill the whole vector with zeros, which the byte-pairing branch
    // needs because it ORs into the elements.
    data.clear();
    if (companded || format.bits_per_sample == 8) {
      data.resize(taken);
      for (size_t i = 0; i < taken; ++i) {
        uint8_t byte = image[cursor + i];
        // 8-bit PCM is unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        data[i] = companded ? ExpandCompanded(format.format_tag, byte) : static_cast<int16_t>((byte - 128) * 256);
      }
      data_size = static_cast<uint32_t>(taken * 2);
      // The format now describes the widened samples, so later steps treat them as ordinary 16-bit
      // PCM. Mono at 8000 Hz gets block_align 2 and byte_rate 16000.
      format.format_tag = WAVE_FORMAT_PCM;
      format.bits_per_sample = 16;
      format.block_align = static_cast<uint16_t>(format.channels * 2);
      format.byte_rate = format.sample_rate * format.block_align;
    } else if (format.bits_per_sample == 16) {
      // An odd last byte is dropped: 5 bytes give 2 samples and a data_size of 4.
      data.resize(taken / 2);
      for (size_t i = 0; i < data.size(); ++i) data[i] = Le16At(image, cursor + 2 * i);
      data_size = static_cast<uint32_t>(data.size() * 2);
    } else {
      // Kept as bytes in pairs; the writers refuse data that is not 16-bit.
      data.resize((taken + 1) / 2);
      // The first byte of each pair goes into the low half. Three bytes fill two elements, while
      // data_size stays 3.
      for (size_t i = 0; i < taken; ++i) {
        uint16_t byte = image[cursor + i];
        data[i / 2] = static_cast<int16_t>(static_cast<uint16_t>(data[i / 2]) | (byte << (8 * (i % 2))));
      }
      data_size = static_cast<uint32_t>(taken);
    }
  } catch (const std::bad_alloc&) {
    ShowPhoneSoundMessage(PHONE_NO_MEMORY);
    return false;
  }
  return true;
}

bool PhoneSound::SetChannels(int channels) {
  if (format.bits_per_sample != 16) return true;
  try {
    if (format.channels == 1 && channels == 2) {
      // The new samples are built apart from data, so running out of memory leaves the sound
      // unchanged.
      std::vector<int16_t> stereo(data.size() * 2);
      for (size_t i = 0; i < data.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = data[i];
      data = std::move(stereo);
    } else if (format.channels == 2 && channels == 1) {
      std::vector<int16_t> mono(data.size() / 2);
      for (size_t i = 0; i < mono.size(); ++i) {
        // The sum is computed as int and cannot overflow; the division rounds toward zero, so -3
        // and 0 give -1.
        mono[i] = static_cast<int16_t>((data[2 * i] + data[2 * i + 1]) / 2);
      }
      data = std::move(mono);
    } else {
      return true;
    }
  } catch (const std::bad_alloc&) {
    ShowPhoneSoundMessage(PHONE_NO_MEMORY);
    return false;
  }
  // Reached only after a real change between one and two channels, so doubling or halving the old
  // values is right.
  bool toStereo = channels == 2;
  format.channels = static_cast<uint16_t>(channels);
  format.block_align = static_cast<uint16_t>(toStereo ? format.block_align * 2 : format.block_align / 2);
  format.byte_rate = toStereo ? format.byte_rate * 2 : format.byte_rate / 2;
  data_size = static_cast<uint32_t>(data.size() * 2);
  return true;
}

bool PhoneSound::Resample(uint32_t rate) {
  const uint32_t old = format.sample_rate;
  if (format.bits_per_sample != 16 || rate == old || rate == 0 || old == 0 || format.channels == 0) {
    return true;
  }
  const uint64_t channels = format.channels;
  // Both quotients are cut to whole thousandths. From 44100 to 8000 Hz, step is 5512 and ratio
  // 181, so one second of mono (88200 bytes) becomes 15964 bytes, or 7982 frames.
  const uint64_t step = uint64_t{old} * 1000 / rate;
  const uint64_t ratio = uint64_t{rate} * 1000 / old;
  uint64_t newBytes = ((uint64_t{data_size} * ratio) / 1000) / 2 / channels * 2 * channels;
  // Keeps the size within 32 bits and still a whole number of frames.
  newBytes = std::min<uint64_t>(newBytes, 0xFFFFFFFFu / (2 * channels) * 2 * channels);

  const size_t inFrames = data.size() / channels;
  const size_t outFrames = static_cast<size_t>(newBytes / (2 * channels));
  std::vector<int16_t> out;
  try {
    out.assign(outFrames * channels, 0);
  } catch (const std::bad_alloc&) {
    ShowPhoneSoundMessage(PHONE_NO_MEMORY);
    return false;
  }
  // Without input frames, inFrames - 1 would wrap around; the output then stays silent.
  if (inFrames > 0) {
    for (size_t i = 0; i < outFrames; ++i) {
      // Output frame 7981 at step 5512 lies at 43991272: input frame 43991 and 272 thousandths
      // toward the next.
      uint64_t position = i * step;
      size_t k = static_cast<size_t>(std::min<uint64_t>(position / 1000, inFrames - 1));
      size_t next = std::min(k + 1, inFrames - 1);
      int fraction = static_cast<int>(position % 1000);
      for (size_t c = 0; c < channels; ++c) {
        int here = data[k * channels + c];
        int there = data[next * channels + c];
        // Between 100 and 300 at fraction 272 the result is 100 + 54 = 154.
        out[i * channels + c] = static_cast<int16_t>(here + (there - here) * fraction / 1000);
      }
    }
  }
  data = std::move(out);
  data_size = static_cast<uint32_t>(newBytes);
  format.sample_rate = rate;
  format.byte_rate = static_cast<uint32_t>(rate * channels * 2);
  return true;
}

void PhoneSound::Normalize(int divisor) {
  if (format.bits_per_sample != 16 || divisor <= 0) return;
  int peak = 0;
  for (int16_t sample : data) {
    // -32768 has no 16-bit negation, so it never counts as the peak.
    int magnitude = sample == -32768 ? 0 : std::abs(sample);
    peak = std::max(peak, magnitude);
  }
  // Also avoids dividing by zero below.
  if (peak == 0) return;
  const double factor = 3276700.0 / divisor;
  for (int16_t& sample : data) {
    // With divisor 100 the factor is 32767, so at a peak of 16000 a sample of -8000 becomes
    // -16383. The clamp matters for divisors below 100, and for -32768, which the peak ignores.
    double scaled = std::trunc(sample * factor / peak);
    sample = static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
  }
}

bool PhoneSound::WriteOutput(const std::string& path) {
  // Written beside the target and renamed over it, so no half-written file is left behind.
  if (WriteFileQuiet(path, image)) return true;
  ShowPhoneSoundMessage(PHONE_CANNOT_WRITE);
  return false;
}

bool PhoneSound::CopyFromSource() {
  // Without a separate reader the object converts its own samples.
  if (source == nullptr || source == this) return true;
  try {
    // The reader is only read, so its samples stay unconverted for another encoding.
    data = source->data;
  } catch (const std::bad_alloc&) {
    ShowPhoneSoundMessage(PHONE_NO_MEMORY);
    return false;
  }
  format = source->format;
  data_size = source->data_size;
  return true;
}

bool PhoneSound::TakeImage(std::vector<uint8_t>&& bytes) {
  // On an empty result the previous image is kept.
  if (bytes.empty()) {
    ShowPhoneSoundMessage(PHONE_ZERO_SIZE);
    return false;
  }
  image = std::move(bytes);
  image_size = static_cast<uint32_t>(image.size());
  cursor = 0;
  return true;
}
