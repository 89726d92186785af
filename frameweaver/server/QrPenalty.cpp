// The mask penalty over the whole symbol, as the program counts it.

#include <array>
#include <cstdlib>

#include "frameweaver/server/QrEncoder.h"

namespace {

// Runs and finder-like patterns of one row or column, read with a stride.
int LinePenalty(const uint8_t* line, int size, int stride) {
  std::array<int, QR_MAX_SIZE> runs{};
  int count = 0;
  uint8_t first = line[0];
  for (int i = 0; i < size;) {
    uint8_t colour = line[i * stride];
    int start = i;
    while (i < size && line[i * stride] == colour) ++i;
    runs[static_cast<size_t>(count++)] = i - start;
  }
  int penalty = 0;
  for (int k = 0; k < count; ++k) {
    if (runs[static_cast<size_t>(k)] >= 5) penalty += runs[static_cast<size_t>(k)] - 2;
  }
  // Runs alternate in colour, so run k is dark when k has the parity of the first dark run.
  // Dark 1, light 1, dark 3, light 1, dark 1, with light (or the border) on both sides and
  // four light modules (or the border) on at least one side. A light run that reaches the
  // border counts as long enough, whatever its length.
  for (int k = first ? 0 : 1; k + 4 < count; k += 2) {
    const int* r = &runs[static_cast<size_t>(k)];
    if (r[0] != 1 || r[1] != 1 || r[2] != 3 || r[3] != 1 || r[4] != 1) continue;
    bool openBefore = k <= 1 || r[-1] >= 4;
    bool openAfter = k + 6 >= count || r[5] >= 4;
    if (openBefore || openAfter) penalty += 40;
  }
  return penalty;
}

}  // namespace

int QrSymbolPenalty(const uint8_t* modules, int size) {
  int penalty = 0;
  for (int y = 0; y < size; ++y) penalty += LinePenalty(modules + y * size, size, 1);
  for (int x = 0; x < size; ++x) penalty += LinePenalty(modules + x, size, size);

  int dark = 0;
  for (int y = 0; y < size; ++y) {
    const uint8_t* row = modules + y * size;
    for (int x = 0; x < size; ++x) dark += row[x];
    if (y + 1 == size) break;
    const uint8_t* next = row + size;
    for (int x = 0; x + 1 < size; ++x) {
      uint8_t c = row[x];
      if (row[x + 1] == c && next[x] == c && next[x + 1] == c) penalty += 3;
    }
  }

  int total = size * size;
  int light = total - dark;
  int k = 50 - (100 * light) / total;
  penalty += 10 * (std::abs(k) / 5);
  return penalty;
}
