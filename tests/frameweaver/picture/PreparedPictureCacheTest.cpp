// The kept pictures: least recently used first out past the byte bound, unusable and missing
// pictures never kept.

#include "frameweaver/picture/PreparedPictureCache.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace {

using testing_support::TempFolder;

TEST(PreparedPictureCacheTest, KeepsTheRecentlyUsedWithinItsBoundAndNothingUnusable) {
  TempFolder dir;
  for (const char* name : {"a", "b", "c", "bad"}) dir.Write(name, {1, 2, 3});
  size_t made = 0;
  PreparedPictureCache cache(
      [&](const std::string& picture, const PictureFit&) -> std::optional<StagePicture> {
        ++made;
        if (picture == dir.File("bad")) return std::nullopt;
        return StagePicture{std::vector<uint8_t>(100), 10, 10};
      },
      250);
  struct Use {
    const char* name;
    bool made;
  };
  // Room for two: c pushes out b, the least recently used, and b coming back pushes out c.
  const Use uses[] = {{"a", true},  {"b", true},   {"a", false},   {"c", true},   {"a", false},
                      {"b", true},  {"c", true},   {"bad", true},  {"bad", true}, {"missing", true},
                      {"missing", true}};
  for (const Use& use : uses) {
    size_t before = made;
    auto picture = cache.Get(dir.File(use.name), PictureFit{0, 240, 320, 0});
    EXPECT_EQ(made - before, use.made ? 1u : 0u) << use.name;
    EXPECT_EQ(picture == nullptr, std::string(use.name) == "bad") << use.name;
    EXPECT_LE(cache.KeptBytes(), 250u);
  }
  EXPECT_EQ(cache.KeptBytes(), 200u);
}

}  // namespace
