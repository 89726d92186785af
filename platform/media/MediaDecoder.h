#pragma once
// Decodes the video of a media file (WMV, AVI, anything libavformat reads) picture by
// picture, the way the phone converter needs it: every picture in presentation order, at the
// source size, as tightly packed YV12 planes or as a bottom-up 24-bit DIB, with its time in
// seconds from the start of the stream. Sound is ignored.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;

namespace platform {

enum class PictureFormat {
  Yv12,           // Y plane w x h, then V (Cr) and U (Cb), each w/2 x h/2
  Rgb24BottomUp,  // rows bottom first, bytes B, G, R; no row padding
};

enum class MediaOpenResult {
  Opened,
  CannotOpen,  // missing or unreadable
  NotMedia,    // readable, but no container libavformat knows
  NoVideo,     // a media file without a picture stream
  NoDecoder,   // a picture stream no decoder here can read
  BadFrameRate,  // a picture stream whose frame rate lies outside MIN/MAX_FRAME_RATE
};

// The frame rates a picture stream may state. A few frames at a rate far below one a second
// would stretch into hours of converted video; far above, into as many pictures a second.
constexpr double MIN_FRAME_RATE = 1;
constexpr double MAX_FRAME_RATE = 120;

struct VideoStreamInfo {
  int width = 0;
  int height = 0;
  int64_t duration = 0;          // 100-ns units; 0 when the file does not say
  int64_t averageFrameTime = 0;  // 100-ns units; 0 when the file does not say
};

struct DecodedPicture {
  double time = 0;             // seconds from the start of the stream
  std::vector<uint8_t> bytes;  // reused from picture to picture
};

enum class DecodeStatus {
  Picture,  // a picture was delivered
  End,      // the stream ended where it said it would
  Damaged,  // a read or decode error, or the stream ended short of its own length
};

// Reads up to size bytes of a media file that cannot seek, from where the last read ended:
// the count, 0 at the end of the data, or -1 when it cannot be read.
using MediaReadFn = std::function<int(uint8_t* buffer, int size)>;

class MediaDecoder {
 public:
  MediaDecoder();
  ~MediaDecoder();
  MediaDecoder(const MediaDecoder&) = delete;
  MediaDecoder& operator=(const MediaDecoder&) = delete;

  // nativePath is the path as the file system spells it (UTF-8).
  MediaOpenResult Open(const std::string& nativePath);
  // The same for a file read through read alone, front to back (one still being written);
  // name is for the library's messages. read is called until the decoder is closed.
  MediaOpenResult Open(const std::string& name, MediaReadFn read);
  const VideoStreamInfo& Info() const;

  // YV12 is refused (false) for a picture of odd width or height, which its half-size
  // planes cannot hold; RGB24 is always accepted. Yv12 is the format until this is called.
  bool SetPictureFormat(PictureFormat format);
  PictureFormat Format() const;
  // Bytes of one picture in the chosen format.
  size_t PictureSize() const;

  DecodeStatus Next(DecodedPicture& picture);
  // What went wrong, in plain ASCII, after Damaged.
  const std::string& Problem() const;

 private:
  struct State;
  MediaOpenResult OpenStreams(AVFormatContext* format);
  std::unique_ptr<State> state_;
};

}  // namespace platform
