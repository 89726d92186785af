/*
 * Gives the readers that need real files a place on disk: one temporary folder per process, made
 * at the first request and removed with its contents at normal exit. Both functions work on a
 * named entry inside it and abort the process on failure, so callers get a usable path or none.
 */
#include "fuzz/FuzzScratch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "fuzz/FuzzReaders.h"

namespace fuzzing {
namespace {

namespace fs = std::filesystem;

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "fw-fuzz-XXXXXX").string();
    // mkdtemp replaces the six X in place, so pattern holds the real name only after the call.
    if (mkdtemp(pattern.data()) == nullptr) FuzzInvariantBroken("no scratch folder can be made");
    path_ = pattern;
  }
  ~ScratchFolder() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& Scratch() {
  static ScratchFolder folder;
  return folder.Path();
}

}  // namespace

std::string WriteScratchInput(std::string_view name, std::span<const uint8_t> bytes) {
  fs::path path = Scratch() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check below also catches a write that fails only then.
  out.close();
  if (!out) FuzzInvariantBroken("the scratch input cannot be written");
  return path.string();
}

std::string EmptyScratchFolder(std::string_view name) {
  fs::path path = Scratch() / name;
  std::error_code error;
  fs::remove_all(path, error);
  fs::create_directory(path, error);
  if (error) FuzzInvariantBroken("the scratch folder cannot be emptied");
  return path.string();
}

}  // namespace fuzzing
