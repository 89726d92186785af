#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "frameweaver/output/SceneFrameRenderer.h"

namespace platform {
class AviWriter;
}

// A video-only AVI of uncompressed frames at fps: the first frame's 40-byte info header sets
// the format and rcFrame, every sample is one frame's pixel data and a key frame.
class AviFrameStream {
 public:
  // Nothing when the file cannot be created.
  static std::unique_ptr<AviFrameStream> Create(const std::string& aviPath, int framesPerSecond);
  ~AviFrameStream();
  AviFrameStream(const AviFrameStream&) = delete;
  AviFrameStream& operator=(const AviFrameStream&) = delete;

  // Makes the video stream from a frame's info header (at least 40 bytes); once only.
  bool Begin(std::span<const uint8_t> infoHeader);
  // Appends one frame; false when it could not be written.
  bool Add(std::span<const uint8_t> pixels);
  // Appends an empty chunk: the frame before, held on.
  bool AddRepeat();
  // Completes the file, so that what was written stays readable after a failure too.
  bool Close();

 private:
  AviFrameStream(std::unique_ptr<platform::AviWriter> writer, int framesPerSecond);

  std::unique_ptr<platform::AviWriter> writer_;
  int framesPerSecond_;
  int stream_ = -1;
};

// Packs frame files prefix000.bmp ... into a video-only AVI. 1 on success; 0 when the file
// cannot be created, frame 0 is not a bitmap, a frame cannot be opened or read (the frames
// before it stay in the file).
int WriteFramesToAvi(const std::string& aviPath, const std::string& framePrefix, int framesPerSecond,
                     int frameCount);

// How a frame that repeats the one before is stored: with its pixels again, as every player
// shows it, or as an empty chunk (the frame before held on), which a slide show of stills
// needs a fraction of the bytes for. The last frame is always stored whole, so that a reader
// that passes over empty chunks still meets the show's last picture at its time.
enum class AviRepeats { Whole, Empty };

// The same file straight from the renderer, each frame written once and no frame files: the
// number of frames (a cancelled render gives the frames so far); 0 when the show has no
// frames and nothing when the file could not be created or written, and then no file is
// left.
std::optional<int> RenderFramesToAvi(const ProjectData& project, const FrameRenderRequest& request,
                                     const std::string& aviPath, int framesPerSecond,
                                     AviRepeats repeats = AviRepeats::Whole);
