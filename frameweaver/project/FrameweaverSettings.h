#pragma once
// Frameweaver's "setup.ini": a raw block of 392 bytes, not a text file.

#include <cstdint>
#include <string>

struct FrameweaverSettings {
  char mp3_tool_path[260];   // the outside MP3 tool; empty = not chosen
  int32_t server_convert;    // 1 = phone video is converted by the conversion server
  uint8_t reserved[128];
};

static_assert(sizeof(FrameweaverSettings) == 392, "setup.ini is a block of 392 bytes");

constexpr const char* SETTINGS_FILE_NAME = "setup.ini";
constexpr const char* WORK_PROJECT_NAME = "work.fwb";

// No tool chosen, server conversion on.
FrameweaverSettings DefaultFrameweaverSettings();

// Where the settings and the work project live in the program folder.
std::string SettingsFilePath(const std::string& programFolder);
std::string WorkProjectPath(const std::string& programFolder);
