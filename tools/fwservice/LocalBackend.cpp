// The service on its own: ServiceBackend with the index file and child processes.

#include <system_error>

#include "tools/fwservice/ConversionRunner.h"
#include "tools/fwservice/LocalIndex.h"
#include "tools/fwservice/ServiceBackend.h"

namespace fs = std::filesystem;

namespace {

class LocalBackend final : public ServiceBackend {
 public:
  LocalBackend(const ServiceOptions& options, const std::atomic<bool>& stopping)
      : index_(options.dataFolder),
        converter_(options.converter, options.conversion, stopping),
        workFolder_(options.dataFolder / ".work") {}

  StoredIndex& Index() override { return index_; }
  Conversions& Converter() override { return converter_; }
  const fs::path& WorkFolder() const override { return workFolder_; }

 private:
  LocalIndex index_;
  ConversionRunner converter_;
  fs::path workFolder_;
};

}  // namespace

std::unique_ptr<ServiceBackend> OpenLocalBackend(const ServiceOptions& options, const std::atomic<bool>& stopping,
                                                 std::string& why) {
  auto backend = std::make_unique<LocalBackend>(options, stopping);
  std::error_code error;
  // Files in the making of an earlier run that ended mid-request are of no use.
  fs::remove_all(backend->WorkFolder(), error);
  fs::create_directories(backend->WorkFolder(), error);
  if (error) {
    why = "cannot make the data folder " + options.dataFolder.string() + ": " + error.message();
    return nullptr;
  }
  return backend;
}
