#pragma once
// The service as the tests of its protocol and limits meet it, in either of its modes: on its
// own, or as a front end over a Redis of the test's own with one conversion worker (both
// sharing the data folder). The tests written against one mode run against both.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/tools/fwservice/FwServiceProcess.h"
#include "tests/tools/fwservice/RedisProcess.h"

namespace testing_support {

enum class ServiceMode { OnItsOwn, FrontEnd };

inline std::string ServiceModeName(const ::testing::TestParamInfo<ServiceMode>& info) {
  return info.param == ServiceMode::OnItsOwn ? "OnItsOwn" : "FrontEnd";
}

inline void PrintTo(ServiceMode mode, std::ostream* out) { *out << (mode == ServiceMode::OnItsOwn ? "OnItsOwn" : "FrontEnd"); }

// fwservice --worker on a cluster's Redis and data folder, stopped when the object goes.
class WorkerProcess {
 public:
  WorkerProcess(const std::string& program, const std::string& redisUrl, const std::string& dataFolder,
                const std::vector<std::string>& extra = {}, const std::string& errorFile = "")
      : process_(Words(program, redisUrl, dataFolder, extra), true, errorFile) {}

  // Its first line is "fwservice worker ID redis URL data DIR".
  bool Ready() const { return process_.FirstLine().starts_with("fwservice worker "); }
  std::string Id() const {
    std::string line = process_.FirstLine();
    return Ready() ? line.substr(17, line.find(' ', 17) - 17) : "";
  }
  pid_t Pid() const { return process_.Pid(); }
  void Stop() { process_.Stop(); }
  void Kill() { process_.Kill(); }

 private:
  static std::vector<std::string> Words(const std::string& program, const std::string& redisUrl,
                                        const std::string& dataFolder, const std::vector<std::string>& extra) {
    std::vector<std::string> words = {program, "--worker", "--redis", redisUrl, "--data", dataFolder,
                                      "--exit-after", "300"};
    words.insert(words.end(), extra.begin(), extra.end());
    return words;
  }

  SpawnedProcess process_;
};

class ServiceUnderTest {
 public:
  ServiceUnderTest(ServiceMode mode, const std::string& dataFolder, std::vector<std::string> extra = {})
      : data_(dataFolder), extra_(std::move(extra)) {
    if (mode == ServiceMode::FrontEnd) {
      redis_ = std::make_unique<RedisProcess>();
      extra_.insert(extra_.end(), {"--redis", redis_->Url()});
      worker_ = std::make_unique<WorkerProcess>(FWSERVICE, redis_->Url(), data_);
    }
    service_ = std::make_unique<FwServiceProcess>(FWSERVICE, data_, extra_);
  }

  bool Ready() const { return service_->Ready() && (!redis_ || (redis_->Ready() && worker_->Ready())); }
  FwServiceProcess& operator*() { return *service_; }
  FwServiceProcess* operator->() { return service_.get(); }

  // Stops the service and starts it again on the same ports (a front end: over the same
  // Redis, which goes on running).
  void Restart() {
    std::vector<std::string> extra = extra_;
    extra.insert(extra.end(), {"--port", PortOf(service_->ServiceUrl()), "--delete-port", PortOf(service_->DeleteUrl())});
    service_.reset();
    service_ = std::make_unique<FwServiceProcess>(FWSERVICE, data_, extra);
  }

 private:
  static std::string PortOf(const std::string& url) { return url.substr(url.rfind(':') + 1); }

  std::string data_;
  std::vector<std::string> extra_;
  std::unique_ptr<RedisProcess> redis_;
  std::unique_ptr<WorkerProcess> worker_;
  std::unique_ptr<FwServiceProcess> service_;
};

}  // namespace testing_support
