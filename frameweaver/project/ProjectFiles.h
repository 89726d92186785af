#pragma once
// Saving and opening projects: the local file (.fwb, full paths) and the packed file (.fwx,
// bare names followed by an archive of the pictures and sounds). A file that fails its
// checks is refused with a message and the current project stays as it was.

#include <string>

#include "frameweaver/project/ProjectData.h"

bool SaveLocalProject(const std::string& path, const ProjectData& project);
bool LoadLocalProject(const std::string& path, ProjectData& project);

// Refuses (with the duplicate message) when two scenes' pictures, or two scenes' sounds,
// share a file name; nothing is written then, nor when a file cannot be read.
bool SavePackedProject(const std::string& path, const ProjectData& project);

// Asks for the folder to unpack into (starting in the program folder), then UnpackProject.
bool LoadPackedProject(const std::string& path, const std::string& programFolder, ProjectData& project);

// Extracts the pictures and sounds into folder (made when missing) and loads the project
// with its scenes pointing there by full paths (a relative folder is taken from the current
// folder). The whole file is checked first: a damaged or refused one makes no folder and
// writes nothing. The archive is read one entry at a time.
bool UnpackProject(const std::string& path, const std::string& folder, ProjectData& project);

// The project of a packed file as it is stored (bare file names), without extracting.
bool ReadPackedProjectScenes(const std::string& path, ProjectData& project);

constexpr const char* UNPACK_FOLDER_TITLE = "データを展開するフォルダを指定してください。";
