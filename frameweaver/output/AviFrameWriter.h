#pragma once

#include <string>

// Packs frame files prefix000.bmp ... into a video-only AVI: uncompressed frames at fps,
// format = frame 0's 40-byte info header, every sample a key frame. 1 on success; 0 when the
// file cannot be created, frame 0 is not a bitmap, a frame cannot be opened or read (the
// frames before it stay in the file).
int WriteFramesToAvi(const std::string& aviPath, const std::string& framePrefix, int framesPerSecond,
                     int frameCount);
