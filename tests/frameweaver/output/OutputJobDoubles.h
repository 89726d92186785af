#pragma once
// Stand-ins the output job tests give the job: an owner that records what it is told, and a
// Ui that asks the job to stop when a title begins with a text.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "frameweaver/output/OutputJob.h"
#include "platform/ui/ForwardingUi.h"
#include "platform/ui/RecordingUi.h"

namespace output_job_testing {

class RecordingOwner final : public OutputJobOwner {
 public:
  void PostMessage(uint32_t message) override {
    std::lock_guard lock(mutex);
    messages.push_back(message);
  }
  void SetServerPath(const std::string& path) override {
    std::lock_guard lock(mutex);
    serverPath = path;
  }
  std::mutex mutex;
  std::vector<uint32_t> messages;
  std::string serverPath;
};

// Forwards to the recording Ui and asks the job to stop when a title begins with a text.
class CancellingUi final : public platform::ForwardingUi {
 public:
  CancellingUi(platform::RecordingUi& inner, std::atomic<bool>& cancel, std::string trigger)
      : ForwardingUi(inner), cancel_(cancel), trigger_(std::move(trigger)) {}
  void SetTitle(const std::string& title) override {
    ForwardingUi::SetTitle(title);
    if (title.rfind(trigger_, 0) == 0) cancel_.store(true);
  }

 private:
  std::atomic<bool>& cancel_;
  std::string trigger_;
};

// What the job needs of its program, the credit of the tests' shows included.
inline OutputJobEnvironment JobEnvironment(const std::string& programFolder, FrameweaverSettings& settings,
                                           std::atomic<bool>& busy, std::atomic<bool>& cancel, OutputJobOwner& owner) {
  OutputJobEnvironment environment;
  environment.programFolder = programFolder;
  environment.settings = &settings;
  environment.busy = &busy;
  environment.cancel = &cancel;
  environment.owner = &owner;
  environment.creditAddress = "http://example.jp/";
  return environment;
}

}  // namespace output_job_testing
