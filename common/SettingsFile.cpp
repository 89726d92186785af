/*
 * Ties a caller's memory block to a file for the lifetime of an object. The constructor fills the
 * block and the destructor writes it out, so changes made in between need no save call.
 */
#include "common/SettingsFile.h"

#include <cstring>
#include <span>

#include "common/FileUtil.h"

CSettingsFile::CSettingsFile(std::string path, void* block, uint32_t size, const void* defaults)
    : path_(std::move(path)), block_(block), size_(size), existed_(FileExists(path_)) {
  if (existed_) {
    ReadExact(path_, std::span(static_cast<uint8_t*>(block_), size_));
  } else {
    std::memcpy(block_, defaults, size_);
  }
}

CSettingsFile::~CSettingsFile() {
  WriteWholeFile(path_, std::span(static_cast<const uint8_t*>(block_), size_));
}
