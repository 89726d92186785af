#pragma once
// Zero-filled allocation for large work buffers: when the memory cannot be had, general
// error 0x01000002 is shown and nothing is given back, so the caller stops its operation.

#include <cstdint>
#include <optional>
#include <vector>

std::optional<std::vector<uint8_t>> AllocateZeroed(size_t size);
