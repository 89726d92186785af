#pragma once
// Pieces of the SMAF file format shared by its writer and its tests.

#include <cstdint>
#include <span>
#include <vector>

// CRC-16 with polynomial 0x1021, initial value 0xFFFF, most significant bit first, the result
// inverted: the check value a SMAF reader computes over the file up to the end of its data.
uint16_t SmafCrc16(std::span<const uint8_t> bytes);

// A SMAF variable-length number: one byte below 128, two below 16384, else three; every byte
// but the last has its top bit set. Values from 2^21 on do not fit.
std::vector<uint8_t> SmafVariableLength(uint32_t value);
