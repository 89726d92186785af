/*
 * Writes projects to real files in a temporary folder, reads them back, and compares both the
 * bytes and the project that results. The local form is one block, a fixed head with a record for
 * each scene. The packed form puts a length before that block and an archive of the pictures and
 * sounds after it, so unpacking has to parse the block, check the archive and then write files.
 * Much of the code damages a valid packed file at known offsets and expects a refusal that leaves
 * the disk and the project untouched. Messages go to a recording UI, so tests can count them and
 * compare their text.
 */
#include "frameweaver/project/ProjectFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>

#include "common/ByteReader.h"
#include "common/ByteWriter.h"
#include "common/FixedText.h"
#include "common/SettingsFile.h"
#include "frameweaver/project/FrameweaverSettings.h"
#include "frameweaver/project/ProjectBlock.h"
#include "frameweaver/project/SceneFileCheck.h"
#include "platform/ui/RecordingUi.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::PatternBytes;
using testing_support::TempFolder;

// Each test starts with a fresh project, an empty folder and no messages. The helpers change
// project_, so what a later save writes depends on the scenes added before it.
class ProjectFilesTest : public ::testing::Test {
 protected:
  // A scene with the given picture and sound (empty = none).
  SceneData& AddScene(const std::string& image, const std::string& sound) {
    // The index is the old count, so records fill from 0 upward and the count already includes the
    // scene when the reference is returned.
    SceneData& scene = project_->Scene(project_->scene_count++);
    SetSceneDefaults(scene);
    SetFixedText(scene.image_file, image);
    SetFixedText(scene.sound_file, sound);
    return scene;
  }

  // The packed file of the two-scene example: picture + sound, then a picture.
  std::vector<uint8_t> TwoScenePacked() {
    // Each file has its own size and pattern seed, so swapped or shifted archive entries show up
    // as a mismatch.
    dir_.Write("src/one.jpg", PatternBytes(1000, 1));
    dir_.Write("src/one.mp3", PatternBytes(333, 2));
    dir_.Write("src/two.jpg", PatternBytes(10, 3));
    AddScene(dir_.File("src/one.jpg"), dir_.File("src/one.mp3"));
    AddScene(dir_.File("src/two.jpg"), "");
    // This is EXPECT rather than ASSERT because a fatal googletest assertion can only stand in a
    // function that returns void.
    EXPECT_TRUE(SavePackedProject(dir_.File("show.fwx"), *project_));
    return dir_.Read("show.fwx");
  }

  platform::RecordingUi ui_;
  // The scope refers to ui_, so it is declared after it: members are destroyed in reverse order,
  // and the scope ends while the UI still exists.
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
  std::unique_ptr<ProjectData> project_ = std::make_unique<ProjectData>();
};

// Pins the head of the block byte by byte: six 32-bit values (24 bytes), 28 zero bytes and the
// 4-byte colour make 56. Height comes before width, and the third value is the scene count, 0
// here.
TEST_F(ProjectFilesTest, AnEmptyProjectIsA56ByteFile) {
  project_->stage_height = 320;
  project_->stage_width = 240;
  project_->portrait = 1;
  project_->server_convertible = 1;
  project_->carrier = 2;
  project_->bg_color = 0x00FFFFFF;
  ASSERT_TRUE(SaveLocalProject(dir_.File("empty.fwb"), *project_));

  ByteWriter expected;
  for (uint32_t v : {320u, 240u, 0u, 1u, 1u, 2u}) expected.LE32(v);
  expected.Zeros(28);
  expected.LE32(0x00FFFFFF);
  EXPECT_EQ(dir_.Read("empty.fwb"), expected.Data());
}

// Loading replaces the count and the records the file holds, but does not clear the records after
// them. The target starts with two scenes and a name in record 1; the file has one scene, so the
// count drops to 1 while that name stays.
TEST_F(ProjectFilesTest, LocalProjectRoundTripsAndKeepsRecordsBeyondTheCount) {
  AddScene("/a.jpg", "/a.mp3").duration_ms = 4321;
  ASSERT_TRUE(SaveLocalProject(dir_.File("p.fwb"), *project_));
  EXPECT_EQ(dir_.Read("p.fwb").size(), 56u + 880u);

  auto other = std::make_unique<ProjectData>();
  other->scene_count = 2;
  SetFixedText(other->Scene(1).name, "kept");
  ASSERT_TRUE(LoadLocalProject(dir_.File("p.fwb"), *other));
  EXPECT_EQ(other->scene_count, 1);
  // Compares the whole record as raw bytes, including whatever lies after the end of each text.
  EXPECT_EQ(std::memcmp(&other->Scene(0), &project_->Scene(0), sizeof(SceneData)), 0);
  EXPECT_EQ(FixedText(other->Scene(1).name), "kept");
}

TEST_F(ProjectFilesTest, PackedFileHoldsTheBlockWithBareNamesThenTheArchiveInSceneOrder) {
  auto bytes = TwoScenePacked();
  ByteReader in(bytes);
  EXPECT_EQ(in.LE32(), 1816u);  // L = 56 + 880 * 2
  auto block = in.Bytes(1816);
  auto stored = std::make_unique<ProjectData>();
  std::string problem;
  ASSERT_TRUE(ParseProjectBlock(block, *stored, problem)) << problem;
  EXPECT_EQ(FixedText(stored->Scene(0).image_file), "one.jpg");
  EXPECT_EQ(FixedText(stored->Scene(0).sound_file), "one.mp3");
  EXPECT_EQ(FixedText(stored->Scene(1).sound_file), "");

  EXPECT_EQ(in.LE32(), 3u);  // m
  // The name table comes first as a whole, with 260 bytes for each name; the sizes and contents
  // follow it.
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    auto field = in.Bytes(260);
    names.emplace_back(reinterpret_cast<const char*>(field.data()));
  }
  // Within a scene the picture comes before the sound. The second scene has no sound and adds no
  // entry, which is why the count is 3 and not 4.
  EXPECT_EQ(names, (std::vector<std::string>{"one.jpg", "one.mp3", "two.jpg"}));
  const std::pair<size_t, uint8_t> contents[] = {{1000, 1}, {333, 2}, {10, 3}};
  for (const auto& [size, seed] : contents) {
    ASSERT_EQ(in.LE32(), size);
    auto data = in.Bytes(size);
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), PatternBytes(size, seed));
  }
  // Nothing may follow the last content: 4 + 1816 + 4 + 3 * 260 + (4 + 1000) + (4 + 333) + (4 +
  // 10) = 3959 bytes in all.
  EXPECT_TRUE(in.AtEnd());
}

TEST_F(ProjectFilesTest, UnpackingWritesTheFilesAndPointsTheScenesIntoTheFolder) {
  TwoScenePacked();
  // Writing a file is how the tests make the folder exist beforehand.
  dir_.Write("out/.keep", {});
  auto loaded = std::make_unique<ProjectData>();
  ASSERT_TRUE(UnpackProject(dir_.File("show.fwx"), dir_.File("out"), *loaded));
  EXPECT_EQ(loaded->scene_count, 2);
  // The file stores bare names, so the full path can only come from joining the chosen folder to
  // the name.
  EXPECT_EQ(FixedText(loaded->Scene(0).image_file), dir_.File("out/one.jpg"));
  EXPECT_EQ(FixedText(loaded->Scene(0).sound_file), dir_.File("out/one.mp3"));
  EXPECT_EQ(dir_.Read("out/one.jpg"), dir_.Read("src/one.jpg"));
  EXPECT_EQ(dir_.Read("out/one.mp3"), dir_.Read("src/one.mp3"));
  EXPECT_EQ(dir_.Read("out/two.jpg"), dir_.Read("src/two.jpg"));
  EXPECT_TRUE(ui_.messages.empty());
}

// The packed file is valid and no folder was set up as an answer, so the false result comes from
// the folder question and not from the file.
TEST_F(ProjectFilesTest, LoadPackedAsksForTheFolderAndStopsWhenCancelled) {
  TwoScenePacked();
  auto loaded = std::make_unique<ProjectData>();
  EXPECT_FALSE(LoadPackedProject(dir_.File("show.fwx"), dir_.Path(), *loaded));
  EXPECT_EQ(ui_.folderTitles, std::vector<std::string>{"データを展開するフォルダを指定してください。"});
  EXPECT_EQ(loaded->scene_count, 0);
}

// Names clash by their bare form, since the archive keeps no folders, even though the paths and
// contents differ. The empty scene between the two shows that the comparison reaches beyond
// neighbours and that empty names do not count as duplicates.
TEST_F(ProjectFilesTest, SameFileNameInTwoScenesIsRefusedAndNothingIsWritten) {
  dir_.Write("x/a.jpg", {1});
  dir_.Write("y/a.jpg", {2});
  AddScene(dir_.File("x/a.jpg"), "");
  AddScene("", "");
  AddScene(dir_.File("y/a.jpg"), "");
  EXPECT_FALSE(SavePackedProject(dir_.File("dup.fwx"), *project_));
  EXPECT_EQ(ui_.MessageTexts(),
            std::vector<std::string>{"a.jpgが重複しています。[" + dir_.File("x/a.jpg") + "][" +
                                     dir_.File("y/a.jpg") + "]"});
  EXPECT_FALSE(dir_.Has("dup.fwx"));
}

TEST_F(ProjectFilesTest, AMissingPictureStopsThePackedSaveWithoutAFile) {
  AddScene(dir_.File("gone.jpg"), "");
  EXPECT_FALSE(SavePackedProject(dir_.File("p.fwx"), *project_));
  EXPECT_FALSE(dir_.Has("p.fwx"));
  EXPECT_FALSE(ui_.messages.empty());
}

// Each damaged file is refused with a message, writes nothing anywhere and leaves the
// project as it was.
TEST_F(ProjectFilesTest, HostilePackedFilesAreRefused) {
  auto valid = TwoScenePacked();
  // Offsets into the two-scene file: the archive starts at 4 + 1816 = 1820 with its entry count,
  // and the first name is at 1824. They hold only for the exact files TwoScenePacked makes.
  const size_t archive = 4 + 1816;
  const size_t firstName = archive + 4;
  // Clearing the field first supplies the terminating zero, because only strlen bytes are copied.
  // A name may therefore be at most 259 bytes long.
  auto setName = [](std::vector<uint8_t>& b, size_t at, const char* name) {
    std::memset(&b[at], 0, 260);
    std::memcpy(&b[at], name, std::strlen(name));
  };
  auto setLE32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  // Offsets of the form 4 + 52 + n skip the length and 52 bytes of the block to reach byte n of
  // the first scene's record, so the picture name is at 4 + 52 + 68 = 124. Most values sit just
  // outside a limit, such as 30001 for a duration. A length of 1815 is one less than two scenes
  // need. The first content size is at firstName + 3 * 260, right after the name table.
  const std::pair<const char*, std::function<void(std::vector<uint8_t>&)>> cases[] = {
      {"entry ../x", [&](auto& b) { setName(b, firstName, "../x"); }},
      {"entry /etc/x", [&](auto& b) { setName(b, firstName, "/etc/x"); }},
      {"entry ..", [&](auto& b) { setName(b, firstName, ".."); }},
      {"empty entry name", [&](auto& b) { setName(b, firstName, ""); }},
      {"name without end", [&](auto& b) { std::memset(&b[firstName], 'a', 260); }},
      {"size past the end", [&](auto& b) { setLE32(b, firstName + 3 * 260, 0x7FFFFFF0); }},
      {"truncated archive", [&](auto& b) { b.resize(b.size() - 1); }},
      {"300 entries", [&](auto& b) { setLE32(b, archive, 300); }},
      {"L beyond the file", [&](auto& b) { setLE32(b, 0, static_cast<uint32_t>(b.size())); }},
      {"scene count 300", [&](auto& b) { setLE32(b, 4 + 8, 300); }},
      {"block size off", [&](auto& b) { setLE32(b, 0, 1815); }},
      {"scene path with folder", [&](auto& b) { setName(b, 4 + 52 + 68, "../evil.jpg"); }},
      {"effect 18", [&](auto& b) { setLE32(b, 4 + 52 + 588, 18); }},
      {"base point 9", [&](auto& b) { setLE32(b, 4 + 52 + 872, 9); }},
      {"fit mode 3", [&](auto& b) { setLE32(b, 4 + 52 + 876, 3); }},
      {"carrier 4", [&](auto& b) { setLE32(b, 4 + 20, 4); }},
      {"duration 30001 ms", [&](auto& b) { setLE32(b, 4 + 52 + 64, 30001); }},
      {"transition 2000000000 ms", [&](auto& b) { setLE32(b, 4 + 52 + 592, 2000000000); }},
      {"picture x 200000000", [&](auto& b) { setLE32(b, 4 + 52 + 596, 200000000); }},
      {"caption y -200000000", [&](auto& b) { setLE32(b, 4 + 52 + 864, static_cast<uint32_t>(-200000000)); }},
      {"second entry of 259 bytes", [&](auto& b) { std::memset(&b[firstName + 260], 'a', 259); }},
      // Legal on its own, but the temporary suffix of the write takes it past 255 bytes.
      {"second entry of 250 bytes",
       [&](auto& b) { setName(b, firstName + 260, std::string(250, 'b').c_str()); }},
      {"empty file", [&](auto& b) { b.clear(); }},
  };
  for (const auto& [label, damage] : cases) {
    // A new folder for each case keeps a file left by one case from hiding or causing a failure in
    // the next.
    TempFolder sandbox;
    auto bytes = valid;
    damage(bytes);
    sandbox.Write("in.fwx", bytes);
    sandbox.Write("out/.keep", {});
    // The recording UI lives for the whole test, so it is emptied here to let the check for
    // exactly one message count this case alone.
    ui_.messages.clear();
    auto current = std::make_unique<ProjectData>();
    // The project starts with content of its own, because an untouched empty project would look
    // the same as one that had been cleared.
    current->scene_count = 1;
    SetFixedText(current->Scene(0).name, "mine");

    EXPECT_FALSE(UnpackProject(sandbox.File("in.fwx"), sandbox.File("out"), *current)) << label;
    EXPECT_EQ(ui_.messages.size(), 1u) << label;
    EXPECT_EQ(sandbox.AllFiles(), (std::vector<std::string>{"in.fwx", "out/.keep"})) << label;
    EXPECT_EQ(current->scene_count, 1) << label;
    EXPECT_EQ(FixedText(current->Scene(0).name), "mine") << label;
  }
}

// A refusal found late in the archive still makes no folder and writes no entry, not even
// the ones before it; an entry named like a folder that is there is refused the same way.
TEST_F(ProjectFilesTest, RefusedUnpackMakesNoFolderAndWritesNoEntry) {
  auto valid = TwoScenePacked();
  auto lastEntryTooLong = valid;
  // Only the third and last name is spoiled, so an unpacker that checked and wrote entry by entry
  // would already have written the first two.
  std::memset(&lastEntryTooLong[4 + 1816 + 4 + 2 * 260], 'c', 252);

  TempFolder sandbox;
  sandbox.Write("long.fwx", lastEntryTooLong);
  sandbox.Write("valid.fwx", valid);
  // Creates a folder called one.mp3 where the second entry should go. The first entry, one.jpg,
  // could be written, and the listing below shows that it was not.
  sandbox.Write("taken/one.mp3/inside", {7});
  auto current = std::make_unique<ProjectData>();

  EXPECT_FALSE(UnpackProject(sandbox.File("long.fwx"), sandbox.File("new/deeper"), *current));
  EXPECT_FALSE(UnpackProject(sandbox.File("valid.fwx"), sandbox.File("taken"), *current));
  EXPECT_EQ(sandbox.AllFiles(), (std::vector<std::string>{"long.fwx", "taken/one.mp3/inside", "valid.fwx"}));
  EXPECT_FALSE(std::filesystem::exists(sandbox.File("new")));
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_NE(ui_.messages[1].text.find("one.mp3"), std::string::npos);
  EXPECT_EQ(current->scene_count, 0);

  // The same file unpacks whole into a folder that is not there yet.
  ASSERT_TRUE(UnpackProject(sandbox.File("valid.fwx"), sandbox.File("new/deeper"), *current));
  EXPECT_EQ(sandbox.Read("new/deeper/one.jpg"), PatternBytes(1000, 1));
  EXPECT_EQ(sandbox.Read("new/deeper/one.mp3"), PatternBytes(333, 2));
  EXPECT_EQ(sandbox.Read("new/deeper/two.jpg"), PatternBytes(10, 3));
  EXPECT_EQ(current->scene_count, 2);
}

// Random damage of a valid packed file, as a fuzzer would try it: under the sanitizers no
// read strays, and whatever is accepted lands only inside the chosen folder.
TEST_F(ProjectFilesTest, RandomlyDamagedPackedFilesNeverWriteOutsideTheFolder) {
  auto valid = TwoScenePacked();
  // The fixed seed makes every run try the same damage, so a failing round number can be
  // reproduced.
  std::mt19937 random(1234);
  for (int round = 0; round < 300; ++round) {
    auto bytes = valid;
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // The remainder needs a file that is not empty. The cut below keeps at + 1 bytes, so at
      // least one byte is left for the next edit.
      size_t at = random() % bytes.size();
      // Three kinds of damage are equally likely or nearly so: a byte replaced, a single bit
      // flipped, or the file cut short after the chosen byte.
      switch (random() % 3) {
        case 0: bytes[at] = static_cast<uint8_t>(random()); break;
        case 1: bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
        default: bytes.resize(at + 1); break;
      }
    }
    TempFolder sandbox;
    sandbox.Write("in.fwx", bytes);
    sandbox.Write("out/.keep", {});
    auto current = std::make_unique<ProjectData>();
    ui_.messages.clear();
    bool loaded = UnpackProject(sandbox.File("in.fwx"), sandbox.File("out"), *current);
    for (const std::string& file : sandbox.AllFiles()) {
      EXPECT_TRUE(file == "in.fwx" || file.rfind("out/", 0) == 0) << file;
    }
    // Either outcome is allowed, since an edit may leave a readable file. After a refusal only
    // in.fwx and out/.keep may remain.
    if (!loaded) {
      EXPECT_EQ(sandbox.AllFiles().size(), 2u) << "round " << round;
      EXPECT_EQ(current->scene_count, 0);
    }
  }
}

TEST_F(ProjectFilesTest, DamagedLocalProjectsAreRefused) {
  // The block of an empty project is 56 bytes, with the width at byte 4 and the scene count at
  // byte 8. Bytes 0x2C and 1 there read as 44 + 256 = 300.
  auto block = BuildProjectBlock(*project_);
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"one byte short", std::vector<uint8_t>(block.begin(), block.end() - 1)},
      {"one scene stated, none present", [&] { auto b = block; b[8] = 1; return b; }()},
      {"count 300", [&] { auto b = block; b[8] = 0x2C; b[9] = 1; return b; }()},
      {"zero width", [&] { auto b = block; std::memset(&b[4], 0, 4); return b; }()},
  };
  for (const auto& [label, bytes] : cases) {
    dir_.Write("bad.fwb", bytes);
    ui_.messages.clear();
    EXPECT_FALSE(LoadLocalProject(dir_.File("bad.fwb"), *project_)) << label;
    EXPECT_EQ(ui_.messages.size(), 1u) << label;
    // The load targets the fixture's own project, so the default width of 800 shows that no
    // refused file reached it.
    EXPECT_EQ(project_->stage_width, 800) << label;
  }
}

TEST_F(ProjectFilesTest, MissingFilesAreDroppedWithOneMessage) {
  dir_.Write("here.jpg", {1});
  AddScene(dir_.File("here.jpg"), dir_.File("gone.mp3"));
  AddScene(dir_.File("gone.jpg"), "");
  // False means that something was missing. The scenes keep their places and only the missing
  // names are blanked, so the second call below returns true: an empty name is not a missing file.
  EXPECT_FALSE(CheckSceneFiles(*project_));
  EXPECT_EQ(ui_.MessageTexts(),
            std::vector<std::string>{dir_.File("gone.mp3") + " " + dir_.File("gone.jpg") + " " +
                                     "がありませんでした。これらのファイルの指定をリセットしました。"});
  EXPECT_EQ(FixedText(project_->Scene(0).image_file), dir_.File("here.jpg"));
  EXPECT_EQ(FixedText(project_->Scene(0).sound_file), "");
  EXPECT_EQ(FixedText(project_->Scene(1).image_file), "");
  EXPECT_TRUE(CheckSceneFiles(*project_));
}

TEST_F(ProjectFilesTest, FirstRunSettingsAreWrittenAs392BytesWithServerConversionOn) {
  FrameweaverSettings defaults = DefaultFrameweaverSettings();
  FrameweaverSettings settings;
  {
    // The inner block ends the settings object before the file is read, so anything its destructor
    // writes is included.
    CSettingsFile file(dir_.File("setup.ini"), &settings, sizeof settings, &defaults);
    EXPECT_FALSE(file.Existed());
  }
  auto bytes = dir_.Read("setup.ini");
  ASSERT_EQ(bytes.size(), 392u);
  ByteReader in(bytes);
  in.Skip(260);
  EXPECT_EQ(in.LE32(), 1u);
}

}  // namespace
