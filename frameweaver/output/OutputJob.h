#pragma once
// The output job: turns the project into one finished file (SWF, AVI, WMV, 3GP, 3G2, MP4 or
// WebM) on a worker thread. It reports progress in the window title through the Ui service and
// its end by posting a message to its owner; it never touches a widget.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "frameweaver/project/FrameweaverSettings.h"
#include "frameweaver/project/OutputKind.h"
#include "frameweaver/project/ProjectData.h"
#include "frameweaver/project/WindowMessages.h"

struct OutputJobParam {
  std::string path;      // the output file
  int32_t kind = OUTPUT_SWF;
  uint32_t doneMessage = UM_OUTPUT_DONE;  // UM_OUTPUT_DONE, or UM_UPLOAD for the upload command
};

// What the job needs of the main window.
class OutputJobOwner {
 public:
  virtual ~OutputJobOwner() = default;
  // Queues a message for the owner's own thread.
  virtual void PostMessage(uint32_t message) = 0;
  // The file the next server step sends.
  virtual void SetServerPath(const std::string& path) = 0;
};

// Wall seconds of the job's steps; the sound track is built while the frames render, and a
// phone video is converted while reelpress writes the WMV it is made from.
struct OutputStepTimes {
  double frames = 0;      // rendering and the video-only AVI
  double sound = 0;       // decoding the scene sounds and the track
  double wmv = 0;         // reelpress
  double phoneVideo = 0;  // the 3GP/3G2 conversion, from reelpress's start
};

struct OutputJobEnvironment {
  std::string programFolder;            // holds "temp"
  std::string toolFolder;               // holds reelpress
  FrameweaverSettings* settings = nullptr;  // the MP3 tool and the server conversion switch
  std::atomic<bool>* busy = nullptr;
  std::atomic<bool>* cancel = nullptr;  // set by the user, read by the job
  OutputJobOwner* owner = nullptr;
  std::string creditAddress;
  OutputStepTimes* stepTimes = nullptr;  // filled in when given
  // MP4 and WebM: the constant rate factor and the speed preset when not the kind's own.
  std::optional<int> videoCrf;
  std::optional<std::string> videoPreset;
};

constexpr const char* OUTPUT_DONE_MESSAGE = "出力が完了しました。";
constexpr const char* OUTPUT_CANCELLED_MESSAGE = "出力を中断しました。";

// Runs the whole job on the calling thread. 1 when it ran to its end; 0 when it refused to
// start (another job is busy), was cancelled or failed.
int RunOutputJob(const ProjectData& project, const OutputJobParam& param, const OutputJobEnvironment& environment);

// A job on its own thread with its own copy of the project, so that editing while it runs
// can never race with it. The environment must outlive the job.
class OutputJobThread {
 public:
  OutputJobThread() = default;
  ~OutputJobThread() { Join(); }
  OutputJobThread(const OutputJobThread&) = delete;
  OutputJobThread& operator=(const OutputJobThread&) = delete;

  // False (nothing started) while a job runs.
  bool Start(const ProjectData& project, OutputJobParam param, const OutputJobEnvironment& environment);
  void Join();
  // The job's result once joined.
  int Result() const { return result_.load(); }

 private:
  std::unique_ptr<ProjectData> project_;
  std::thread thread_;
  std::atomic<int> result_{0};
};
