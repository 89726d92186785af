#pragma once
// Keeps a fixed-size settings block in a file: read when the binding is made, written back
// whole when it ends.

#include <cstdint>
#include <string>

class CSettingsFile {
 public:
  // When the file exists, reads size bytes of it into the block (a short file reports
  // general error 0x0100000A and the block keeps the rest of what it held); otherwise the
  // block becomes a copy of the defaults. The block is the caller's and must outlive this.
  CSettingsFile(std::string path, void* block, uint32_t size, const void* defaults);
  // Writes the whole block back, creating or replacing the file (0x01000007 on failure).
  ~CSettingsFile();

  CSettingsFile(const CSettingsFile&) = delete;
  CSettingsFile& operator=(const CSettingsFile&) = delete;

  // Whether the file was there when the binding was made.
  bool Existed() const { return existed_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  void* block_;
  uint32_t size_;
  bool existed_;
};
