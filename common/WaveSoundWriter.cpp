// Writing: always the canonical 44-byte header and the samples, nothing else.

#include "common/ByteWriter.h"
#include "common/FileUtil.h"
#include "common/WaveSound.h"

uint32_t CWaveSound::WrittenSize() const { return SampleLength() + WAV_HEADER_SIZE; }

std::vector<uint8_t> CWaveSound::WavImage() const {
  ByteWriter out;
  out.Text("RIFF");
  out.LE32(36 + SampleLength());  // RIFF size: file size - 8
  out.Text("WAVE");
  out.Text("fmt ");
  out.LE32(16);                          // fmt size
  out.LE16(format_.format_tag);          // wFormatTag
  out.LE16(format_.channels);            // nChannels
  out.LE32(format_.sample_rate);         // nSamplesPerSec
  out.LE32(format_.byte_rate);           // nAvgBytesPerSec
  out.LE16(format_.block_align);         // nBlockAlign
  out.LE16(format_.bits_per_sample);     // wBitsPerSample
  out.Text("data");
  out.LE32(SampleLength());              // data size
  out.Bytes(samples_);
  return out.Take();
}

bool CWaveSound::Write(const std::string& path) const {
  // A sample block too large for the RIFF size field cannot be written as a WAV file.
  if (samples_.size() > MAX_SAMPLE_LENGTH || !WriteFileQuiet(path, WavImage())) {
    ErrorMsg(2);
    return false;
  }
  return true;
}
