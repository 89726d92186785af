// Where a window program finds its data and where it writes, for the layouts it meets: a ready
// program folder (dist/) started in or from elsewhere, and an installed tree.

#include <gtest/gtest.h>

#include <filesystem>

#include "common/ProgramFolders.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::NativeOf;
using testing_support::TempFolder;

class ProgramFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // dist/: the program with its data; prefix/: bin/ and share/frameweaver/.
    for (const char* folder : {"dist/skin", "prefix/bin", "prefix/share/frameweaver/skin", "elsewhere", "home"}) {
      std::filesystem::create_directories(Native(folder));
    }
    root_.Write("dist/frameweaver", {});
    root_.Write("prefix/bin/frameweaver", {});
  }

  std::string Native(const std::string& name) const { return NativeOf(root_.File(name)); }
  std::string Path(const std::string& name) const { return root_.File(name); }

  ProgramSurroundings From(const std::string& program, const std::string& current) const {
    return {Native(program), Native(current), "", Native("home")};
  }

  TempFolder root_;
};

TEST_F(ProgramFoldersTest, EachLayoutHasItsDataProgramsAndWritableFolder) {
  const struct {
    const char* what;
    const char* program;
    const char* current;
    const char* data;
    const char* programs;
    const char* writable;
  } cases[] = {
      {"started in dist/", "dist/frameweaver", "dist", "dist", "dist", "dist"},
      {"dist/ started from elsewhere", "dist/frameweaver", "elsewhere", "dist", "dist",
       "home/.local/share/frameweaver"},
      {"installed", "prefix/bin/frameweaver", "elsewhere", "prefix/share/frameweaver", "prefix/bin",
       "home/.local/share/frameweaver"},
      // An installed program's own folder holds no data and is never written in.
      {"installed, started in bin/", "prefix/bin/frameweaver", "prefix/bin", "prefix/share/frameweaver",
       "prefix/bin", "home/.local/share/frameweaver"},
  };
  for (const auto& layout : cases) {
    SCOPED_TRACE(layout.what);
    FoundFolders found = DecideProgramFolders(From(layout.program, layout.current), FRAMEWEAVER_USER_FOLDER);
    ASSERT_TRUE(found.folders) << found.problem;
    EXPECT_EQ(found.folders->data, Path(layout.data));
    EXPECT_EQ(found.folders->programs, Path(layout.programs));
    EXPECT_EQ(found.folders->writable, Path(layout.writable));
  }
}

TEST_F(ProgramFoldersTest, ThePerUserFolderFollowsXdgDataHomeAndKeepsTonesmithApart) {
  ProgramSurroundings where = From("prefix/bin/frameweaver", "elsewhere");
  where.xdgDataHome = Native("data-home");
  EXPECT_EQ(DecideProgramFolders(where, FRAMEWEAVER_USER_FOLDER).folders->writable, Path("data-home/frameweaver"));
  // Each program keeps a "setup.ini" of its own size: in one folder they would spoil each other's.
  EXPECT_EQ(DecideProgramFolders(where, TONESMITH_USER_FOLDER).folders->writable,
            Path("data-home/frameweaver/tonesmith"));

  // A relative XDG_DATA_HOME is to be ignored, as the base directory rules say.
  where.xdgDataHome = "relative/data";
  EXPECT_EQ(DecideProgramFolders(where, FRAMEWEAVER_USER_FOLDER).folders->writable,
            Path("home/.local/share/frameweaver"));
}

TEST_F(ProgramFoldersTest, WithoutDataOrAUserFolderThereIsAMessageAndNoFolders) {
  std::filesystem::remove(Native("prefix/share/frameweaver/skin"));
  FoundFolders noData = DecideProgramFolders(From("prefix/bin/frameweaver", "elsewhere"), FRAMEWEAVER_USER_FOLDER);
  EXPECT_FALSE(noData.folders);
  // Both places looked at are named.
  EXPECT_NE(noData.problem.find(Path("prefix/bin")), std::string::npos) << noData.problem;
  EXPECT_NE(noData.problem.find(Path("prefix/share/frameweaver")), std::string::npos) << noData.problem;

  ProgramSurroundings homeless = From("dist/frameweaver", "elsewhere");
  homeless.home.clear();
  FoundFolders noHome = DecideProgramFolders(homeless, FRAMEWEAVER_USER_FOLDER);
  EXPECT_FALSE(noHome.folders);
  EXPECT_NE(noHome.problem.find("HOME"), std::string::npos) << noHome.problem;
}

}  // namespace
