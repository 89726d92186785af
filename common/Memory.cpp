/*
 * Turns both exceptions a vector throws for a size it cannot provide into one message and an empty
 * result.
 */
#include "common/Memory.h"

#include <new>
#include <stdexcept>

#include "common/GeneralError.h"

std::optional<std::vector<uint8_t>> AllocateZeroed(size_t size) {
  try {
    return std::vector<uint8_t>(size, 0);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  ShowGeneralError(GENE_NO_MEMORY);
  return std::nullopt;
}
