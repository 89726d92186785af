/*
 * Runs the whole path from a scene's MP3 to a phone sound file: an outside tool decodes into a
 * work folder, and the result is encoded as MFI or SMAF. One test uses the real lame, while the
 * others put a missing or a fake tool in the settings to force failures. Each run is judged by its
 * return value, by the messages that ui_ caught and by the files found in dir_ afterwards.
 */
#include "frameweaver/phonesound/ConvertSceneSound.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/FixedText.h"
#include "common/PathUtil.h"
#include "platform/ui/RecordingUi.h"
#include "tests/frameweaver/phonesound/PhoneSoundFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace phone_fixtures;
using testing_support::TempFolder;

class ConvertSceneSoundTest : public ::testing::Test {
 protected:
  FrameweaverSettings SettingsWithTool(const std::string& tool) {
    FrameweaverSettings settings = DefaultFrameweaverSettings();
    SetFixedText(settings.mp3_tool_path, tool);
    return settings;
  }

  // Has to stay above scope_, which is built from it: members are constructed in this order and
  // destroyed in reverse, so the recorder outlives the scope.
  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
};

TEST_F(ConvertSceneSoundTest, ASceneMp3BecomesEitherPhoneSound) {
  std::string lame = platform::FindProgramOnPath("lame");
  ASSERT_FALSE(lame.empty()) << "lame is installed by scripts/install-deps.sh";
  // One second of stereo CD sound, made into an MP3 by lame itself.
  std::vector<int16_t> stereo;
  for (int16_t s : Tone(440, 44100, 44100)) stereo.insert(stereo.end(), {s, s});
  dir_.Write("source.wav", PcmWav(stereo, 44100, 2));
  // The space in the MP3's name is part of the test: a tool command line split at spaces would
  // fail here.
  ASSERT_TRUE(RunProgram("lame", {"--quiet", dir_.File("source.wav"), dir_.File("scene 1.mp3")}));

  struct Case {
    PhoneSoundTarget target;
    const char* output;
    const char* magic;
  };
  const Case cases[] = {{PhoneSoundTarget::Mfi, "tmp_mobile.mld", "melo"},
                        {PhoneSoundTarget::Smaf, "tmp_mobile.mmf", "MMMD"}};
  const std::string users = "the user's";
  dir_.WriteText("tmp_mobile.wav", users);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    auto settings = SettingsWithTool(lame);
    ASSERT_TRUE(ConvertSceneSound(dir_.File(c.output), dir_.File("scene 1.mp3"), c.target, dir_.File("work"), settings));
    auto file = dir_.Read(c.output);
    ASSERT_GT(file.size(), 4u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), c.magic);
    // About one second at 8000 Hz mono, 4 bits a sample (the MP3 adds a little padding).
    auto adpcm = c.target == PhoneSoundTarget::Mfi ? MldAdpcm(file) : MmfAdpcm(file);
    // 3991 bytes are 7982 samples at two per byte, the length that one second at 44100 Hz has
    // after resampling. 4400 bytes allow for 1.1 seconds.
    EXPECT_GE(adpcm.size(), 3991u);
    EXPECT_LE(adpcm.size(), 4400u);
    // The decoded sound is gone, and a file beside the output named like it is untouched.
    EXPECT_FALSE(dir_.Has(std::string("work/") + PHONE_SOUND_WORK_FILE));
    EXPECT_EQ(dir_.Read("tmp_mobile.wav"), std::vector<uint8_t>(users.begin(), users.end()));
  }
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(ConvertSceneSoundTest, AMissingToolIsReportedAndNothingIsWritten) {
  dir_.Write("scene.mp3", {0xFF, 0xFB, 0x90, 0x00});
  auto settings = SettingsWithTool(dir_.File("gone/lame"));
  EXPECT_FALSE(ConvertSceneSound(dir_.File("tmp_mobile.mld"), dir_.File("scene.mp3"),
                                 PhoneSoundTarget::Mfi, dir_.File("work"), settings));
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, "エンコーダが見つかりませんでした。");
  EXPECT_EQ(ui_.messages[0].style, platform::MessageStyle::SystemModal);
  // The conversion empties the path in the caller's own settings object, so a caller cannot count
  // on finding it there after a failure.
  EXPECT_EQ(FixedText(settings.mp3_tool_path), "");
  EXPECT_EQ(dir_.AllFiles(), std::vector<std::string>{"scene.mp3"});
}

TEST_F(ConvertSceneSoundTest, ADecodedSoundThatCannotBeUsedStopsTheConversion) {
  // A tool that "decodes" into a WAV whose data chunk is empty, or into text.
  struct Case {
    const char* name;
    std::vector<uint8_t> wav;
    const char* message;
  };
  const Case cases[] = {
      {"no samples", PcmWav({}, 44100), "CFrameweaverDlg::ErrorMsg"},
      {"not a WAV", {'I', 'D', '3', 4, 0}, "RIFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui_.messages.clear();
    dir_.Write("decoded.bin", c.wav);
    // The loop leaves the last argument in l, and decoded.bin is copied there from the script's
    // own folder. This works only while the conversion names the output file last. The input is
    // ignored, so scene.mp3 need not exist in this test.
    dir_.WriteText("tool", "#!/bin/sh\nfor l in \"$@\"; do :; done\ncp \"$(dirname \"$0\")/decoded.bin\" \"$l\"\n");
    ::chmod(NativePath(dir_.File("tool"))->c_str(), 0755);
    auto settings = SettingsWithTool(dir_.File("tool"));
    EXPECT_FALSE(ConvertSceneSound(dir_.File("tmp_mobile.mmf"), dir_.File("scene.mp3"),
                                   PhoneSoundTarget::Smaf, dir_.File("work"), settings));
    EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{c.message});
    EXPECT_FALSE(dir_.Has("tmp_mobile.mmf"));
    EXPECT_FALSE(dir_.Has(std::string("work/") + PHONE_SOUND_WORK_FILE));  // gone however it ends
  }
}

}  // namespace
