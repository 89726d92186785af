#pragma once
// fwservice: the service's HTTP server. One listener takes uploads and conversions and
// serves the stored files; a second one takes deletions.
//
//   POST /work/get_file.php                    name, data          -> "size,address"
//   POST /Cadenza/Convert/avi23gp/convert.php  name, type, s, data -> "size,address"
//   GET  /files/NAME                                               -> the stored file
//   POST (either path above, deletion listener) del=ADDRESS        -> the file is deleted
//
// Every connection lives under ConnectionLimits. On its own the service lists the stored files
// in its data folder's index and runs conversions in child processes under ConversionLimits;
// as a front end of a cluster (ClusterOptions::redis set) the list is in Redis and the
// conversions are jobs for the cluster's workers.

#include <memory>
#include <string>

#include "tools/fwservice/ServiceOptions.h"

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
