// fw-make-fuzz-seeds FOLDER: writes the seed corpus of every fuzz target into FOLDER/<target>/.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/FuzzReaders.h"
#include "fuzz/seeds/SeedFiles.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fw-make-fuzz-seeds FOLDER\n");
    return 2;
  }
  namespace fs = std::filesystem;
  for (const fuzzing::FuzzTarget& target : fuzzing::FuzzTargets()) {
    fs::path folder = fs::path(argv[1]) / target.name;
    std::error_code error;
    // The error is not looked at here; a folder that could not be made shows up when opening the
    // seed file fails below.
    fs::create_directories(folder, error);
    int number = 0;
    for (const fuzzing::SeedFile& seed : fuzzing::SeedFiles(target.name)) {
      // A maker that fails hands back an empty seed, so stopping here keeps a short corpus from
      // passing as a full one.
      if (seed.empty()) {
        std::fprintf(stderr, "fw-make-fuzz-seeds: a seed of %s could not be made\n", std::string(target.name).c_str());
        return 1;
      }
      // Numbers start at 1 in each folder, and a second run writes over the same names.
      std::ofstream out(folder / ("seed-" + std::to_string(++number)), std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
      if (!out) {
        std::fprintf(stderr, "fw-make-fuzz-seeds: cannot write into %s\n", folder.c_str());
        return 1;
      }
    }
  }
  return 0;
}
