#pragma once
// What the "fmt " and "data" chunks of a WAV file mean, decided in one place for every WAV
// reader of both programs: which sample format a format block describes, and how many bytes
// a data chunk holds when its writer could not know its size.

#include <cstdint>
#include <span>

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_ALAW = 6;
constexpr uint16_t WAVE_FORMAT_MULAW = 7;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// The data chunk size of a WAV written to a pipe, where the size is not known in advance.
constexpr uint32_t WAVE_SIZE_UNKNOWN = 0xFFFFFFFFu;

// The format tag that fmtPayload (a whole "fmt " chunk body) stands for: its own tag, or for
// WAVE_FORMAT_EXTENSIBLE the tag carried in its sub-format GUID. An extensible block too
// short to hold the GUID, or whose GUID is not one of the tag GUIDs, stays
// WAVE_FORMAT_EXTENSIBLE, which no reader takes. A payload under 2 bytes gives 0.
uint16_t SampleFormatTag(std::span<const uint8_t> fmtPayload);

// A-law or mu-law: one byte a sample, expanded to 16 bits on reading.
bool IsCompanded(uint16_t formatTag);

// How many bytes a reader takes from a "data" chunk whose payload starts at payloadOffset
// of a file of fileSize bytes. The declared size, unless its writer could not know it: a
// size of WAVE_SIZE_UNKNOWN, a size past the end of the file, or 0 in a file whose RIFF size
// does not cover anything after the data header, mean that the data runs to the end of the
// file, cut to whole frames of blockAlign bytes (when blockAlign is above 0).
uint64_t DataChunkLength(uint32_t declaredSize, uint64_t payloadOffset, uint64_t fileSize,
                         uint32_t riffSize, uint16_t blockAlign);
