#pragma once
// A fresh folder for one test, removed with everything in it afterwards. Its path is given
// as a program path (code page 932) and as the file system spells it.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // folder + "/" + name, as a program path.
  std::string File(const std::string& name) const;
  // Writes and reads files by program path, failing the test when that cannot be done.
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  void WriteText(const std::string& name, const std::string& text) const;
  std::vector<uint8_t> Read(const std::string& name) const;
  bool Has(const std::string& name) const;
  // Every file below the folder, relative names, sorted.
  std::vector<std::string> AllFiles() const;

 private:
  std::string path_;
};

// A program path (code page 932) as the file system and the shell spell it (UTF-8); fails
// the test when it cannot be converted.
std::string NativeOf(const std::string& programPath);

// Bytes of a simple counting pattern, distinct for each seed.
std::vector<uint8_t> PatternBytes(size_t size, uint8_t seed);

}  // namespace testing_support
