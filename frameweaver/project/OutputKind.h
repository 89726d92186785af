#pragma once
// The kinds of file an output makes, numbered as the rows of the output file dialog's filter.

#include <cstdint>
#include <span>

enum OutputKind : int32_t {
  OUTPUT_SWF = 1,
  OUTPUT_AVI = 2,
  OUTPUT_WMV = 3,
  OUTPUT_3GP = 4,
  OUTPUT_3G2 = 5,
  OUTPUT_MP4 = 6,   // H.264 and AAC
  OUTPUT_WEBM = 7,  // VP9 and Opus
};

struct OutputKindRow {
  OutputKind kind;
  const char* text;       // shown by the upload dialog
  const char* extension;  // with its dot
};

std::span<const OutputKindRow> OutputKinds();

// The row of a kind, or nothing for a number outside the table.
const OutputKindRow* OutputKindRowOf(int32_t kind);

// The kind of a file by its lower-case extension ("3gp"), or 0 when none has it.
int32_t OutputKindOfExtension(const char* lowerExtension);

constexpr const char* OUTPUT_FILE_FILTER =
    "Shock Wave files|*.swf|avi files|*.avi|wmv files|*.wmv|3gp files|*.3gp|3g2 files|*.3g2|"
    "mp4 files|*.mp4|webm files|*.webm|";
