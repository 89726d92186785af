#pragma once
// The show as an MP4 (H.264 High and AAC-LC, its index in front so that players start before
// the whole file has arrived) or a WebM (VP9 and Opus), through libavcodec and libavformat, at
// the stage's size and the frames' rate. The frames come one at a time as the renderer hands
// them over; a frame that is the same buffer as the one before is handed to the encoder again
// without being converted again, so a still scene costs one conversion and a run of frames
// the encoder codes as unchanged. The sound track is a WAV file that may be finished only
// while the frames come: until it is attached, the coded pictures wait in the muxer (a few
// MB a minute), and from then on sound and pictures are interleaved as they are coded.
//
// The file is written under a name of its own beside the target and takes the target's name
// only when Finish completes it; a writer destroyed before that removes it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "frameweaver/output/FrameBuffer.h"
#include "frameweaver/output/ModernVideoOptions.h"

namespace platform {
class PartFile;
}

struct ModernVideoFormat {
  int32_t kind = 0;  // OUTPUT_MP4 or OUTPUT_WEBM
  int width = 0;     // the stage; H.264 shows an odd side one larger, its last line repeated
  int height = 0;
  int framesPerSecond = 12;
  ModernVideoOptions options;
};

class ModernVideoWriter {
 public:
  // target is a path as the file system spells it; partNamed hears the part file's path before
  // the file is made (so that it can be listed for removal should the program be killed). Nothing, with the reason in problem, when the file or an encoder
  // cannot be had.
  static std::unique_ptr<ModernVideoWriter> Create(const std::string& target, const ModernVideoFormat& format,
                                                   const std::function<void(const std::string&)>& partNamed,
                                                   std::string& problem);
  ~ModernVideoWriter();
  ModernVideoWriter(const ModernVideoWriter&) = delete;
  ModernVideoWriter& operator=(const ModernVideoWriter&) = delete;

  // One frame as the renderer makes it: a 24-bit bottom-up BMP image of the stage's size.
  // False when it cannot be coded or written (Problem says why).
  bool AddFrame(const FrameBuffer& frame);
  // The show's sound track, a WAV file of any rate and channels; once only.
  bool AttachSoundTrack(const std::string& wavPath);
  bool HasSoundTrack() const;
  // Codes what is left of the sound and the pictures, completes the file and gives it the
  // target's name.
  bool Finish();

  const std::string& Problem() const { return problem_; }

 private:
  class Coder;
  ModernVideoWriter(std::unique_ptr<platform::PartFile> part, std::unique_ptr<Coder> coder);
  bool Failed(std::string why);

  std::unique_ptr<platform::PartFile> part_;
  std::unique_ptr<Coder> coder_;
  std::string problem_;
};
