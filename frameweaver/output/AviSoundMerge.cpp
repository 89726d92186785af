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
    // An empty chunk holds on the sample before it and is no key frame.
    uint32_t flags = block.empty() ? 0 : platform::AVIIF_KEYFRAME;
    if (!destination.Write(copy, block, samples, flags)) return -1;
    p += samples;
  }
  return 0;
}

namespace {

bool CopyVideo(platform::AviWriter& output, const std::string& videoPath) {
  auto videoNative = NativePath(videoPath);
  auto video = videoNative ? platform::AviReader::Open(*videoNative) : nullptr;
  if (!video) return false;
  int videoStream = video->FindStream(platform::STREAM_VIDEO);
  return videoStream >= 0 && CopyStream(output, *video, videoStream) == 0;
}

// The sound file's audio stream when it is a WAV file (by extension, in any case) or a
// two-stream file; nothing is added for other files.
bool AddSound(platform::AviWriter& output, const std::string& soundPath) {
  auto soundNative = NativePath(soundPath);
  auto sound = soundNative ? platform::AviReader::Open(*soundNative) : nullptr;
  if (!sound) return false;
  // Returning true here makes a merge without sound a success. The file must still open, though,
  // and a WAV or two-stream file without an audio stream fails the merge.
  if (LowerExtension(soundPath) != "wav" && sound->StreamCount() != 2) return true;
  int audio = sound->FindStream(platform::STREAM_AUDIO);
  return audio >= 0 && CopyStream(output, *sound, audio) == 0;
}

// Completes the output, or removes it when the merge failed.
bool Finish(platform::AviWriter& output, const std::string& nativeOutput, bool merged) {
  // Close comes first so that the file is closed before it is removed, even when the merge has
  // already failed.
  merged = output.Close() && merged;
  if (!merged) {
    std::error_code ignored;
    std::filesystem::remove(nativeOutput, ignored);
  }
  return merged;
}

}  // namespace

bool MergeSoundIntoAvi(const std::string& outputPath, const std::string& videoPath,
                       const std::string& soundPath) {
  auto native = NativePath(outputPath);
  auto output = native ? platform::AviWriter::Create(*native) : nullptr;
  if (!output) return false;
  bool merged = CopyVideo(*output, videoPath) && AddSound(*output, soundPath);
  return Finish(*output, *native, merged);
}

bool MergeSoundIntoMovedAvi(const std::string& outputPath, const std::string& videoPath,
                            const std::string& soundPath) {
  auto native = NativePath(outputPath);
  auto videoNative = NativePath(videoPath);
  if (!native || !videoNative) return false;
  std::error_code error;
  std::filesystem::rename(*videoNative, *native, error);
  // A rename cannot cross file systems, for one; the video is then still at its old place and can
  // be copied.
  if (error) return MergeSoundIntoAvi(outputPath, videoPath, soundPath);
  auto output = platform::AviWriter::Reopen(*native);
  if (!output) {
    // Not a file this program wrote: put it back and copy its frames instead.
    std::filesystem::rename(*native, *videoNative, error);
    return !error && MergeSoundIntoAvi(outputPath, videoPath, soundPath);
  }
  // The output is now the moved video itself, so a failure to add the sound removes those frames
  // as well.
  return Finish(*output, *native, AddSound(*output, soundPath));
}
