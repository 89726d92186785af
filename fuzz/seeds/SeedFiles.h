#pragma once
// Small valid inputs for every fuzz target, made by the programs' own writers (or, for the
// formats the programs only read, by a few lines here): the corpus each target starts from,
// and inputs the readers must accept.

#include <cstdint>
#include <string_view>
#include <vector>

namespace fuzzing {

using SeedFile = std::vector<uint8_t>;

// The seeds of the target of that name (a FuzzTarget name); none for an unknown name.
std::vector<SeedFile> SeedFiles(std::string_view target);

}  // namespace fuzzing
