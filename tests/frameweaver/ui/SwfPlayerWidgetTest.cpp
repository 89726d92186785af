// The preview widget driven offscreen as the main window drives the Flash control: loading,
// playing at the movie's rate, stopping, going to frames, the background colour around the
// scaled movie, and the movie's sound starting on the virtual device at its frame.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QtTest>

#include "common/FixedText.h"
#include "frameweaver/project/FrameweaverSettings.h"
#include "frameweaver/swf/SwfMovie.h"
#include "frameweaver/ui/SwfPlayerWidget.h"
#include "platform/audio/VirtualWaveOut.h"
#include "platform/image/ImageCodec.h"
#include "platform/ui/RecordingUi.h"
#include "tests/platform/media/MediaTestTools.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace std::chrono_literals;
using testing_support::WaitFor;

constexpr int32_t STAGE_W = 160, STAGE_H = 120;
constexpr int32_t SCENE_MS = 500;  // 6 frames a scene
constexpr int32_t SOUND_SCENE = 2;
constexpr int32_t SOUND_FRAME = 2 * SCENE_MS / 83;

// The byte at which the first loud sample of a 16-bit stereo recording stands, from a byte
// on; the recording's size when there is none (the MP3 coder's delay is about 1600 samples,
// 36 ms, before the tone).
size_t FirstLoudByte(const std::vector<uint8_t>& played, size_t from) {
  for (size_t i = from; i + 1 < played.size(); i += 2) {
    int16_t sample = static_cast<int16_t>(played[i] | played[i + 1] << 8);
    if (std::abs(sample) > 3000) return i;
  }
  return played.size();
}
constexpr size_t ONE_FRAME_OF_BYTES = 44100 * 4 * 83 / 1000;

class SwfPlayerWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::EnsureQtApplication(); }

  // Four scenes of one colour each; the third has a 440 Hz MP3 sound made by ffmpeg.
  std::string BuildShow() {
    auto project = std::make_unique<ProjectData>();
    project->stage_width = STAGE_W;
    project->stage_height = STAGE_H;
    project->bg_color = 0x000000;
    const uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
    for (int i = 0; i < 4; ++i) {
      std::string name = "scene" + std::to_string(i) + ".jpg";
      folder_.Write(name, platform::EncodeJpeg(std::vector<uint32_t>(STAGE_W * STAGE_H, colours[i]), STAGE_W, STAGE_H, 90).value());
      SceneData& scene = project->Scene(project->scene_count++);
      SetSceneDefaults(scene);
      SetFixedText(scene.image_file, folder_.File(name));
      SetFixedText(scene.text, "");
      scene.effect = 0;
      scene.duration_ms = SCENE_MS;
      scene.fit_mode = 2;
    }
    std::string native = testing_support::NativeOf(folder_.Path());
    EXPECT_TRUE(testing_support::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1",
                                            "-c:a", "libmp3lame", "-b:a", "128k", native + "/tone.mp3"}));
    SetFixedText(project->Scene(SOUND_SCENE).sound_file, folder_.File("tone.mp3"));
    FrameweaverSettings settings = DefaultFrameweaverSettings();
    std::string movie = folder_.File("show.swf");
    EXPECT_TRUE(BuildSwfMovie(*project, movie, false, folder_.Path(), settings));
    return movie;
  }

  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  testing_support::TempFolder folder_;
  platform::SteppableAudioClock clock_;
  platform::VirtualWaveOutDriver audio_{clock_};
};

TEST_F(SwfPlayerWidgetTest, AutomationCalls) {
  SwfPlayerWidget widget(nullptr, audio_);
  widget.resize(320, 120);
  widget.show();
  widget.Movie(folder_.File("missing.swf"));
  EXPECT_EQ(widget.TotalFrames(), 0);
  EXPECT_FALSE(widget.IsPlaying());

  widget.Movie(BuildShow());
  ASSERT_EQ(widget.TotalFrames(), 4 * 6);
  EXPECT_TRUE(widget.IsPlaying());  // a movie plays once loaded
  QElapsedTimer elapsed;
  elapsed.start();
  ASSERT_TRUE(WaitFor([&] { return widget.FrameNum() >= 4; }));
  // 12 frames per second: frame 4 is due after 333 ms.
  EXPECT_GE(elapsed.elapsed(), 4 * 1000 / 12 - 20);

  widget.StopPlay();
  int32_t stopped = widget.FrameNum();
  QTest::qWait(200);
  EXPECT_EQ(widget.FrameNum(), stopped);

  widget.Play();
  ASSERT_TRUE(WaitFor([&] { return widget.FrameNum() > stopped; }));
  widget.GotoFrame(20);
  EXPECT_FALSE(widget.IsPlaying());
  EXPECT_EQ(widget.FrameNum(), 20);
  widget.GotoFrame(1000);
  EXPECT_EQ(widget.FrameNum(), 23);
  widget.Play();  // from the last frame the control goes round to the first
  ASSERT_TRUE(WaitFor([&] { return widget.FrameNum() < 23; }));
  widget.GotoFrame(7);  // the second scene: green

  // The movie fills the middle 160 pixels scaled to the height; the sides are the colour.
  widget.BackgroundColor(0xFF00FF);
  QImage shot = widget.grab().toImage();
  EXPECT_EQ(shot.pixelColor(10, 60), QColor(255, 0, 255));
  EXPECT_EQ(shot.pixelColor(310, 60), QColor(255, 0, 255));
  QColor middle = shot.pixelColor(160, 60);
  EXPECT_LT(middle.red(), 10);
  EXPECT_GT(middle.green(), 245);
  widget.resize(480, 360);  // scaled up three times
  shot = widget.grab().toImage();
  EXPECT_GT(shot.pixelColor(10, 60).green(), 245);
}

// The window previews a project without scenes at its first start: a movie with no frame.
TEST_F(SwfPlayerWidgetTest, MovieWithoutFramesLoadsAndStaysStill) {
  ProjectData project;
  project.stage_width = STAGE_W;
  project.stage_height = STAGE_H;
  std::string movie = folder_.File("empty.swf");
  FrameweaverSettings settings = DefaultFrameweaverSettings();
  ASSERT_TRUE(BuildSwfMovie(project, movie, false, folder_.Path(), settings));
  SwfPlayerWidget widget(nullptr, audio_);
  widget.resize(320, 240);
  widget.Movie(movie);
  EXPECT_EQ(widget.TotalFrames(), 0);
  EXPECT_FALSE(widget.IsPlaying());
  widget.GotoFrame(3);
  EXPECT_EQ(widget.FrameNum(), 0);
  EXPECT_FALSE(widget.grab().isNull());
}

// The sound of the third scene starts when the widget reaches its first frame and is heard
// within the first frame's time on the device's clock; StopPlay silences it.
TEST_F(SwfPlayerWidgetTest, SoundStartsWithinOneFrameOfItsStartFrame) {
  SwfPlayerWidget widget(nullptr, audio_);
  widget.Movie(BuildShow());
  ASSERT_TRUE(WaitFor([&] { return widget.FrameNum() >= SOUND_FRAME - 1; }));
  EXPECT_TRUE(audio_.Playbacks().empty()) << "nothing is opened before the sound's frame";
  ASSERT_TRUE(WaitFor([&] { return !audio_.Playbacks().empty(); }));
  EXPECT_EQ(widget.FrameNum(), SOUND_FRAME);
  widget.StopPlay();  // the frames stop; the sound was started and is now reset

  // Once more, this time listening: go to the frame before and play.
  widget.GotoFrame(SOUND_FRAME - 1);
  widget.Play();
  ASSERT_TRUE(WaitFor([&] { return widget.FrameNum() == SOUND_FRAME; }));
  QCoreApplication::processEvents();
  size_t before = audio_.Playbacks().back().played.size();
  clock_.Advance(83ms);
  QCoreApplication::processEvents();
  auto playback = audio_.Playbacks().back();
  ASSERT_EQ(playback.format.sample_rate, 44100u);
  ASSERT_GT(playback.played.size(), before);
  size_t loud = FirstLoudByte(playback.played, before);
  ASSERT_LT(loud, playback.played.size()) << "the tone is heard";
  EXPECT_LT(loud - before, ONE_FRAME_OF_BYTES) << "within one frame";

  widget.StopPlay();
  QCoreApplication::processEvents();
  size_t atStop = audio_.Playbacks().back().played.size();
  clock_.Advance(200ms);
  QCoreApplication::processEvents();
  EXPECT_EQ(audio_.Playbacks().back().played.size(), atStop);
}

// Playing from the frame gone to starts that frame's sound, as a fresh start starts frame 0's:
// a scene picked in the list plays with the sound of its first frame.
TEST_F(SwfPlayerWidgetTest, PlayingFromAFrameGoneToStartsItsSound) {
  SwfPlayerWidget widget(nullptr, audio_);
  widget.Movie(BuildShow());
  widget.GotoFrame(SOUND_FRAME);
  EXPECT_TRUE(audio_.Playbacks().empty()) << "going there alone is silent";
  widget.Play();
  QCoreApplication::processEvents();
  ASSERT_FALSE(audio_.Playbacks().empty());
  size_t before = audio_.Playbacks().back().played.size();
  clock_.Advance(83ms);
  QCoreApplication::processEvents();
  auto played = audio_.Playbacks().back().played;
  size_t loud = FirstLoudByte(played, before);
  ASSERT_LT(loud, played.size()) << "the tone is heard";
  EXPECT_LT(loud - before, ONE_FRAME_OF_BYTES) << "within one frame";
}

}  // namespace
