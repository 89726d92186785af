// Every reader takes the small valid files our writers make, and every input a fuzz run
// once crashed on (saved in regressions/<target>/) now gives a clean refusal or success.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/FuzzReaders.h"
#include "fuzz/seeds/SeedFiles.h"

namespace {

namespace fs = std::filesystem;
using fuzzing::FuzzOutcome;
using fuzzing::FuzzTarget;
using fuzzing::FuzzTargets;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzSeedsTest, EveryReaderAcceptsTheFilesOurWritersMake) {
  for (const FuzzTarget& target : FuzzTargets()) {
    auto seeds = fuzzing::SeedFiles(target.name);
    EXPECT_FALSE(seeds.empty()) << target.name;
    for (size_t i = 0; i < seeds.size(); ++i) {
      SCOPED_TRACE(std::string(target.name) + " seed " + std::to_string(i + 1));
      ASSERT_FALSE(seeds[i].empty());
      EXPECT_EQ(target.read(seeds[i]), FuzzOutcome::Accepted);
    }
  }
}

TEST(FuzzSeedsTest, ReadersRefuseTheirSeedsCutShort) {
  // The front half of one of these files is no file: what would show a reader that takes
  // anything. (The AVI and SWF readers take what is there of a cut movie, by design.)
  for (std::string_view name : {"project_file", "packed_project", "bmp", "gif", "png", "jpeg"}) {
    auto target = std::find_if(FuzzTargets().begin(), FuzzTargets().end(),
                               [name](const FuzzTarget& t) { return t.name == name; });
    ASSERT_NE(target, FuzzTargets().end()) << name;
    auto seed = fuzzing::SeedFiles(name).front();
    seed.resize(seed.size() / 2);
    EXPECT_EQ(target->read(seed), FuzzOutcome::Refused) << name;
  }
}

TEST(FuzzRegressionsTest, EverySavedCrashInputIsReadCleanly) {
  const fs::path folder = FW_FUZZ_REGRESSIONS;
  if (!fs::exists(folder)) GTEST_SKIP() << "no regression inputs saved";
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    auto target = std::find_if(FuzzTargets().begin(), FuzzTargets().end(),
                               [&name](const FuzzTarget& t) { return t.name == name; });
    // A folder named for no target would never be read.
    ASSERT_NE(target, FuzzTargets().end()) << "regressions/" << name << " names no fuzz target";
    for (const fs::directory_entry& input : fs::directory_iterator(entry.path())) {
      SCOPED_TRACE(input.path().string());
      // The faults were crashes and sanitizer reports, which abort this test under the
      // sanitizers; either outcome is a clean one.
      target->read(ReadBytes(input.path()));
    }
  }
}

}  // namespace
