#include "frameweaver/output/AviFrameWriter.h"

#include <optional>
#include <span>

#include "common/ByteReader.h"
#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "frameweaver/output/FrameFiles.h"
#include "platform/avifile/AviWriter.h"

namespace {

platform::AviStreamHeader VideoHeader(const std::vector<uint8_t>& info, int framesPerSecond) {
  ByteReader fields(info);
  fields.Skip(4);
  int32_t width = fields.LE32Signed();   // biWidth
  int32_t height = fields.LE32Signed();  // biHeight
  platform::AviStreamHeader header;
  header.fccType = platform::STREAM_VIDEO;
  header.fccHandler = platform::FourCC("DIB ");
  header.scale = 1;
  header.rate = static_cast<uint32_t>(framesPerSecond);
  header.quality = -1;
  header.frameRight = static_cast<int16_t>(width);
  header.frameBottom = static_cast<int16_t>(height);
  return header;
}

}  // namespace

int WriteFramesToAvi(const std::string& aviPath, const std::string& framePrefix, int framesPerSecond,
                     int frameCount) {
  auto native = NativePath(aviPath);
  auto writer = native ? platform::AviWriter::Create(*native) : nullptr;
  if (!writer) return 0;

  std::string first = FrameFilePath(framePrefix, 0);
  if (!LoadBitmapFile(first)) return 0;
  auto frame0 = ReadFrameFile(first, 0);
  if (!frame0) return 0;
  std::span<const uint8_t> info(frame0->bytes.data(), 40);
  int stream = writer->AddStream(VideoHeader(frame0->bytes, framesPerSecond), info);

  int result = stream >= 0 ? 1 : 0;
  // A still scene's frames are often one file under many names; it is read once.
  std::optional<FileIdentity> lastIdentity;
  std::optional<FrameFileData> frame;
  for (int i = 0; result == 1 && i < frameCount; ++i) {
    std::string path = FrameFilePath(framePrefix, i);
    if (!FileExists(path)) {
      result = 0;
      break;
    }
    auto identity = IdentityOf(path);
    if (!frame || !identity || identity != lastIdentity) frame = ReadFrameFile(path, i);
    lastIdentity = identity;
    if (!frame) {
      result = 0;
      break;
    }
    std::span<const uint8_t> pixels(frame->bytes.data() + frame->headerSize,
                                    frame->bytes.size() - frame->headerSize);
    if (!writer->Write(stream, pixels, 1, platform::AVIIF_KEYFRAME)) result = 0;
  }
  // Closing completes the file, so the frames written before a failure stay readable.
  if (!writer->Close()) result = 0;
  return result;
}
