#pragma once
// What the main window prepares for every play: the samples of a sound between a silent
// lead and a silent tail, the device format taken from the sound, and the length in frames.
// The silences let the device start cleanly and cover the part of the ring still queued
// when feeding ends. For c channels of b bytes per sample the lead is c * 32768 / b bytes
// and the tail c * 65536 / b bytes (16384 and 32768 for 16-bit mono).

#include <cstdint>
#include <optional>
#include <vector>

#include "common/WaveSound.h"
#include "platform/audio/WaveOut.h"

struct PlayBuffer {
  std::vector<uint8_t> samples;
  platform::WaveOutFormat format;
  uint32_t totalFrames = 0;
};

// The frames [startFrame, endFrame) of sound (endFrame 0: to the end; frames past the end
// are not taken) between the lead and the tail. Nothing, after the no-memory message, when
// the buffer cannot be had.
std::optional<PlayBuffer> MakePlayBuffer(const CWaveSound& sound, uint32_t startFrame = 0,
                                         uint32_t endFrame = 0);
