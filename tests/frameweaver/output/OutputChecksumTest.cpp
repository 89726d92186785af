// Every file a video output writes, byte for byte: checksums recorded from the job as it
// stood before reelpress and the phone converter were made to run side by side. Any change
// of a byte is a fault here; a phone video's creation time (now) is set to zero first.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/FixedText.h"
#include "frameweaver/output/OutputJob.h"
#include "frameweaver/project/ProjectTables.h"
#include "platform/image/ImageCodec.h"
#include "platform/ui/RecordingUi.h"
#include "tests/frameweaver/output/OutputJobDoubles.h"
#include "tests/support/Fnv1a.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::NativeOf;
using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::TempFolder;

// Runs the output job five times over one generated show and compares a hash of each written file
// with a recorded number. The fixture's SetUp prepares settings, tools and the job environment;
// MakeShow must then fill the project before the first run. Checksum hashes a file's size and
// bytes, and for 3GP and 3G2 files first has ClearCreationTimes walk the boxes, with Be32 reading
// their big-endian sizes. Inputs are generated with fixed parameters, since any variation in
// pictures or tones would change the hashes.
uint32_t Be32(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
         static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

// Zeroes the creation and modification times of "mvhd", "tkhd" and "mdhd" wherever those
// boxes are in the tree of boxes from..to.
void ClearCreationTimes(std::vector<uint8_t>& file, size_t from, size_t to) {
  for (size_t at = from; at + 8 <= to;) {
    uint32_t size = Be32(file, at);
    // The size counts the 8-byte header, so a smaller value, zero included, would stall or
    // misplace the walk; a box running past its parent ends it too, leaving the rest unchanged.
    if (size < 8 || at + size > to) return;
    std::string type(file.begin() + static_cast<ptrdiff_t>(at) + 4, file.begin() + static_cast<ptrdiff_t>(at) + 8);
    if (type == "mvhd" || type == "tkhd" || type == "mdhd") {
      // Size, type, and version with flags take 4 bytes each, so the times start at offset 12; 8
      // bytes cover both when they are 32-bit.
      std::memset(&file[at + 12], 0, 8);
    } else if (type == "moov" || type == "trak" || type == "mdia") {
      // Children start right after the header: a box of size 108 at 32 is searched from 40 to 140,
      // and the walk then resumes at 140.
      ClearCreationTimes(file, at + 8, at + size);
    }
    at += size;
  }
}

// Takes the file by value, so zeroing the times changes only this copy.
uint64_t Checksum(std::vector<uint8_t> file, bool phoneVideo) {
  if (phoneVideo) ClearCreationTimes(file, 0, file.size());
  testing_support::Fnv1a hash;
  hash.AddValue(static_cast<uint64_t>(file.size()));
  hash.Add(file.data(), file.size());
  return hash.Value();
}

class OutputChecksumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = DefaultFrameweaverSettings();
    // With server conversion on, a phone video would end as an AVI handed to the server step
    // instead of being converted here.
    settings_.server_convert = 0;
    std::string lame = RunCommand("command -v lame").output;
    ASSERT_FALSE(lame.empty()) << "lame is needed";
    // Drops the newline that ends the shell's output.
    SetFixedText(settings_.mp3_tool_path, lame.substr(0, lame.size() - 1));
    std::filesystem::create_symlink(REELPRESS, NativeOf(tools_.File("reelpress")));
    // The environment keeps pointers to these members, so they have to outlive every run.
    env_ = output_job_testing::JobEnvironment(program_.Path(), settings_, busy_, cancel_, owner_);
    env_.toolFolder = tools_.Path();
  }

  // Six scenes of 200 x 150 pictures on a 160 x 120 stage: each a different transition, a
  // caption on some, a tone on each.
  void MakeShow() {
    project_->stage_width = 160;
    project_->stage_height = 120;
    const int32_t effects[] = {0, 3, 6, 10, 12, 15};
    for (int i = 0; i < 6; ++i) {
      std::vector<uint32_t> pixels(200 * 150);
      for (size_t p = 0; p < pixels.size(); ++p) {
        // Red grows by i + 1 per column and carries into green when it passes 255: in scene 5,
        // column 199 gives 1194, or 0x4AA.
        pixels[p] = static_cast<uint32_t>((p % 200) * (i + 1) + (p / 200) * 0x0300 + i * 0x250000) & 0xFFFFFF;
      }
      std::string name = "p" + std::to_string(i);
      files_.Write(name + ".jpg", platform::EncodeJpeg(pixels, 200, 150, 90).value());
      std::string wav = NativeOf(files_.File(name + ".wav")), mp3 = NativeOf(files_.File(name + ".mp3"));
      // -R makes sox's random numbers repeatable and -D turns dithering off, so the samples are
      // the same on each run. Tones go from 300 Hz to 1050 Hz in steps of 150.
      ASSERT_EQ(RunCommand("sox -R -D -n -r 44100 -c 2 -b 16 " + ShellQuote(wav) + " synth 0.4 sine " +
                           std::to_string(300 + 150 * i) + " vol 0.5 && lame --quiet " + ShellQuote(wav) + " " +
                           ShellQuote(mp3))
                    .exitCode,
                0);
      SceneData& scene = project_->Scene(project_->scene_count++);
      SetSceneDefaults(scene);
      SetFixedText(scene.image_file, files_.File(name + ".jpg"));
      SetFixedText(scene.sound_file, files_.File(name + ".mp3"));
      if (i % 2 == 1) SetFixedText(scene.text, "字幕 " + std::to_string(i));
      scene.effect = effects[i];
      scene.duration_ms = 750;
      scene.effect_ms = 333;
      // Each fit mode from 0 to 2 is used by two scenes.
      scene.fit_mode = i % 3;
    }
  }

  platform::RecordingUi ui_;
  // Declared after ui_, so it is destroyed before the Ui it refers to.
  platform::ScopedUi scope_{ui_};
  TempFolder program_, tools_, files_, out_;
  std::unique_ptr<ProjectData> project_ = std::make_unique<ProjectData>();
  FrameweaverSettings settings_;
  std::atomic<bool> busy_{false}, cancel_{false};
  output_job_testing::RecordingOwner owner_;
  OutputJobEnvironment env_;
};

TEST_F(OutputChecksumTest, EveryVideoKindIsWrittenByteForByteAsBefore) {
  MakeShow();
  const struct {
    const char* name;
    int32_t kind;
    int32_t portrait;
    uint64_t checksum;
  } cases[] = {
      {"a.avi", OUTPUT_AVI, 0, 0xaea76b5f51b736ed},
      {"b.wmv", OUTPUT_WMV, 0, 0xe047cc7b70590932},
      {"c.3gp", OUTPUT_3GP, 0, 0xb95618d9520f8b99},
      {"d.3g2", OUTPUT_3G2, 0, 0xa0c1f07b094fe6ec},
      {"e.3gp", OUTPUT_3GP, 1, 0x35d64b6f0deaced2},
  };
  // Each case has its own base name because the job's working AVI takes the output's name; an
  // existing one would be backed up with a message, and the check for no messages would fail.
  for (const auto& c : cases) {
    project_->portrait = c.portrait;
    ASSERT_EQ(RunOutputJob(*project_, OutputJobParam{out_.File(c.name), c.kind, UM_OUTPUT_DONE}, env_), 1) << c.name;
    bool phoneVideo = c.kind == OUTPUT_3GP || c.kind == OUTPUT_3G2;
    EXPECT_EQ(Checksum(out_.Read(c.name), phoneVideo), c.checksum) << c.name << std::hex << " 0x"
                                                                  << Checksum(out_.Read(c.name), phoneVideo);
  }
  EXPECT_TRUE(ui_.messages.empty());
  // One done message per run, and no cancel or server message among them.
  EXPECT_EQ(owner_.messages, std::vector<uint32_t>(5, UM_OUTPUT_DONE));
}

}  // namespace
