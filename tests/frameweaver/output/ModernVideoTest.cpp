// The MP4 and WebM outputs through the real output job, against the AVI of the same show: what
// ffprobe reads, the pictures and the sound as ffmpeg decodes them, and the video as headless
// Chromium plays it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "common/FixedText.h"
#include "frameweaver/output/OutputJob.h"
#include "platform/image/ImageCodec.h"
#include "platform/ui/ForwardingUi.h"
#include "platform/ui/RecordingUi.h"
#include "tests/frameweaver/output/OutputJobDoubles.h"
#include "tests/support/ChromiumPlayback.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ShownFrames.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::NativeOf;
using testing_support::Psnr;
using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::ShownFrame;
using testing_support::TempFolder;

constexpr double FRAME_SECONDS = 1.0 / 12;

using output_job_testing::CancellingUi;
using output_job_testing::RecordingOwner;

// Smooth colours with a darker block at a place of the picture's own, as photos are rather
// than noise.
std::vector<uint32_t> Picture(int width, int height, int seed) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      auto red = static_cast<uint32_t>(60 + 150 * x / width), green = static_cast<uint32_t>(50 + 160 * y / height);
      auto blue = static_cast<uint32_t>(40 + 50 * seed);
      bool block = x >= 20 + 40 * seed && x < 100 + 40 * seed && y >= 40 && y < 120;
      pixels[static_cast<size_t>(y * width + x)] = block ? 0x302010u : (blue << 16 | green << 8 | red);
    }
  }
  return pixels;
}

std::string LastProgressTitle(const std::vector<std::string>& titles) {
  auto last = std::find_if(titles.rbegin(), titles.rend(),
                           [](const std::string& title) { return title.rfind("画像変換中", 0) == 0; });
  return last == titles.rend() ? "" : *last;
}

// A show, its job environment and the messages and titles of its jobs.
class ShowOutputs {
 public:
  ShowOutputs() {
    settings = DefaultFrameweaverSettings();
    settings.server_convert = 0;
    env_ = output_job_testing::JobEnvironment(program.Path(), settings, busy_, cancel, owner);
  }

  // Pictures and tones (lame encodes them) for the scenes to take turns with.
  void MakeMedia(int width, int height) {
    for (int i = 0; i < 3; ++i) {
      std::string name = "p" + std::to_string(i);
      files.Write(name + ".jpg", platform::EncodeJpeg(Picture(width, height, i), width, height, 95).value());
      std::string wav = NativeOf(files.File(name + ".wav"));
      ASSERT_EQ(RunCommand("sox -n -r 44100 -c 2 -b 16 " + ShellQuote(wav) + " synth 0.4 sine " +
                           std::to_string(300 + 250 * i) + " vol 0.5 && lame --quiet " + ShellQuote(wav) + " " +
                           ShellQuote(NativeOf(files.File(name + ".mp3"))))
                    .exitCode,
                0);
    }
  }

  SceneData& AddScene(int32_t effect, int32_t durationMs) {
    int i = project->scene_count;
    SceneData& scene = project->Scene(project->scene_count++);
    SetSceneDefaults(scene);
    SetFixedText(scene.image_file, files.File("p" + std::to_string(i % 3) + ".jpg"));
    SetFixedText(scene.sound_file, files.File("p" + std::to_string(i % 3) + ".mp3"));
    scene.effect = effect;
    scene.duration_ms = durationMs;
    scene.effect_ms = 249;
    return scene;
  }

  int Run(const std::string& output, int32_t kind, uint32_t done = UM_OUTPUT_DONE) {
    return RunOutputJob(*project, OutputJobParam{out.File(output), kind, done}, env_);
  }

  std::string Probe(const std::string& name, const std::string& entries, const std::string& stream = "v:0") const {
    return RunCommand("ffprobe -v error -select_streams " + stream + " -show_entries " + entries + " -of csv=p=0 " +
                      ShellQuote(NativeOf(out.File(name))))
        .output;
  }

  double Duration(const std::string& name) const { return std::stod(Probe(name, "format=duration")); }

  // The AVI's duration: its longer stream's (frames at 12 a second, samples at 44.1 kHz).
  double AviDuration(const std::string& name) const {
    return std::max(std::stod(Probe(name, "stream=nb_frames")) / 12,
                    std::stod(Probe(name, "stream=nb_frames", "a:0")) / 44100);
  }

  // ffmpeg's PSNR of each picture of a video against the AVI's (averaged over the 4:2:0 planes,
  // the AVI converted as ffmpeg converts it), the video cut to the stage first.
  std::vector<double> PicturePsnrs(const std::string& name, const std::string& avi) const {
    TempFolder stats;
    // A picture larger than the stage is cut in full colour, where a side may be odd.
    std::string stage = std::to_string(project->stage_width) + ":" + std::to_string(project->stage_height);
    std::string pictures = Probe(name, "stream=width,height") == Probe(avi, "stream=width,height")
                               ? "[0:v][1:v]"
                               : "[0:v]format=yuv444p,crop=" + stage + ":0:0[a];[1:v]format=yuv444p[b];[a][b]";
    RunCommand("ffmpeg -nostdin -v error -i " + ShellQuote(NativeOf(out.File(name))) + " -i " +
               ShellQuote(NativeOf(out.File(avi))) + " -lavfi '" + pictures + "psnr=stats_file=" +
               NativeOf(stats.File("psnr.log")) + "' -f null -");
    std::vector<uint8_t> log = stats.Read("psnr.log");
    std::string text(log.begin(), log.end());
    std::vector<double> psnrs;
    for (size_t at = text.find("psnr_avg:"); at != std::string::npos; at = text.find("psnr_avg:", at + 1)) {
      psnrs.push_back(text.compare(at + 9, 3, "inf") == 0 ? 99 : std::stod(text.substr(at + 9)));
    }
    return psnrs;
  }

  // The sound track as ffmpeg decodes it: stereo 16-bit samples at 44.1 kHz.
  std::vector<int16_t> Sound(const std::string& name) const {
    auto pcm = RunCommand("ffmpeg -nostdin -v error -i " + ShellQuote(NativeOf(out.File(name))) +
                          " -map 0:a -ar 44100 -ac 2 -f s16le -");
    std::vector<int16_t> samples(pcm.output.size() / 2);
    std::memcpy(samples.data(), pcm.output.data(), samples.size() * 2);
    return samples;
  }

  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const std::string& file : program.AllFiles()) {
      if (file.rfind("temp/", 0) == 0) names.push_back(file);
    }
    return names;
  }

  platform::RecordingUi ui;
  TempFolder program, files, out;
  std::unique_ptr<ProjectData> project = std::make_unique<ProjectData>();
  FrameweaverSettings settings;
  RecordingOwner owner;
  std::atomic<bool> cancel{false};

 private:
  std::atomic<bool> busy_{false};
  OutputJobEnvironment env_;
};

// One show with every effect (the first a split, which has nothing to split), captions and
// sounds, on a portrait stage, made once as AVI, MP4 and WebM. Its middle lies in a long
// still scene.
class ModernVideoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    show_ = new ShowOutputs();
    show_->project->stage_width = 240;
    show_->project->stage_height = 320;
    show_->project->portrait = 1;
    show_->MakeMedia(240, 320);
    const int32_t effects[] = {9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17};
    for (int32_t effect : effects) {
      SceneData& scene = show_->AddScene(effect, effect == 8 ? 3000 : 332);
      if (effect % 3 == 1) SetFixedText(scene.text, "字幕 " + std::to_string(effect));
    }
    platform::ScopedUi scope(show_->ui);
    for (const char* name : {"movie.avi", "movie.mp4", "movie.webm"}) {
      results_.push_back(show_->Run(name, OutputKindOfExtension(std::strrchr(name, '.') + 1)));
      titles_.push_back(LastProgressTitle(show_->ui.titles));
    }
  }
  static void TearDownTestSuite() {
    delete show_;
    show_ = nullptr;
  }

  static ShowOutputs* show_;
  static std::vector<int> results_;
  static std::vector<std::string> titles_;  // the last progress title of each job
};

ShowOutputs* ModernVideoTest::show_ = nullptr;
std::vector<int> ModernVideoTest::results_;
std::vector<std::string> ModernVideoTest::titles_;

struct KindCase {
  const char* name;
  const char* video;  // codec, profile, pixels, size, rate; with the portrait stage upright
  const char* sound;
  double picturePsnr;
};
constexpr KindCase KINDS[] = {
    {"movie.mp4", "h264,High,avc1,240,320,yuv420p,12/1\n", "aac,LC,44100,2\n", 38},
    {"movie.webm", "vp9,Profile 0,[0][0][0][0],240,320,yuv420p,12/1\n", "opus,unknown,48000,2\n", 36},
};

// Where the top-level boxes "moov" and "mdat" of an MP4 begin.
std::pair<size_t, size_t> MoovAndMdat(const std::vector<uint8_t>& file) {
  size_t moov = SIZE_MAX, mdat = SIZE_MAX;
  for (size_t at = 0; at + 8 <= file.size();) {
    uint64_t size = uint64_t{file[at]} << 24 | uint64_t{file[at + 1]} << 16 | uint64_t{file[at + 2]} << 8 |
                    file[at + 3];
    std::string type(reinterpret_cast<const char*>(file.data() + at + 4), 4);
    if (type == "moov") moov = at;
    if (type == "mdat") mdat = at;
    if (size < 8) break;
    at += size;
  }
  return {moov, mdat};
}

TEST_F(ModernVideoTest, ProbedAsEveryPlayerExpectsThem) {
  ASSERT_EQ(results_, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(show_->owner.messages, std::vector<uint32_t>(3, UM_OUTPUT_DONE));
  EXPECT_TRUE(show_->ui.MessageTexts().empty());
  double aviDuration = show_->AviDuration("movie.avi");
  for (const KindCase& kind : KINDS) {
    EXPECT_EQ(show_->Probe(kind.name, "stream=codec_name,profile,codec_tag_string,pix_fmt,width,height,r_frame_rate"),
              kind.video);
    EXPECT_EQ(show_->Probe(kind.name, "stream_side_data=rotation"), "\n") << kind.name;
    EXPECT_EQ(show_->Probe(kind.name, "stream=codec_name,profile,sample_rate,channels", "a:0"), kind.sound);
    EXPECT_NEAR(show_->Duration(kind.name), aviDuration, FRAME_SECONDS) << kind.name;
  }
  auto [moov, mdat] = MoovAndMdat(show_->out.Read("movie.mp4"));
  EXPECT_LT(moov, mdat);
  EXPECT_EQ(show_->out.AllFiles(), (std::vector<std::string>{"movie.avi", "movie.mp4", "movie.webm"}));
  EXPECT_TRUE(show_->TempFiles().empty());
}

// Measured on the 4:2:0 planes: the subsampled colour of a caption alone keeps a picture's RGB
// PSNR below 38 dB, however well it is coded.
TEST_F(ModernVideoTest, EveryTwelfthPictureIsTheAvisWithinItsNoise) {
  std::string frames = show_->Probe("movie.avi", "stream=nb_frames");
  for (const KindCase& kind : KINDS) {
    std::vector<double> psnrs = show_->PicturePsnrs(kind.name, "movie.avi");
    ASSERT_EQ(std::to_string(psnrs.size()) + "\n", frames) << kind.name;
    for (size_t i = 0; i < psnrs.size(); i += 12) EXPECT_GE(psnrs[i], kind.picturePsnr) << kind.name << " frame " << i;
  }
}

TEST_F(ModernVideoTest, TheSoundIsTheAvisTrack) {
  std::vector<int16_t> avi = show_->Sound("movie.avi");
  ASSERT_GT(avi.size(), 44100u * 2 * 10);
  for (const KindCase& kind : KINDS) {
    std::vector<int16_t> sound = show_->Sound(kind.name);
    ASSERT_NEAR(static_cast<double>(sound.size()), static_cast<double>(avi.size()), 44100 * 2 * FRAME_SECONDS)
        << kind.name;
    double signal = 0, noise = 0;
    for (size_t i = 0; i < std::min(sound.size(), avi.size()); ++i) {
      double difference = static_cast<double>(sound[i]) - static_cast<double>(avi[i]);
      signal += static_cast<double>(avi[i]) * static_cast<double>(avi[i]);
      noise += difference * difference;
    }
    EXPECT_GE(10 * std::log10(signal / std::max(noise, 1.0)), 20.0) << kind.name;
  }
}

// The still stretch of the long scene: the encoder sees the same picture again and again and
// codes each repeat as next to nothing.
TEST_F(ModernVideoTest, RepeatedPicturesAreCodedNearlyEmpty) {
  for (const KindCase& kind : KINDS) {
    auto listed = RunCommand("ffprobe -v error -select_streams v:0 -show_entries packet=pts,size -of csv=p=0 " +
                             ShellQuote(NativeOf(show_->out.File(kind.name))));
    std::vector<std::pair<int64_t, int>> packets;  // in showing order
    for (size_t at = 0, end; (end = listed.output.find('\n', at)) != std::string::npos; at = end + 1) {
      std::string line = listed.output.substr(at, end - at);
      packets.emplace_back(std::stoll(line), std::stoi(line.substr(line.find(',') + 1)));
    }
    std::sort(packets.begin(), packets.end());
    ASSERT_GT(packets.size(), 93u) << kind.name;
    int largest = 0;
    for (const auto& packet : packets) largest = std::max(largest, packet.second);
    // Frames 64 to 92 of the show: well inside the scene's 36 still frames from 60 on.
    std::vector<int> still;
    for (size_t i = 64; i <= 92; ++i) still.push_back(packets[i].second);
    std::sort(still.begin(), still.end());
    EXPECT_LT(still[still.size() / 2], 64) << kind.name << ": median of the repeats";
    EXPECT_LT(still.back() * 10, largest) << kind.name << ": largest repeat";
  }
}

// The title counts the frames done of the show's frames, which are the AVI's frames.
TEST_F(ModernVideoTest, TheTitleCountsTheShowsFrames) {
  std::string frames = show_->Probe("movie.avi", "stream=nb_frames");
  frames.pop_back();
  EXPECT_EQ(titles_[0], "画像変換中 シーン17");
  for (size_t i = 1; i < 3; ++i) EXPECT_EQ(titles_[i], "画像変換中 シーン17 " + frames + "/" + frames);
}

TEST_F(ModernVideoTest, ChromiumPlaysBothAndShowsTheAvisPictureInTheMiddle) {
  ASSERT_EQ(RunCommand("command -v chromium").exitCode, 0) << "chromium is installed by scripts/install-deps.sh";
  double aviDuration = show_->AviDuration("movie.avi");
  for (const KindCase& kind : KINDS) {
    TempFolder profile;
    testing_support::BrowserPlayback played =
        testing_support::PlayInChromium(NativeOf(show_->out.File(kind.name)), NativeOf(profile.File("chromium")));
    EXPECT_TRUE(played.canPlay) << kind.name << ": " << played.report;
    EXPECT_NEAR(played.duration, aviDuration, FRAME_SECONDS) << kind.name;
    ShownFrame there = testing_support::ShownFrameAt(NativeOf(show_->out.File("movie.avi")), played.shownAt);
    EXPECT_GE(Psnr(played.middle, there), 30.0) << kind.name << " at " << played.shownAt << " s, shown "
                                                 << played.middle.width << "x" << played.middle.height;
  }
}


// Cancelled among the frames or the sounds, the job leaves neither the video nor its part
// file, and an empty temp folder.
TEST(ModernVideoJob, CancellingLeavesNoFileAndAnEmptyTempFolder) {
  ShowOutputs show;
  show.project->stage_width = 320;
  show.project->stage_height = 240;
  show.MakeMedia(320, 240);
  for (int32_t effect : {0, 12, 5, 0}) show.AddScene(effect, 1000);
  for (const char* trigger : {"画像変換中 シーン2", "音声処理中 シーン1"}) {
    for (const char* name : {"c.mp4", "c.webm"}) {
      show.cancel.store(false);
      show.owner.messages.clear();
      CancellingUi cancelling(show.ui, show.cancel, trigger);
      platform::ScopedUi scope(cancelling);
      EXPECT_EQ(show.Run(name, OutputKindOfExtension(std::strrchr(name, '.') + 1)), 0) << name << trigger;
      EXPECT_EQ(show.owner.messages, std::vector<uint32_t>{UM_OUTPUT_CANCELLED}) << name << trigger;
      EXPECT_TRUE(show.out.AllFiles().empty()) << name << trigger;
      EXPECT_TRUE(show.TempFiles().empty()) << name << trigger;
    }
  }
}

// H.264 in 4:2:0 takes even sides only: an odd stage is shown one line larger there, its last
// line repeated. Both show the stage's pictures.
TEST(ModernVideoJob, AnOddStageIsShownWhole) {
  ShowOutputs show;
  show.project->stage_width = 125;
  show.project->stage_height = 125;
  show.MakeMedia(125, 125);
  show.AddScene(0, 500);
  platform::ScopedUi scope(show.ui);
  ASSERT_EQ(show.Run("odd.avi", OUTPUT_AVI), 1);
  const std::pair<const char*, const char*> cases[] = {{"odd.mp4", "126,126\n"}, {"odd.webm", "125,125\n"}};
  for (const auto& [name, size] : cases) {
    ASSERT_EQ(show.Run(name, OutputKindOfExtension(std::strrchr(name, '.') + 1)), 1) << name;
    EXPECT_EQ(show.Probe(name, "stream=width,height"), size) << name;
    std::vector<double> psnrs = show.PicturePsnrs(name, "odd.avi");
    ASSERT_EQ(psnrs.size(), 6u) << name;
    EXPECT_GE(*std::min_element(psnrs.begin(), psnrs.end()), 36.0) << name;
  }
}

// The upload command's file is made like an SWF: no server conversion, whatever the switch
// says, and the upload step gets it.
TEST(ModernVideoJob, AnUploadIsMadeHereAndHandedToTheUploadStep) {
  ShowOutputs show;
  show.project->stage_width = 320;
  show.project->stage_height = 240;
  show.project->server_convertible = 1;
  show.settings.server_convert = 1;
  show.MakeMedia(320, 240);
  show.AddScene(0, 500);
  platform::ScopedUi scope(show.ui);
  for (const char* name : {"uploadj.mp4", "uploadj.webm"}) {
    show.owner.messages.clear();
    ASSERT_EQ(show.Run(name, OutputKindOfExtension(std::strrchr(name, '.') + 1), UM_UPLOAD), 1) << name;
    EXPECT_EQ(show.owner.messages, std::vector<uint32_t>{UM_UPLOAD}) << name;
    EXPECT_TRUE(show.out.Has(name)) << name;
  }
  EXPECT_EQ(show.out.AllFiles(), (std::vector<std::string>{"uploadj.mp4", "uploadj.webm"}));
}

}  // namespace
