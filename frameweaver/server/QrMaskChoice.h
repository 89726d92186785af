#pragma once
// Choosing the mask fast: the symbol's rows and columns as bit lines, each mask applied with
// a few word operations, and the penalty of QrSymbolPenalty counted with bit arithmetic.
// Gives the same numbers as QrSymbolPenalty over the masked symbol with its format bits.

#include <array>
#include <cstdint>

// Format information for a level and mask: BCH(15,5) with 0x537, XOR 0x5412.
uint32_t QrFormatBits(int level, int mask);

struct QrModule {
  int x;
  int y;
};

// Where format bit i goes: its two copies (first around the top-left finder, then split
// between the other two).
std::array<std::array<QrModule, 2>, 15> QrFormatModules(int size);

// The penalty of every mask for the unmasked symbol (modules and function flags as the
// encoder holds them, size x size, the format area drawn for mask 0 at this level).
std::array<int, 8> QrMaskPenalties(const uint8_t* modules, const uint8_t* function, int version, int level);

// Applies a mask to the data modules of the symbol.
void QrApplyMask(uint8_t* modules, const uint8_t* function, int version, int mask);
