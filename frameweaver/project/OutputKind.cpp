/*
 * Keeps the output kinds in one constant table and searches it from the front, by number or by
 * extension. The rows handed out point into that table and stay valid for the whole run.
 */
#include "frameweaver/project/OutputKind.h"

#include <cstring>

namespace {

constexpr OutputKindRow OUTPUT_KINDS[] = {
    {OUTPUT_SWF, "Shock Wave files (swf)", ".swf"}, {OUTPUT_AVI, "avi files (avi)", ".avi"},
    {OUTPUT_WMV, "wmv files (wmv)", ".wmv"},        {OUTPUT_3GP, "3gp files (3gp)", ".3gp"},
    {OUTPUT_3G2, "3g2 files (3g2)", ".3g2"},       {OUTPUT_MP4, "mp4 files (mp4)", ".mp4"},
    {OUTPUT_WEBM, "webm files (webm)", ".webm"},
};

}  // namespace

std::span<const OutputKindRow> OutputKinds() { return OUTPUT_KINDS; }

const OutputKindRow* OutputKindRowOf(int32_t kind) {
  for (const OutputKindRow& row : OUTPUT_KINDS) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

int32_t OutputKindOfExtension(const char* lowerExtension) {
  for (const OutputKindRow& row : OUTPUT_KINDS) {
    // The + 1 skips the row's dot, so "3gp" finds ".3gp"; "3GP" would not match.
    if (std::strcmp(row.extension + 1, lowerExtension) == 0) return row.kind;
  }
  // No kind is numbered 0, so it can mean no match.
  return 0;
}
