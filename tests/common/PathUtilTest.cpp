#include "common/PathUtil.h"

#include <gtest/gtest.h>

#include "common/Wildcard.h"

namespace {

TEST(PathUtil, FileNameOfKeepsADoubleByteCharacterWhoseTrailByteIsABackslash) {
  struct Case {
    std::string path, name;
  };
  const Case cases[] = {
      {"C:\\pics\\表.jpg", "表.jpg"},       // 表 = 95 5C
      {"/home/u/ソ", "ソ"},                   // ソ = 83 5C, the whole name is that character
      {"dir/sub\\x.mp3", "x.mp3"},
      {"noseparator", "noseparator"},
      {"/trailing/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
}

TEST(PathUtil, FolderOfCutsAtTheLastRealSeparator) {
  EXPECT_EQ(FolderOf("/a/b/表"), std::optional<std::string>("/a/b"));
  // Directly below the root the separator itself is kept, since cutting it would leave an empty
  // folder.
  EXPECT_EQ(FolderOf("/x"), std::optional<std::string>("/"));
  EXPECT_EQ(FolderOf("plain"), CurrentFolder());
}

TEST(PathUtil, AbsolutePathsStartFromTheRootWhateverTheyWereGiven) {
  std::string here = CurrentFolder().value();
  EXPECT_EQ(AbsolutePath("/a/b/表"), std::optional<std::string>("/a/b/表"));
  // "." drops out and ".." takes the name before it along: /a/./b/../c loses "b" and becomes /a/c.
  EXPECT_EQ(AbsolutePath("/a/./b/../c"), std::optional<std::string>("/a/c"));
  EXPECT_EQ(AbsolutePath("rel/表"), JoinPath(here, "rel/表"));
  EXPECT_EQ(AbsolutePath("./rel/../other"), JoinPath(here, "other"));
}

TEST(PathUtil, ExtensionsCutAtTheLastDot) {
  EXPECT_EQ(StripExtension("/a/b.c/d.jpg"), "/a/b.c/d");
  EXPECT_EQ(StripExtension("/a.dir/file"), "/a");  // the dot of a folder name counts too
  EXPECT_EQ(StripExtension("nodot"), "nodot");
  EXPECT_EQ(LowerExtension("Photo.JPG"), "jpg");
  EXPECT_EQ(LowerExtension("nodot"), "");
  // ァ = 83 41: the trail byte is an "A" and must not be lowered.
  EXPECT_EQ(LowerExtension("x.ァ"), "ァ");
}

TEST(PathUtil, JoinAddsOneSeparatorOnly) {
  EXPECT_EQ(JoinPath("/data", "a.jpg"), "/data/a.jpg");
  EXPECT_EQ(JoinPath("/", "a.jpg"), "/a.jpg");
  EXPECT_EQ(JoinPath("/data/", "a.jpg"), "/data/a.jpg");
  EXPECT_EQ(JoinPath("/ソ", "a"), "/ソ/a");  // ends in a trail byte 0x5C, not a separator
  EXPECT_EQ(JoinPath("", "a"), "a");
}

TEST(PathUtil, PlainFileNamesStayInsideTheirFolder) {
  // Dots are refused only when they are the whole name; "..a" and "a.." are ordinary names.
  for (const char* good : {"a.jpg", "表.jpg", "..a", "a.."}) EXPECT_TRUE(IsPlainFileName(good)) << good;
  for (const char* bad : {"", ".", "..", "../x", "/etc/x", "a\\b", "sub/a"})
    EXPECT_FALSE(IsPlainFileName(bad)) << bad;
}

TEST(Wildcard, MatchesLikeWindowsFileNames) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  // A pattern has to cover the whole name, so "*.wav" rejects "a.wav.bak". "?" takes one
  // character, not one byte, and "*" may match nothing.
  const Case cases[] = {
      {"a.wav", "*.wav", true},   {"A.WAV", "*.wav", true},  {"a.wav.bak", "*.wav", false},
      {"frame0001.bmp", "frame*.bmp", true}, {"表.wav", "?.wav", true}, {"ab.wav", "?.wav", false},
      {"x", "*", true},           {"", "*", true},           {"abc", "a*c*", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

}  // namespace
