#pragma once
// The part files a media writer makes beside its target (platform::PartFile: the target's
// name, ".part" and six letters or digits), found by name: those a writer killed outright
// leaves, and the one reelpress writes while the phone converter reads it. Paths are as the
// file system spells them.

#include <filesystem>
#include <string>
#include <vector>

std::vector<std::filesystem::path> PartFilesOf(const std::string& target);
