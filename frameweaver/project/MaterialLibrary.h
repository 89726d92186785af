#pragma once
// The sample material shipped in the program folder's "Library": its pictures and sounds.

#include <string>
#include <vector>

constexpr const char* MATERIAL_LIBRARY_FOLDER = "Library";

// programFolder + "/" + "Library".
std::string MaterialLibraryFolder(const std::string& programFolder);

// The names of every "*.jpg", "*.heic", "*.heif", "*.avif", "*.webp" and "*.mp3" file of the library (no subfolders), sorted as a
// sorted list box shows them: letters without regard to case. A missing folder gives none.
std::vector<std::string> MaterialLibraryNames(const std::string& programFolder);
