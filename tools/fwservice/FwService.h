#pragma once
// fwservice: the service's HTTP server. One listener takes uploads and conversions and
// serves the stored files; a second one takes deletions.
//
//   POST /work/get_file.php                    name, data          -> "size,address"
//   POST /Cadenza/Convert/avi23gp/convert.php  name, type, s, data -> "size,address"
//   GET  /files/NAME                                               -> the stored file
//   POST (either path above, deletion listener) del=ADDRESS        -> the file is deleted
//
// Every connection lives under ConnectionLimits; conversions run in child processes under
// ConversionLimits; the stored files are listed in the data folder's index.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "tools/fwservice/ConnectionLimits.h"
#include "tools/fwservice/ConversionRunner.h"

struct ServiceOptions {
  std::string host = "127.0.0.1";
  int port = 8080;        // 0: any free port
  int deletePort = 8081;  // 0: any free port
  std::filesystem::path dataFolder;
  std::string publicUrl;  // the base of download addresses; empty: http://host:port
  size_t maxBody = size_t{512} << 20;
  ConnectionLimits limits;         // for each listener
  ConversionLimits conversion;
  std::filesystem::path converter;  // the program run as "converter --convert ..."
};

class FwService {
 public:
  explicit FwService(ServiceOptions options);
  ~FwService();
  FwService(const FwService&) = delete;
  FwService& operator=(const FwService&) = delete;

  // Binds both listeners; false (with a line on standard error) when a port is taken.
  bool Bind();
  int Port() const;
  int DeletePort() const;
  const std::string& PublicUrl() const;
  // Serves until Stop; returns when both listeners have ended.
  void Run();
  void Stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
