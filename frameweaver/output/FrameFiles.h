#pragma once
// The numbered frame bitmaps the renderer writes and the AVI writer packs: prefix + index in
// three digits (more from 1000 on) + ".bmp", e.g. seq_bmp_000.bmp.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

std::string FrameFilePath(const std::string& prefix, int index);

// A frame file without its 14-byte file header: the info header, the colour table and the
// pixels, and where the pixels begin (40 + 4 * biClrUsed).
struct FrameFileData {
  std::vector<uint8_t> bytes;
  size_t headerSize;
};

// Reads a frame file; when it cannot be sized or read, shows the message for frame index
// and gives nothing.
std::optional<FrameFileData> ReadFrameFile(const std::string& path, int index);

// Whether the file is a bitmap that can be drawn: a BMP the image library decodes.
bool LoadBitmapFile(const std::string& path);
