#pragma once
// The phone video converter: decodes a video file (in Frameweaver the WMV that reelpress
// made from the show), encodes its pictures as 15 fps MPEG-4 and writes a 3GP or 3G2 file
// without a sound track. Runs on the calling thread (the output job's worker) and reports
// its progress in the window title.

#include <atomic>
#include <memory>
#include <string>

#include "frameweaver/phonevideo/ConverterOptions.h"
#include "frameweaver/phonevideo/VideoEncoder.h"
#include "frameweaver/project/OutputKind.h"
#include "platform/media/MediaDecoder.h"

// The title Frameweaver gives its phone videos.
constexpr const char* PHONE_VIDEO_TITLE = "Frameweaver";

// A video read front to back while another program writes it, and the flag that program's
// failure sets: the conversion then ends without a message of its own, as the program has
// said why (or has been stopped).
struct VideoBeingWritten {
  platform::MediaReadFn read;
  const std::atomic<bool>* writerFailed = nullptr;
};

class PhoneVideoConverter {
 public:
  PhoneVideoConverter();
  ~PhoneVideoConverter();

  // Keeps the options for the next conversion and sets the encoder up for them.
  void SetConverterOptions(const ConverterOptions& options);

  // Converts inputPath into outputPath (program paths). 1 when the file was written; 0 when
  // not, after a message saying why (none when cancel was set). An empty title gives the
  // input's file name. With growing, the input is read through it instead (inputPath names
  // it in messages).
  int Convert(const std::string& inputPath, const std::string& outputPath, const std::string& title,
              const std::atomic<bool>* cancel = nullptr, const VideoBeingWritten* growing = nullptr);

  // Shows the message of a code with the path it concerns.
  static void ErrorMsg(int code, const std::string& path);

 private:
  int Run(const std::string& inputPath, const std::string& outputPath, const std::string& title,
          const std::atomic<bool>* cancel, const VideoBeingWritten* growing);

  ConverterOptions options_;
  std::unique_ptr<VideoEncoder> encoder_;
};

// The input path with its extension replaced by ".3gp" (container 1) or ".3g2" (2).
std::string PhoneVideoPath(const std::string& inputPath, int container);

// Frameweaver's phone conversion: the options of its phone videos for the picture (its size
// already turned for a portrait stage), written beside the input with the extension of the
// kind. outputKind is OUTPUT_3GP or OUTPUT_3G2.
int ConvertToPhoneVideo(int outputKind, const std::string& inputPath, const std::string& title,
                        const PhoneVideoFrame& frame, const std::atomic<bool>* cancel = nullptr);

// The same for a video still being written, into outputPath.
int ConvertToPhoneVideo(int outputKind, const std::string& inputPath, const VideoBeingWritten& growing,
                        const std::string& outputPath, const std::string& title, const PhoneVideoFrame& frame,
                        const std::atomic<bool>* cancel = nullptr);
