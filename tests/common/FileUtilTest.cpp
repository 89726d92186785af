/*
 * Checks the file helpers against real files in a temporary folder, along with the messages they
 * show, and checks Base64 encoding against known pairs. The fixture puts a recording user
 * interface in place for each test, so a failure's messages can be read back as text and a quiet
 * call can be shown to leave none. Several tests also list the folder afterwards to catch leftover
 * or missing files.
 */
#include "common/FileUtil.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "common/Base64.h"
#include "common/FileList.h"
#include "common/SettingsFile.h"
#include "platform/ui/RecordingUi.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::PatternBytes;
using testing_support::TempFolder;

class FileUtilTest : public ::testing::Test {
 protected:
  // Declared before scope_, which refers to it, so it is built first and destroyed last.
  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
};

TEST_F(FileUtilTest, WriteThenReadGivesTheSameBytesAndLeavesNoTemporaryFile) {
  auto bytes = PatternBytes(3000, 1);
  ASSERT_TRUE(WriteWholeFile(dir_.File("表.bin"), bytes));
  std::vector<uint8_t> read;
  ASSERT_TRUE(ReadWholeFile(dir_.File("表.bin"), read));
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(GetFileSize32(dir_.File("表.bin")), 3000u);
  // A part file left beside the target would make this 2.
  EXPECT_EQ(dir_.AllFiles().size(), 1u);
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(FileUtilTest, MissingFileShowsThePathThenTheOpenError) {
  // Starts with content so that the check below proves a failed read empties the buffer.
  std::vector<uint8_t> read{1, 2};
  EXPECT_FALSE(ReadWholeFile(dir_.File("none"), read));
  EXPECT_TRUE(read.empty());
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_EQ(ui_.messages[0].text, dir_.File("none"));
  EXPECT_EQ(ui_.messages[1].text.substr(0, 12), "GENE01000007");
  EXPECT_FALSE(FileExists(dir_.File("none")));
  EXPECT_FALSE(FileExists(dir_.Path()));  // a folder is not a file
  EXPECT_EQ(GetFileSize32(dir_.Path()), 0u);
}

TEST_F(FileUtilTest, ReadBeyondTheLimitReportsDataTooLarge) {
  dir_.Write("big", PatternBytes(100, 2));
  std::vector<uint8_t> read;
  // One byte over the limit fails yet leaves the first 99 bytes in the buffer. A limit equal to
  // the size passes, so the single message checked below comes from the first call.
  EXPECT_FALSE(ReadWholeFile(dir_.File("big"), read, 99));
  EXPECT_EQ(read.size(), 99u);
  EXPECT_TRUE(ReadWholeFile(dir_.File("big"), read, 100));
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"GENE0100000A データが大きすぎます。"});
}

TEST_F(FileUtilTest, WriteIntoAMissingFolderFailsWithTheOpenErrorAndQuietlyWithoutIt) {
  std::vector<uint8_t> bytes{1};
  EXPECT_FALSE(WriteFileQuiet(dir_.File("no/such.bin"), bytes));
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_FALSE(WriteWholeFile(dir_.File("no/such.bin"), bytes));
  // Just one message here: a failed write does not show the path first, as a failed read does.
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text.substr(0, 12), "GENE01000007");
}

// A whole file is written beside its target and renamed over it; a pipe (as a device would)
// keeps its place and the write fails.
TEST_F(FileUtilTest, APipeOfTheTargetsNameIsNotReplaced) {
  ASSERT_EQ(::mkfifo(dir_.File("pipe").c_str(), 0600), 0);
  std::vector<uint8_t> bytes{1, 2, 3};
  EXPECT_FALSE(WriteFileQuiet(dir_.File("pipe"), bytes));
  struct stat kept {};
  ASSERT_EQ(::stat(dir_.File("pipe").c_str(), &kept), 0);
  EXPECT_TRUE(S_ISFIFO(kept.st_mode));
  EXPECT_TRUE(dir_.AllFiles().empty());  // the listing shows regular files: no part file is left
}

TEST_F(FileUtilTest, SettingsOverAMissingFileTakeTheDefaultsAndAreWrittenWhole) {
  uint8_t defaults[392] = {};
  // A mark far into the block, to show that the defaults are copied and written beyond the first
  // bytes.
  defaults[260] = 1;
  uint8_t block[392];
  {
    CSettingsFile settings(dir_.File("setup.ini"), block, sizeof block, defaults);
    EXPECT_FALSE(settings.Existed());
    EXPECT_EQ(0, std::memcmp(block, defaults, sizeof block));
    // Changed after construction and never saved explicitly: the file checked below gets this
    // value because the settings object writes the block when it goes out of scope.
    block[0] = 'x';
  }
  auto written = dir_.Read("setup.ini");
  ASSERT_EQ(written.size(), 392u);
  EXPECT_EQ(written[0], 'x');
  EXPECT_EQ(written[260], 1);
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(FileUtilTest, ShortSettingsFileReportsDataTooLargeAndKeepsTheRestOfTheBlock) {
  dir_.Write("setup.ini", std::vector<uint8_t>(100, 0xAB));
  uint8_t zeros[260] = {};
  uint8_t block[260];
  // A filler that differs from both the file's 0xAB and the zero defaults, so each byte tells
  // where it came from. Bytes 0 to 99 come from the file; from 100 on the filler stays, and the
  // defaults are not used.
  std::memset(block, 0x11, sizeof block);
  {
    CSettingsFile settings(dir_.File("setup.ini"), block, sizeof block, zeros);
    EXPECT_TRUE(settings.Existed());
  }
  EXPECT_EQ(block[99], 0xAB);
  EXPECT_EQ(block[100], 0x11);
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"GENE0100000A データが大きすぎます。"});
  // Leaving the scope wrote the whole block, so the 100-byte file has grown to 260.
  EXPECT_EQ(dir_.Read("setup.ini").size(), 260u);
}

TEST_F(FileUtilTest, FileListMatchesThePatternAndGoesOneLevelDown) {
  dir_.WriteText("a.wav", "");
  dir_.WriteText("b.WAV", "");
  dir_.WriteText("c.txt", "");
  dir_.WriteText("効果/d.wav", "");
  dir_.WriteText("効果/deeper/e.wav", "");
  CFileList flat(dir_.Path(), "*.wav", false);
  // The flag adds the direct subfolders, whose names come back with the folder in front; e.wav
  // lies two levels down and is left out. The pattern ignores case, as b.WAV shows.
  CFileList deep(dir_.Path(), "*.wav", true);
  std::vector<std::string> flatNames, deepNames;
  for (int i = 0; i < flat.Count(); ++i) flatNames.push_back(flat.Name(i));
  for (int i = 0; i < deep.Count(); ++i) deepNames.push_back(deep.Name(i));
  // Sorted so that the order in which the folder is read does not matter.
  std::sort(flatNames.begin(), flatNames.end());
  std::sort(deepNames.begin(), deepNames.end());
  EXPECT_EQ(flatNames, (std::vector<std::string>{"a.wav", "b.WAV"}));
  EXPECT_EQ(deepNames, (std::vector<std::string>{"a.wav", "b.WAV", "効果/d.wav"}));
}

TEST_F(FileUtilTest, FileListStopsAt4096Names) {
  // More files than the list holds; the surplus is dropped and the count stops exactly at the
  // limit.
  for (int i = 0; i < 5000; ++i) dir_.WriteText("f" + std::to_string(i) + ".dat", "");
  CFileList list(dir_.Path(), "*.dat", false);
  EXPECT_EQ(list.Count(), CFileList::MAX_NAMES);
}

TEST_F(FileUtilTest, DeleteFilesRemovesOnlyMatchingFiles) {
  dir_.WriteText("frame0001.bmp", "");
  dir_.WriteText("frame0002.bmp", "");
  dir_.WriteText("keep.avi", "");
  DeleteFiles(dir_.File("frame*.bmp"));
  EXPECT_EQ(dir_.AllFiles(), std::vector<std::string>{"keep.avi"});
}

TEST_F(FileUtilTest, ALinkIsASecondNameOfTheSameFileAndReplacesTheTarget) {
  dir_.Write("a.bin", {1, 2, 3});
  dir_.Write("b.bin", {9});
  ASSERT_TRUE(LinkFile(dir_.File("a.bin"), dir_.File("b.bin")));
  EXPECT_EQ(dir_.Read("b.bin"), (std::vector<uint8_t>{1, 2, 3}));
  // Equal identities show a second name for one file, where a copy would have matched in content
  // only.
  EXPECT_EQ(IdentityOf(dir_.File("a.bin")), IdentityOf(dir_.File("b.bin")));
  // Writing one name again leaves the other as it was.
  ASSERT_TRUE(WriteWholeFile(dir_.File("b.bin"), std::vector<uint8_t>{7}));
  // Had the write gone into the existing file, a.bin would now hold 7 too. Renaming a new file
  // over b.bin breaks the link instead, so the identities differ.
  EXPECT_EQ(dir_.Read("a.bin"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_NE(IdentityOf(dir_.File("a.bin")), IdentityOf(dir_.File("b.bin")));
  EXPECT_FALSE(LinkFile(dir_.File("none"), dir_.File("c.bin")));
  // The failed link must not have created c.bin.
  EXPECT_EQ(dir_.AllFiles(), (std::vector<std::string>{"a.bin", "b.bin"}));
}

TEST(Base64, Rfc4648Vectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFF\xFE", "//4="},
  };
  for (const auto& [in, out] : cases) {
    // The last pair covers bytes above 0x7F and the '/' digit: FF FE splits into the six-bit
    // groups 63, 63 and 56, giving "//4", and one '=' fills the group of four.
    EXPECT_EQ(Base64Encode(std::span(reinterpret_cast<const uint8_t*>(in.data()), in.size())), out);
  }
}

}  // namespace
