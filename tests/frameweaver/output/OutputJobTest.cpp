// The output job through the real pipeline: frames, sound track from MP3s made by lame,
// reelpress, the phone converter; results read by ffprobe and ffmpeg.

#include "frameweaver/output/OutputJob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>

#include "common/FixedText.h"
#include "frameweaver/output/AviFrameWriter.h"
#include "frameweaver/output/AviSoundMerge.h"
#include "frameweaver/output/SceneFrameRenderer.h"
#include "frameweaver/output/SilentScenes.h"
#include "frameweaver/output/SoundTrackBuilder.h"
#include "frameweaver/output/ToolRunner.h"
#include "frameweaver/output/UnfinishedFiles.h"
#include "frameweaver/phonevideo/PhoneVideoConverter.h"
#include "frameweaver/project/ProjectTables.h"
#include "frameweaver/project/SceneTimeline.h"
#include "platform/image/ImageCodec.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ForwardingUi.h"
#include "platform/ui/RecordingUi.h"
#include "tests/frameweaver/output/OutputJobDoubles.h"
#include "tests/support/Fnv1a.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ShownFrames.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::NativeOf;
using testing_support::RunCommand;
using testing_support::ScopedEnvironment;
using testing_support::ShellQuote;
using testing_support::TempFolder;

constexpr int SCENE_MS = 1000;
constexpr int TONE_MS = 300;
constexpr const char* DECODE_PROMPT = "MP3をWAVファイルに変換するための外部プログラムを指定してください。";
constexpr const char* NO_SUCH_FILE = "指定されたファイルが存在しません。";

using output_job_testing::CancellingUi;
using output_job_testing::RecordingOwner;

uint32_t Be32(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
         static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

// Zeroes the creation and modification times of "mvhd", "tkhd" and "mdhd" wherever those
// boxes are in the tree of boxes from..to.
void ClearCreationTimes(std::vector<uint8_t>& file, size_t from, size_t to) {
  for (size_t at = from; at + 8 <= to;) {
    uint32_t size = Be32(file, at);
    if (size < 8 || at + size > to) return;
    std::string type(file.begin() + static_cast<ptrdiff_t>(at) + 4, file.begin() + static_cast<ptrdiff_t>(at) + 8);
    if (type == "mvhd" || type == "tkhd" || type == "mdhd") {
      std::memset(&file[at + 12], 0, 8);
    } else if (type == "moov" || type == "trak" || type == "mdia") {
      ClearCreationTimes(file, at + 8, at + size);
    }
    at += size;
  }
}

uint64_t Checksum(std::vector<uint8_t> file, bool phoneVideo) {
  if (phoneVideo) ClearCreationTimes(file, 0, file.size());
  testing_support::Fnv1a hash;
  hash.AddValue(static_cast<uint64_t>(file.size()));
  hash.Add(file.data(), file.size());
  return hash.Value();
}

class OutputJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = DefaultFrameweaverSettings();
    settings_.server_convert = 0;
    std::string lame = RunCommand("command -v lame").output;
    ASSERT_FALSE(lame.empty()) << "lame is needed";
    lame_ = lame.substr(0, lame.size() - 1);
    SetFixedText(settings_.mp3_tool_path, lame_);
    // reelpress lies beside the program, apart from the folder the job writes in.
    std::filesystem::create_symlink(REELPRESS, NativeOf(tools_.File("reelpress")));

    env_ = output_job_testing::JobEnvironment(program_.Path(), settings_, busy_, cancel_, owner_);
    env_.toolFolder = tools_.Path();
  }

  // Five scenes with pictures, transitions and tones of their own pitch.
  void MakeShow(int32_t width, int32_t height) {
    project_->stage_width = width;
    project_->stage_height = height;
    const int32_t effects[] = {0, 1, 12, 5, 0};
    for (int i = 0; i < 5; ++i) {
      std::vector<uint32_t> pixels(64 * 64, 0x102030u * static_cast<uint32_t>(i + 1));
      files_.Write("p" + std::to_string(i) + ".jpg", platform::EncodeJpeg(pixels, 64, 64, 90).value());
      std::string wav = NativeOf(files_.File("t" + std::to_string(i) + ".wav"));
      std::string mp3 = NativeOf(files_.File("t" + std::to_string(i) + ".mp3"));
      ASSERT_EQ(RunCommand("sox -n -r 44100 -c 2 -b 16 " + ShellQuote(wav) + " synth 0." + std::to_string(TONE_MS) +
                           " sine " + std::to_string(300 + 200 * i) + " vol 0.5 && lame --quiet " + ShellQuote(wav) +
                           " " + ShellQuote(mp3))
                    .exitCode,
                0);
      SceneData& scene = project_->Scene(project_->scene_count++);
      SetSceneDefaults(scene);
      SetFixedText(scene.image_file, files_.File("p" + std::to_string(i) + ".jpg"));
      SetFixedText(scene.sound_file, files_.File("t" + std::to_string(i) + ".mp3"));
      SetFixedText(scene.text, "シーン");
      scene.effect = effects[i];
      scene.duration_ms = SCENE_MS;
      scene.effect_ms = 500;
    }
  }

  // A scene for every effect code, captions on some, a sound on each (three tones taking
  // turns), a scene without a picture and more than four scenes for the credit.
  void MakeEveryEffectShow() {
    project_->stage_width = 128;
    project_->stage_height = 96;
    for (int i = 0; i < 3; ++i) {
      std::vector<uint32_t> pixels(80 * 60);
      for (size_t p = 0; p < pixels.size(); ++p) pixels[p] = static_cast<uint32_t>(p * 40503u * (i + 1)) & 0xFFFFFF;
      files_.Write("e" + std::to_string(i) + ".jpg", platform::EncodeJpeg(pixels, 80, 60, 90).value());
      std::string wav = NativeOf(files_.File("e" + std::to_string(i) + ".wav"));
      ASSERT_EQ(RunCommand("sox -n -r 22050 -c 1 -b 16 " + ShellQuote(wav) + " synth 0.4 sine " +
                           std::to_string(400 + 300 * i) + " && lame --quiet " + ShellQuote(wav) + " " +
                           ShellQuote(NativeOf(files_.File("e" + std::to_string(i) + ".mp3"))))
                    .exitCode,
                0);
    }
    for (int32_t effect = 0; effect <= 18; ++effect) {
      SceneData& scene = project_->Scene(project_->scene_count++);
      SetSceneDefaults(scene);
      if (effect != 18) SetFixedText(scene.image_file, files_.File("e" + std::to_string(effect % 3) + ".jpg"));
      SetFixedText(scene.sound_file, files_.File("e" + std::to_string(effect % 3) + ".mp3"));
      if (effect % 3 == 1) SetFixedText(scene.text, "字幕 " + std::to_string(effect));
      scene.effect = effect;
      scene.duration_ms = 332;
      scene.effect_ms = 249;
      scene.fit_mode = effect % 3;
    }
  }

  // Six scenes of 200 x 150 pictures on a 160 x 120 stage: each a different transition, a
  // caption on some, a tone on each.
  void MakeChecksumShow() {
    project_->stage_width = 160;
    project_->stage_height = 120;
    const int32_t effects[] = {0, 3, 6, 10, 12, 15};
    for (int i = 0; i < 6; ++i) {
      std::vector<uint32_t> pixels(200 * 150);
      for (size_t p = 0; p < pixels.size(); ++p) {
        pixels[p] = static_cast<uint32_t>((p % 200) * (i + 1) + (p / 200) * 0x0300 + i * 0x250000) & 0xFFFFFF;
      }
      std::string name = "c" + std::to_string(i);
      files_.Write(name + ".jpg", platform::EncodeJpeg(pixels, 200, 150, 90).value());
      std::string wav = NativeOf(files_.File(name + ".wav")), mp3 = NativeOf(files_.File(name + ".mp3"));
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
      scene.fit_mode = i % 3;
    }
  }

  int Run(const std::string& output, int32_t kind, uint32_t done = UM_OUTPUT_DONE) {
    return RunOutputJob(*project_, OutputJobParam{out_.File(output), kind, done}, env_);
  }

  // Entries of the first video stream, of another stream, or of the file ("format_tags=...").
  std::string Probe(const std::string& name, const std::string& entries, const std::string& stream = "v:0") {
    std::string select = entries.rfind("stream", 0) == 0 ? " -select_streams " + stream : "";
    return RunCommand("ffprobe -v error" + select + " -show_entries " + entries + " -of csv=p=0 " +
                      ShellQuote(NativeOf(out_.File(name))))
        .output;
  }

  // The mean magnitude of the sound track (mono) from fromMs to toMs, as ffmpeg decodes it.
  double Loudness(const std::string& name, int64_t fromMs, int64_t toMs) {
    auto pcm = RunCommand("ffmpeg -v error -i " + ShellQuote(NativeOf(out_.File(name))) + " -map 0:a -ac 1 -f s16le -");
    size_t samples = pcm.output.size() / 2;
    double sum = 0;
    size_t from = static_cast<size_t>(fromMs * 441 / 10), to = std::min(samples, static_cast<size_t>(toMs * 441 / 10));
    for (size_t i = from; i < to; ++i) {
      int16_t s;
      std::memcpy(&s, &pcm.output[2 * i], 2);
      sum += std::abs(s);
    }
    return sum / static_cast<double>(std::max<size_t>(1, to - from));
  }

  // The loudest sample of the sound track in dB, by ffmpeg's volumedetect.
  double MaxVolumeDb(const std::string& name) {
    std::string log = RunCommand("ffmpeg -hide_banner -nostats -i " + ShellQuote(NativeOf(out_.File(name))) +
                                 " -map 0:a -af volumedetect -f null - 2>&1")
                          .output;
    size_t at = log.find("max_volume: ");
    return at == std::string::npos ? -1000.0 : std::stod(log.substr(at + 12));
  }

  // "width,height" of the first video stream, and ",rotation" when its track has a display
  // matrix (-90: shown turned a quarter clockwise).
  std::string ShownSize(const std::string& name) {
    std::string probed = Probe(name, "stream=width,height:stream_side_data=rotation");
    while (!probed.empty() && probed.back() == '\n') probed.pop_back();
    return probed;
  }

  std::vector<std::string> TempFiles() {
    std::vector<std::string> names;
    for (const std::string& file : program_.AllFiles()) {
      if (file.rfind("temp/", 0) == 0) names.push_back(file);
    }
    return names;
  }

  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder program_, tools_, files_, out_;
  std::unique_ptr<ProjectData> project_ = std::make_unique<ProjectData>();
  FrameweaverSettings settings_;
  std::string lame_;
  std::atomic<bool> busy_{false}, cancel_{false};
  RecordingOwner owner_;
  OutputJobEnvironment env_;
};

TEST_F(OutputJobTest, AviSoundTrackLastsTheShowAndEachSoundStartsOnTheTimeline) {
  MakeShow(240, 320);
  ASSERT_EQ(Run("movie.avi", OUTPUT_AVI), 1);
  EXPECT_EQ(owner_.messages, std::vector<uint32_t>{UM_OUTPUT_DONE});
  EXPECT_EQ(Probe("movie.avi", "stream=codec_name,width,height,r_frame_rate"), "rawvideo,240,320,12/1\n");
  EXPECT_EQ(Probe("movie.avi", "stream=codec_name,sample_rate,channels", "a:0"), "pcm_s16le,44100,2\n");

  auto pcm = RunCommand("ffmpeg -v error -i " + ShellQuote(NativeOf(out_.File("movie.avi"))) + " -map 0:a -ac 1 -f s16le -");
  size_t samples = pcm.output.size() / 2;
  EXPECT_NEAR(static_cast<double>(samples) / 44.1, static_cast<double>(TotalDurationMs(*project_)), 1.0);
  for (int i = 0; i < 5; ++i) {
    int64_t start = SceneSoundStartMs(*project_, i);
    EXPECT_LT(Loudness("movie.avi", start - 80, start - 10), 50) << "silence before scene " << i;
    EXPECT_GT(Loudness("movie.avi", start + 40, start + TONE_MS - 60), 3000) << "tone of scene " << i;
  }
  EXPECT_TRUE(TempFiles().empty());
}

// The job streams its frames and builds the sound beside them; its AVI, and the 3GP made from
// it, are what the frame files, the file-based packing and the merge one after the other
// make. (A 3GP carries the time it was made, so its coded video is compared.)
TEST_F(OutputJobTest, StreamedResultsAreThoseOfTheFrameFilesByteForByte) {
  MakeEveryEffectShow();
  ASSERT_EQ(Run("movie.avi", OUTPUT_AVI), 1);
  ASSERT_EQ(Run("phone.3gp", OUTPUT_3GP), 1);

  TempFolder reference;
  FrameRenderRequest render;
  render.basePath = reference.File("seq_bmp.bmp");
  render.creditAddress = env_.creditAddress;
  int frames = RenderSceneFrames(*project_, render);
  ASSERT_EQ(WriteFramesToAvi(reference.File("video.avi"), FramePrefixOf(render.basePath), 12, frames), 1);
  JobTempFiles temp(reference.Path());
  std::atomic<bool> notAbandoned{false};
  ASSERT_TRUE(BuildSoundTrack(*project_, settings_, temp, nullptr, notAbandoned).written);
  ASSERT_TRUE(MergeSoundIntoAvi(reference.File("movie.avi"), reference.File("video.avi"), temp.Track()));
  ASSERT_TRUE(ConvertAviToWmv(tools_.Path(), reference.File("movie.avi"), reference.File("movie.wmv"), 128, 96));
  ConvertToPhoneVideo(OUTPUT_3GP, reference.File("movie.wmv"), "Frameweaver", {128, 96});

  auto md5 = [](const std::string& path) { return RunCommand("md5sum < " + ShellQuote(NativeOf(path))).output; };
  auto videoMd5 = [](const std::string& path) {
    return RunCommand("ffmpeg -v error -i " + ShellQuote(NativeOf(path)) + " -map 0:v -c copy -f md5 -").output;
  };
  EXPECT_EQ(md5(out_.File("movie.avi")), md5(reference.File("movie.avi")));
  EXPECT_EQ(videoMd5(out_.File("phone.3gp")), videoMd5(reference.File("movie.3gp")));
  EXPECT_NE(videoMd5(out_.File("phone.3gp")), "");
  EXPECT_EQ(Probe("movie.avi", "stream=nb_frames"), std::to_string(frames) + "\n");
  EXPECT_TRUE(TempFiles().empty());
}

// Every file a video output writes, byte for byte: checksums recorded from the job as it
// stood before reelpress and the phone converter were made to run side by side. Any change
// of a byte is a fault here; a phone video's creation time (now) is set to zero first. The
// last cases hold one scene still for longer than the ASF writer buffers one stream ahead of
// the other (10 s), recorded before the AVI between the frames and reelpress left out the
// repeated pictures.
TEST_F(OutputJobTest, EveryVideoKindIsWrittenByteForByteAsBefore) {
  MakeChecksumShow();
  const struct {
    const char* name;
    int32_t kind;
    int32_t portrait;
    int32_t secondSceneMs;
    uint64_t checksum;
  } cases[] = {
      {"a.avi", OUTPUT_AVI, 0, 750, 0xaea76b5f51b736ed},
      {"b.wmv", OUTPUT_WMV, 0, 750, 0xe047cc7b70590932},
      {"c.3gp", OUTPUT_3GP, 0, 750, 0xb95618d9520f8b99},
      {"d.3g2", OUTPUT_3G2, 0, 750, 0xa0c1f07b094fe6ec},
      {"e.3gp", OUTPUT_3GP, 1, 750, 0x35d64b6f0deaced2},
      {"f.wmv", OUTPUT_WMV, 0, 12500, 0xb258342c06799591},
      {"g.3gp", OUTPUT_3GP, 1, 12500, 0x379659ded4888cca},
  };
  for (const auto& c : cases) {
    project_->portrait = c.portrait;
    project_->Scene(1).duration_ms = c.secondSceneMs;
    ASSERT_EQ(Run(c.name, c.kind), 1) << c.name;
    bool phoneVideo = c.kind == OUTPUT_3GP || c.kind == OUTPUT_3G2;
    EXPECT_EQ(Checksum(out_.Read(c.name), phoneVideo), c.checksum) << c.name << std::hex << " 0x"
                                                                  << Checksum(out_.Read(c.name), phoneVideo);
  }
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(owner_.messages, std::vector<uint32_t>(std::size(cases), UM_OUTPUT_DONE));
}

TEST_F(OutputJobTest, EveryKindIsWrittenAndOnlyTheResultRemains) {
  MakeShow(240, 320);
  ASSERT_EQ(Run("a.swf", OUTPUT_SWF), 1);
  EXPECT_EQ(out_.Read("a.swf").size() > 100 && out_.Read("a.swf")[0] == 'F', true);
  ASSERT_EQ(Run("b.wmv", OUTPUT_WMV), 1);
  EXPECT_EQ(Probe("b.wmv", "stream=codec_name,width,height"), "wmv2,240,320\n");
  EXPECT_EQ(Probe("b.wmv", "stream=codec_name", "a:0"), "wmav2\n");
  ASSERT_EQ(Run("c.3gp", OUTPUT_3GP), 1);
  EXPECT_EQ(Probe("c.3gp", "stream=codec_name,width,height"), "mpeg4,240,320\n");
  EXPECT_EQ(Probe("c.3gp", "format_tags=major_brand"), "mmp4\n");
  ASSERT_EQ(Run("d.3g2", OUTPUT_3G2), 1);
  EXPECT_EQ(Probe("d.3g2", "format_tags=major_brand"), "3g2a\n");
  EXPECT_EQ(owner_.messages, std::vector<uint32_t>(4, UM_OUTPUT_DONE));
  EXPECT_EQ(out_.AllFiles(), (std::vector<std::string>{"a.swf", "b.wmv", "c.3gp", "d.3g2"}));
  EXPECT_TRUE(TempFiles().empty());
  EXPECT_TRUE(ui_.messages.empty());
}

// A portrait stage is stored turned in a phone video made here, and upright in a WMV and in the
// AVI that goes to the conversion server (which turns it itself).
TEST_F(OutputJobTest, APortraitStageIsTurnedForPhoneVideoMadeHereOnly) {
  MakeShow(240, 320);
  project_->portrait = 1;
  project_->server_convertible = 1;
  const struct {
    const char* output;
    int32_t kind;
    int32_t serverConvert;
    const char* probed;  // the file ffprobe reads
    const char* shown;
  } cases[] = {
      {"p.3gp", OUTPUT_3GP, 0, "p.3gp", "320,240,-90"},
      {"p.wmv", OUTPUT_WMV, 0, "p.wmv", "240,320"},
      {"s.3gp", OUTPUT_3GP, 1, "s.avi", "240,320"},
  };
  for (const auto& c : cases) {
    settings_.server_convert = c.serverConvert;
    ASSERT_EQ(Run(c.output, c.kind), 1) << c.output;
    EXPECT_EQ(ShownSize(c.probed), c.shown) << c.output;
  }
}

// Pictures no turn or mirror leaves alike: a colour ramp each way and a dark block near the
// top-left corner, in a place of its own for each scene.
std::vector<uint32_t> LopsidedPicture(int width, int height, int scene) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      auto red = static_cast<uint32_t>(40 + 180 * x / width), green = static_cast<uint32_t>(40 + 180 * y / height);
      bool block = x >= 20 + 30 * scene && x < 90 + 30 * scene && y >= 30 && y < 90;
      pixels[static_cast<size_t>(y * width + x)] = block ? 0x401010u : (0x80u << 16 | green << 8 | red);
    }
  }
  return pixels;
}

// The phone video of a portrait stage, shown as players show it (its track matrix applied),
// is the show upright: the AVI's frames at the same times. Its creation time is now.
TEST_F(OutputJobTest, APortraitPhoneVideoShowsTheStageUpright) {
  project_->stage_width = 240;
  project_->stage_height = 320;
  project_->portrait = 1;
  project_->carrier = CARRIER_DOCOMO;
  const int32_t effects[] = {0, 1, 12};
  for (int i = 0; i < 3; ++i) {
    std::string name = "l" + std::to_string(i) + ".jpg";
    files_.Write(name, platform::EncodeJpeg(LopsidedPicture(240, 320, i), 240, 320, 95).value());
    SceneData& scene = project_->Scene(project_->scene_count++);
    SetSceneDefaults(scene);
    SetFixedText(scene.image_file, files_.File(name));
    SetFixedText(scene.text, "字幕 ABC");
    scene.effect = effects[i];
    scene.duration_ms = 1500;  // 18 frames, after 6 of the transition
    scene.effect_ms = 500;
  }
  ASSERT_EQ(Run("movie.avi", OUTPUT_AVI), 1);
  ASSERT_EQ(Run("phone.3gp", OUTPUT_3GP), 1);
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(ShownSize("phone.3gp"), "320,240,-90");  // stored turned, shown turned back

  // Within the still frames of each scene: 1 s, 3 s and 5 s.
  std::string avi = NativeOf(out_.File("movie.avi")), phone = NativeOf(out_.File("phone.3gp"));
  for (double seconds : {1.0, 3.0, 5.0}) {
    testing_support::ShownFrame upright = testing_support::ShownFrameAt(avi, seconds);
    testing_support::ShownFrame shown = testing_support::ShownFrameAt(phone, seconds);
    ASSERT_EQ(upright.width, 240);
    ASSERT_EQ(upright.height, 320);
    EXPECT_GE(testing_support::Psnr(shown, upright), 30.0) << "at " << seconds << " s, shown " << shown.width << "x"
                                                          << shown.height;
  }

  // mvhd's creation time as ffprobe reads it, in UTC.
  std::string created = Probe("phone.3gp", "format_tags=creation_time", "");
  std::tm utc{};
  ASSERT_NE(strptime(created.c_str(), "%Y-%m-%dT%H:%M:%S", &utc), nullptr) << created;
  EXPECT_NEAR(static_cast<double>(timegm(&utc)), static_cast<double>(std::time(nullptr)), 60.0) << created;
}

TEST_F(OutputJobTest, ServerConversionOfASizeTheServerRefusesPostsNothing) {
  MakeShow(240, 350);
  settings_.server_convert = 1;
  project_->server_convertible = 0;
  EXPECT_EQ(Run("s.3gp", OUTPUT_3GP), 1);
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"指定のサイズはサーバーでは変換できません。"});
  EXPECT_TRUE(owner_.messages.empty());
}

TEST_F(OutputJobTest, ServerConversionHandsTheAviToTheServerStep) {
  MakeShow(240, 320);
  settings_.server_convert = 1;
  project_->server_convertible = 1;
  EXPECT_EQ(Run("s.3g2", OUTPUT_3G2), 1);
  EXPECT_EQ(owner_.messages, std::vector<uint32_t>{UM_SERVER_3G2_SAVE});
  EXPECT_EQ(owner_.serverPath, out_.File("s.avi"));
  EXPECT_TRUE(out_.Has("s.avi"));
  EXPECT_EQ(ui_.titles.back(), "サーバー通信中");
}

TEST_F(OutputJobTest, AnExistingAviIsBackedUpWithAMessage) {
  MakeShow(240, 320);
  out_.WriteText("movie.avi", "mine");
  ASSERT_EQ(Run("movie.wmv", OUTPUT_WMV), 1);
  EXPECT_EQ(out_.Read("movie.avi.bak"), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"作業ファイルと同名のファイルがあったので" +
                                                         out_.File("movie.avi.bak") + "でバックアップを作成しました。"});
}

TEST_F(OutputJobTest, AMissingReelpressIsReportedAndTheJobStillCleansUp) {
  MakeShow(240, 320);
  std::filesystem::remove(NativeOf(tools_.File("reelpress")));
  EXPECT_EQ(Run("movie.wmv", OUTPUT_WMV), 1);
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"エンコーダが見つかりませんでした。"});
  EXPECT_TRUE(owner_.messages.empty());  // no result, so no "done"
  EXPECT_TRUE(out_.AllFiles().empty());
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(OutputJobTest, CancellingAtAnyStepLeavesNoTempFilesAndNoWorkFiles) {
  MakeShow(240, 320);
  // The last one is set while the AVI is handed to reelpress, which is stopped at once.
  // The last two stop reelpress and the phone converter that reads its WMV meanwhile.
  const std::pair<const char*, int32_t> cases[] = {{"画像変換中 シーン2", OUTPUT_AVI},
                                                   {"音声処理中 シーン1", OUTPUT_AVI},
                                                   {"合成処理中", OUTPUT_WMV},
                                                   {"合成処理中", OUTPUT_3GP},
                                                   {"file:000000 video 変換中", OUTPUT_3G2}};
  for (const auto& [trigger, kind] : cases) {
    cancel_.store(false);
    owner_.messages.clear();
    CancellingUi cancelling(ui_, cancel_, trigger);
    platform::ScopedUi scope(cancelling);
    const char* output = kind == OUTPUT_AVI ? "c.avi" : kind == OUTPUT_WMV ? "c.wmv" : kind == OUTPUT_3GP ? "c.3gp" : "c.3g2";
    EXPECT_EQ(Run(output, kind), 0) << trigger;
    EXPECT_EQ(owner_.messages, std::vector<uint32_t>{UM_OUTPUT_CANCELLED}) << trigger;
    EXPECT_TRUE(TempFiles().empty()) << trigger;
    EXPECT_TRUE(out_.AllFiles().empty()) << trigger;
  }
}

// reelpress killed while the phone converter reads its WMV: the converter stops without a
// message of its own (reelpress's failure is silent, as ever), and nothing is left but what
// the stand-in leaves, so no half-made file is taken for the result.
TEST_F(OutputJobTest, AReelpressKilledMidWayEndsThePhoneConversionWithNoResult) {
  MakeShow(240, 320);
  for (int i = 0; i < project_->scene_count; ++i) project_->Scene(i).duration_ms = 3000;
  ASSERT_EQ(Run("whole.wmv", OUTPUT_WMV), 1);
  auto wholeSize = out_.Read("whole.wmv").size();
  std::filesystem::remove(NativeOf(out_.File("whole.wmv")));
  owner_.messages.clear();

  // The stand-in kills reelpress once its part file holds three quarters of the WMV.
  std::filesystem::remove(NativeOf(tools_.File("reelpress")));
  tools_.WriteText("reelpress",
                   "#!/bin/sh\n"
                   "\"$REAL\" \"$@\" & writer=$!\n"
                   "while kill -0 $writer 2>/dev/null; do\n"
                   "  for part in \"$2\".part*; do\n"
                   "    if [ -f \"$part\" ] && [ \"$(stat -c %s \"$part\")\" -gt $KILL_AT ]; then\n"
                   "      kill -9 $writer; wait $writer; rm -f \"$part\"; exit 1\n"
                   "    fi\n"
                   "  done\n"
                   "done\n"
                   "exit 1\n");
  std::filesystem::permissions(NativeOf(tools_.File("reelpress")), std::filesystem::perms::owner_all);
  setenv("REAL", REELPRESS, 1);
  setenv("KILL_AT", std::to_string(wholeSize * 3 / 4).c_str(), 1);
  for (const char* output : {"k.3gp", "k.3g2"}) {
    EXPECT_EQ(Run(output, std::string(output).ends_with("3gp") ? OUTPUT_3GP : OUTPUT_3G2), 1) << output;
  }
  unsetenv("REAL");
  unsetenv("KILL_AT");
  EXPECT_TRUE(owner_.messages.empty());
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_TRUE(out_.AllFiles().empty());
  EXPECT_TRUE(TempFiles().empty());
}

// A job killed outright leaves its work files; the next job removes them, and only them.
TEST_F(OutputJobTest, TheNextJobRemovesWhatAKilledJobLeftAndNothingElse) {
  MakeShow(240, 320);
  JobTempFiles temp(program_.File("temp"));
  ASSERT_TRUE(temp.Create());
  for (const char* left : {"temp/temp.avi", "temp/seq_bmp_007.bmp", "temp/seq_bmp_008.bmp.partQ1w2E3",
                           "temp/sound_001.wav", "temp/temp.wav.partZz9Yy8", "temp/temp.avi.part0a1B2c"}) {
    program_.WriteText(left, "half");
  }
  program_.WriteText("temp/notes.txt", "the user's");
  out_.WriteText("movie.wmv", "half-made by reelpress");
  out_.WriteText("movie.wmv.partAb12Cd", "half-made by reelpress, killed with the job");
  out_.WriteText("mine.wmv", "the user's");
  out_.WriteText("mine.wmv.partAb12Cd", "the user's");
  UnfinishedFiles(temp.UnfinishedList()).Add(out_.File("movie.wmv"));

  ASSERT_EQ(Run("show.avi", OUTPUT_AVI), 1);
  EXPECT_EQ(TempFiles(), std::vector<std::string>{"temp/notes.txt"});
  EXPECT_EQ(out_.AllFiles(), (std::vector<std::string>{"mine.wmv", "mine.wmv.partAb12Cd", "show.avi"}));
}

// A setup.ini without an MP3 tool, as a fresh one is.
TEST_F(OutputJobTest, WithoutAStoredToolLameOnTheSearchPathDecodesTheSounds) {
  MakeShow(240, 320);
  SetFixedText(settings_.mp3_tool_path, "");
  ASSERT_EQ(Run("movie.avi", OUTPUT_AVI), 1);
  EXPECT_EQ(owner_.messages, std::vector<uint32_t>{UM_OUTPUT_DONE});
  EXPECT_GT(MaxVolumeDb("movie.avi"), -30.0);
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(FixedText(settings_.mp3_tool_path), "");  // nothing the user chose
}

TEST_F(OutputJobTest, WithNoToolFoundOrPickedTheMovieIsWrittenAndItsSilentScenesNamedInsteadOfDone) {
  MakeShow(240, 320);
  SetFixedText(project_->Scene(2).sound_file, "");  // no sound: not silenced by anything
  SetFixedText(settings_.mp3_tool_path, "");
  project_->server_convertible = 1;
  const std::string silent = "シーン1、2、4、5は音声なしで出力されました。";
  {
    ScopedEnvironment nowhere("PATH", NativeOf(program_.File("no-such-folder")));
    // Here, and then handed to the server, which still gets the movie.
    ASSERT_EQ(Run("movie.avi", OUTPUT_AVI), 1);
    EXPECT_TRUE(owner_.messages.empty());
    EXPECT_EQ(ui_.MessageTexts(), (std::vector<std::string>{DECODE_PROMPT, NO_SUCH_FILE, silent}));
    EXPECT_EQ(ui_.fileDialogs.size(), 1u);  // asked once, not for every scene
    EXPECT_EQ(ui_.LastTitle(), "Frameweaver 240 X 320");

    settings_.server_convert = 1;
    ASSERT_EQ(Run("phone.3gp", OUTPUT_3GP), 1);
    EXPECT_EQ(owner_.messages, std::vector<uint32_t>{UM_SERVER_3GP_SAVE});
    EXPECT_EQ(ui_.MessageTexts(),
              (std::vector<std::string>{DECODE_PROMPT, NO_SUCH_FILE, silent, DECODE_PROMPT, NO_SUCH_FILE, silent}));
    EXPECT_EQ(ui_.fileDialogs.size(), 2u);
  }
  EXPECT_EQ(Probe("movie.avi", "stream=codec_name,sample_rate,channels", "a:0"), "pcm_s16le,44100,2\n");
  EXPECT_TRUE(out_.Has("phone.avi"));  // for the server step
  EXPECT_LT(MaxVolumeDb("movie.avi"), -80.0);
  EXPECT_EQ(FixedText(settings_.mp3_tool_path), "");
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(OutputJobTest, APickedToolIsKeptAndDecodesTheSounds) {
  MakeShow(240, 320);
  SetFixedText(settings_.mp3_tool_path, "");
  ui_.fileAnswers.push_back(platform::FileDialogResult{lame_, 1});
  {
    ScopedEnvironment nowhere("PATH", NativeOf(program_.File("no-such-folder")));
    ASSERT_EQ(Run("movie.avi", OUTPUT_AVI), 1);
  }
  EXPECT_EQ(owner_.messages, std::vector<uint32_t>{UM_OUTPUT_DONE});
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{DECODE_PROMPT});
  EXPECT_EQ(FixedText(settings_.mp3_tool_path), lame_);
  EXPECT_GT(MaxVolumeDb("movie.avi"), -30.0);
}

TEST_F(OutputJobTest, ASoundThatDoesNotDecodeIsNamedAndTheOthersPlay) {
  MakeShow(240, 320);
  files_.WriteText("t1.mp3", "not an MP3");
  ASSERT_EQ(Run("movie.avi", OUTPUT_AVI), 1);
  EXPECT_TRUE(owner_.messages.empty());
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"シーン2は音声なしで出力されました。"});
  for (int i = 0; i < 3; ++i) {
    int64_t start = SceneSoundStartMs(*project_, i);
    double tone = Loudness("movie.avi", start + 40, start + TONE_MS - 60);
    if (i == 1) {
      EXPECT_LT(tone, 50) << "scene " << i;
    } else {
      EXPECT_GT(tone, 3000) << "scene " << i;
    }
  }
}

TEST(SilentScenesMessage, NamesScenesFromOneWithRunsOfThreeOrMoreShortened) {
  const std::pair<std::vector<int>, std::string> cases[] = {
      {{0}, "シーン1は音声なしで出力されました。"},
      {{0, 1}, "シーン1、2は音声なしで出力されました。"},
      {{0, 1, 2, 4}, "シーン1～3、5は音声なしで出力されました。"},
      {{3, 4, 5, 6, 9, 10, 255}, "シーン4～7、10、11、256は音声なしで出力されました。"},
  };
  for (const auto& [scenes, text] : cases) EXPECT_EQ(SilentScenesMessage(scenes), text);
}

TEST_F(OutputJobTest, ASecondJobIsRefusedWhileOneRuns) {
  MakeShow(240, 320);
  busy_.store(true);
  EXPECT_EQ(Run("x.avi", OUTPUT_AVI), 0);
  EXPECT_TRUE(busy_.load());
  EXPECT_TRUE(owner_.messages.empty());
}

}  // namespace
