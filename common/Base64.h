#pragma once

#include <cstdint>
#include <span>
#include <string>

// Standard Base64: RFC 4648 alphabet, "=" fill, no line breaks.
std::string Base64Encode(std::span<const uint8_t> bytes);
