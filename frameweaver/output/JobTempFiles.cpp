/*
 * Names a job's work files inside one folder and deletes them by pattern. Every path is built
 * through File, so the removals stay in step with the folder.
 */
#include "frameweaver/output/JobTempFiles.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/FileUtil.h"
#include "common/PathUtil.h"

bool JobTempFiles::Create() const {
  auto native = NativePath(folder_);
  std::error_code error;
  if (native) std::filesystem::create_directories(*native, error);
  // An existing folder is no error, so the error code decides.
  return native && !error;
}

std::string JobTempFiles::File(const std::string& name) const { return JoinPath(folder_, name); }

std::string JobTempFiles::SceneSound(int scene) const {
  char name[32];
  std::snprintf(name, sizeof name, "sound_%03d.wav", scene);
  return File(name);
}

void JobTempFiles::CleanUp() const {
  RemoveFile(Avi());
  DeleteFiles(File("*.wav"));
  DeleteFiles(File("*.bmp"));
}

void JobTempFiles::SweepLeftovers() const {
  CleanUp();
  // The list itself, unfinished.lst, matches none of these patterns and stays.
  for (const char* pattern : {"*.avi.part??????", "*.wav.part??????", "*.bmp.part??????", "*.lst.part??????"}) {
    DeleteFiles(File(pattern));
  }
}
