/*
 * Writes uncompressed video-only AVI files through one stream class that both export functions
 * share. Create opens the file, Begin adds the video stream from a bitmap info header, Add and
 * AddRepeat append one sample each, and Close completes the file. Add and AddRepeat fail until
 * Begin has succeeded. One export function reads numbered bitmap files and keeps a partial result,
 * while the other takes frames from the renderer's callback and removes the file on failure.
 */
#include "frameweaver/output/AviFrameWriter.h"

#include <optional>

#include "common/ByteReader.h"
#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "frameweaver/output/FrameBuffer.h"
#include "frameweaver/output/FrameFiles.h"
#include "frameweaver/output/SceneFrameStream.h"
#include "platform/avifile/AviWriter.h"

namespace {

platform::AviStreamHeader VideoHeader(std::span<const uint8_t> info, int framesPerSecond) {
  ByteReader fields(info);
  fields.Skip(4);
  int32_t width = fields.LE32Signed();   // biWidth
  int32_t height = fields.LE32Signed();  // biHeight
  platform::AviStreamHeader header;
  header.fccType = platform::STREAM_VIDEO;
  header.fccHandler = platform::FourCC("DIB ");
  header.scale = 1;
  // With scale 1 the rate is frames per second: at 12, sample 24 is shown at 2 seconds.
  header.rate = static_cast<uint32_t>(framesPerSecond);
  header.quality = -1;
  header.frameRight = static_cast<int16_t>(width);
  header.frameBottom = static_cast<int16_t>(height);
  return header;
}

}  // namespace

std::unique_ptr<AviFrameStream> AviFrameStream::Create(const std::string& aviPath, int framesPerSecond) {
  auto native = NativePath(aviPath);
  auto writer = native ? platform::AviWriter::Create(*native) : nullptr;
  if (!writer) return nullptr;
  // The constructor is private, so std::make_unique could not reach it.
  return std::unique_ptr<AviFrameStream>(new AviFrameStream(std::move(writer), framesPerSecond));
}

AviFrameStream::AviFrameStream(std::unique_ptr<platform::AviWriter> writer, int framesPerSecond)
    : writer_(std::move(writer)), framesPerSecond_(framesPerSecond) {}

// This also runs after an explicit Close, so the writer's Close has to tolerate a second call.
AviFrameStream::~AviFrameStream() { Close(); }

bool AviFrameStream::Begin(std::span<const uint8_t> infoHeader) {
  // A negative stream_ means no stream yet. Bytes past the first 40 are ignored, so a caller may
  // pass a longer buffer that starts with the info header.
  if (stream_ >= 0 || infoHeader.size() < BMP_INFO_HEADER_BYTES) return false;
  std::span<const uint8_t> info = infoHeader.first(BMP_INFO_HEADER_BYTES);
  stream_ = writer_->AddStream(VideoHeader(info, framesPerSecond_), info);
  return stream_ >= 0;
}

bool AviFrameStream::Add(std::span<const uint8_t> pixels) {
  return stream_ >= 0 && writer_->Write(stream_, pixels, 1, platform::AVIIF_KEYFRAME);
}

// The empty chunk still counts as one sample, which keeps later frames at their time.
bool AviFrameStream::AddRepeat() { return stream_ >= 0 && writer_->Write(stream_, {}, 1, 0); }

bool AviFrameStream::Close() { return writer_->Close(); }

int WriteFramesToAvi(const std::string& aviPath, const std::string& framePrefix, int framesPerSecond,
                     int frameCount) {
  auto avi = AviFrameStream::Create(aviPath, framesPerSecond);
  if (!avi) return 0;

  std::string first = FrameFilePath(framePrefix, 0);
  if (!LoadBitmapFile(first)) return 0;
  auto frame0 = ReadFrameFile(first, 0);
  if (!frame0) return 0;
  int result = avi->Begin(frame0->bytes) ? 1 : 0;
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
    // A file without an identity is read again each time, since it cannot be matched with the one
    // before.
    if (!frame || !identity || identity != lastIdentity) frame = ReadFrameFile(path, i);
    lastIdentity = identity;
    if (!frame) {
      result = 0;
      break;
    }
    std::span<const uint8_t> pixels(frame->bytes.data() + frame->headerSize, frame->bytes.size() - frame->headerSize);
    if (!avi->Add(pixels)) result = 0;
  }
  // Closing completes the file, so the frames written before a failure stay readable.
  if (!avi->Close()) result = 0;
  return result;
}

std::optional<int> RenderFramesToAvi(const ProjectData& project, const FrameRenderRequest& request,
                                     const std::string& aviPath, int framesPerSecond, AviRepeats repeats) {
  auto avi = AviFrameStream::Create(aviPath, framesPerSecond);
  if (!avi) return std::nullopt;
  bool begun = false;
  bool written = true;
  // Held, so that its buffer cannot come back from the pool as another frame's.
  FrameBuffer last;
  int heldRepeats = 0;  // repeats of last not yet written, so that the last frame is whole
  auto writeHeldRepeats = [&](int count) {
    for (int i = 0; i < count && written; ++i) written = avi->AddRepeat();
  };
  int frames = StreamSceneFrames(project, request, [&](const FrameBuffer& frame) {
    if (!begun) {
      begun = true;
      written = avi->Begin(FrameInfoHeader(frame));
    }
    // This compares buffer pointers, not pixels: equal pictures in two buffers count as different
    // frames.
    if (repeats == AviRepeats::Empty && frame == last) {
      ++heldRepeats;
      return written;
    }
    writeHeldRepeats(heldRepeats);
    heldRepeats = 0;
    written = written && avi->Add(FramePixels(frame));
    if (repeats == AviRepeats::Empty) last = frame;
    return written;
  });
  if (heldRepeats > 0) {
    // For frames A A A, the first A is written at once and two repeats are held. Here one becomes
    // an empty chunk and the other a whole A, so the file still has three samples.
    writeHeldRepeats(heldRepeats - 1);
    written = written && avi->Add(FramePixels(last));
  }
  // Close comes first in the expression so that it runs even when writing has failed, and before
  // the file may be removed.
  written = avi->Close() && written;
  // A file without a video stream is no AVI of the show.
  if (!written || !begun) RemoveFile(aviPath);
  if (!written) return std::nullopt;
  return begun ? frames : 0;
}
