#pragma once
// What stands behind the service's HTTP side: the list of its stored files, the folder where
// files are made before they are stored, and the way its conversions are done. On its own
// (OpenLocalBackend): the index file of its data folder, the folder's .work, a child process
// per conversion. As a front end of a cluster (OpenFrontEndBackend): the list in Redis, a
// work folder of its own in the shared data folder, jobs for the cluster's workers.

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "tools/fwservice/Conversions.h"
#include "tools/fwservice/ServiceOptions.h"
#include "tools/fwservice/StoredIndex.h"

class ServiceBackend {
 public:
  virtual ~ServiceBackend() = default;
  virtual StoredIndex& Index() = 0;
  virtual Conversions& Converter() = 0;
  virtual const std::filesystem::path& WorkFolder() const = 0;
};

// Nothing, with the reason, when the data folder (or Redis) is not there for it. stopping:
// once true, running conversions are stopped.
std::unique_ptr<ServiceBackend> OpenLocalBackend(const ServiceOptions& options, const std::atomic<bool>& stopping,
                                                 std::string& why);
std::unique_ptr<ServiceBackend> OpenFrontEndBackend(const ServiceOptions& options,
                                                    const std::atomic<bool>& stopping, std::string& why);
