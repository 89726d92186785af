#include "frameweaver/server/QrTables.h"

namespace {

// Indexed by level (L, M, Q, H) and version; column 0 is unused.
constexpr signed char ECC_CODEWORDS_PER_BLOCK[4][41] = {
    {-1, 7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {-1, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};

constexpr signed char ERROR_CORRECTION_BLOCKS[4][41] = {
    {-1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 7, 8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {-1, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {-1, 1, 1, 2, 2, 4, 4, 6, 6, 8, 8, 8, 10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {-1, 1, 1, 2, 4, 4, 4, 5, 6, 8, 8, 11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};

// Character-count lengths by mode (numeric, alphanumeric, 8-bit, kanji) and version group.
constexpr int COUNT_BITS[4][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}, {8, 10, 12}};

}  // namespace

int QrVersionGroup(int version) { return version <= 9 ? 0 : version <= 26 ? 1 : 2; }

int QrCountBits(QrMode mode, int group) { return COUNT_BITS[static_cast<int>(mode)][group]; }

int QrEccPerBlock(int version, int level) { return ECC_CODEWORDS_PER_BLOCK[level][version]; }

int QrBlockCount(int version, int level) { return ERROR_CORRECTION_BLOCKS[level][version]; }

int QrRawDataModules(int version) {
  int size = 4 * version + 17;
  int modules = size * size;
  modules -= 3 * 8 * 8;          // finders with their separators
  modules -= 2 * (size - 16);    // timing patterns between the finders
  modules -= 2 * 15 + 1;         // both copies of the format information, the dark module
  if (version >= 2) {
    int count = version / 7 + 2;
    // Alignment patterns, less the three corners the finders take; those on row or column
    // 6 share five modules each with a timing pattern, which is already counted.
    modules -= 25 * (count * count - 3) - 2 * 5 * (count - 2);
  }
  if (version >= 7) modules -= 2 * 18;  // both copies of the version information
  return modules;
}

std::vector<int> QrAlignmentPositions(int version) {
  if (version == 1) return {};
  // Evenly spaced from the far side in even steps; the first is always at 6. Version 32 is
  // the one row of the standard's table the rule below does not give.
  int count = version / 7 + 2;
  int step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
  std::vector<int> positions(static_cast<size_t>(count));
  positions[0] = 6;
  for (int i = count - 1, position = 4 * version + 10; i >= 1; --i, position -= step) {
    positions[static_cast<size_t>(i)] = position;
  }
  return positions;
}

int QrDataCodewords(int version, int level) {
  return QrRawDataModules(version) / 8 - QrEccPerBlock(version, level) * QrBlockCount(version, level);
}
