#include "frameweaver/output/AviSoundMerge.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "common/PathUtil.h"
#include "platform/avifile/AviReader.h"
#include "platform/avifile/AviWriter.h"

int CopyStream(platform::AviWriter& destination, platform::AviReader& source, int stream) {
  int copy = destination.AddStream(source.Header(stream), source.Format(stream));
  if (copy < 0) return -1;
  uint32_t start = source.Start(stream);
  uint64_t end = static_cast<uint64_t>(start) + source.Length(stream);
  std::vector<uint8_t> block;
  for (uint64_t p = start; p < end;) {
    uint32_t samples = 0;
    if (!source.ReadBlock(stream, static_cast<uint32_t>(p - start), block, samples) || samples == 0) return -1;
    if (!destination.Write(copy, block, samples, platform::AVIIF_KEYFRAME)) return -1;
    p += samples;
  }
  return 0;
}

namespace {

bool Merge(platform::AviWriter& output, const std::string& videoPath, const std::string& soundPath) {
  auto videoNative = NativePath(videoPath);
  auto video = videoNative ? platform::AviReader::Open(*videoNative) : nullptr;
  if (!video) return false;
  int videoStream = video->FindStream(platform::STREAM_VIDEO);
  if (videoStream < 0 || CopyStream(output, *video, videoStream) != 0) return false;

  auto soundNative = NativePath(soundPath);
  auto sound = soundNative ? platform::AviReader::Open(*soundNative) : nullptr;
  if (!sound) return false;
  if (LowerExtension(soundPath) == "wav" || sound->StreamCount() == 2) {
    int audio = sound->FindStream(platform::STREAM_AUDIO);
    if (audio < 0 || CopyStream(output, *sound, audio) != 0) return false;
  }
  return true;
}

}  // namespace

bool MergeSoundIntoAvi(const std::string& outputPath, const std::string& videoPath,
                       const std::string& soundPath) {
  auto native = NativePath(outputPath);
  auto output = native ? platform::AviWriter::Create(*native) : nullptr;
  if (!output) return false;
  bool merged = Merge(*output, videoPath, soundPath);
  merged = output->Close() && merged;
  if (!merged) {
    std::error_code ignored;
    std::filesystem::remove(*native, ignored);
  }
  return merged;
}
