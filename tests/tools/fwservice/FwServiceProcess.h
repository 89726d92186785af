#pragma once
// fwservice started by a test on 127.0.0.1 with free ports and a data folder of the test's
// own, stopped (by its process id) when the object goes. It also stops by itself after five
// minutes, should a test die before that.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/fwservice/SpawnedProcess.h"

namespace testing_support {

class FwServiceProcess {
 public:
  // extra: more words for the command line ("--max-body", "1000"). errorFile: where its log
  // goes; "" for nowhere.
  FwServiceProcess(const std::string& program, const std::string& dataFolder,
                   const std::vector<std::string>& extra = {}, const std::string& errorFile = "")
      : process_(Words(program, dataFolder, extra), true, errorFile) {
    // "fwservice http://127.0.0.1:P delete http://127.0.0.1:Q data DIR"
    std::istringstream words(process_.FirstLine());
    std::string name, service, deleteWord, deletion;
    words >> name >> service >> deleteWord >> deletion;
    if (name == "fwservice" && deleteWord == "delete") {
      serviceUrl_ = service;
      deleteUrl_ = deletion;
    }
  }

  bool Ready() const { return !serviceUrl_.empty(); }
  // "http://127.0.0.1:PORT", the upload and download host (the base of its addresses unless
  // --public-url names another); and the deletion host.
  const std::string& ServiceUrl() const { return serviceUrl_; }
  const std::string& DeleteUrl() const { return deleteUrl_; }
  pid_t Pid() const { return process_.Pid(); }
  long PeakMemoryKib() const { return process_.PeakMemoryKib(); }
  int WaitForExit(std::chrono::seconds limit) { return process_.WaitForExit(limit); }
  void Stop() { process_.Stop(); }
  void Kill() { process_.Kill(); }

 private:
  static std::vector<std::string> Words(const std::string& program, const std::string& dataFolder,
                                        const std::vector<std::string>& extra) {
    std::vector<std::string> words = {program, "--host", "127.0.0.1", "--port", "0", "--delete-port", "0",
                                      "--data", dataFolder, "--exit-after", "300"};
    words.insert(words.end(), extra.begin(), extra.end());
    return words;
  }

  SpawnedProcess process_;
  std::string serviceUrl_;
  std::string deleteUrl_;
};

}  // namespace testing_support
