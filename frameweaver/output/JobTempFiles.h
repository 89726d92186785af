#pragma once
// The output job's work files in the program's "temp" folder, and their removal.

#include <string>

class JobTempFiles {
 public:
  explicit JobTempFiles(std::string folder) : folder_(std::move(folder)) {}

  // Creates the folder when it is missing; false when it cannot be had.
  bool Create() const;
  std::string File(const std::string& name) const;
  std::string FrameBase() const { return File("seq_bmp.bmp"); }
  std::string Avi() const { return File("temp.avi"); }
  std::string Track() const { return File("temp.wav"); }
  // The decoded sound of a scene: "sound_%03d.wav".
  std::string SceneSound(int scene) const;
  // The list of the job's unfinished files outside the folder (UnfinishedFiles).
  std::string UnfinishedList() const { return File("unfinished.lst"); }
  // Deletes temp.avi, every .wav and every .bmp file of the folder.
  void CleanUp() const;
  // What a job that never reached its clean-up left: the files CleanUp deletes, and the
  // temporary files of interrupted writes of those kinds ("*.partXXXXXX").
  void SweepLeftovers() const;
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
};
