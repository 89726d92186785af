// The player on the virtual device and a steppable clock, so that every timeline is exact:
// a one-second result plays its silent lead, the sound and part of the tail, feeding ends a
// lead short of the tail's end and the device closes one end wait later; what reaches the
// device is the play buffer, in order, nothing dropped or doubled. Stopping, a Stop inside
// a Stop, notices of an earlier player, and the failures that keep a play from starting.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "platform/audio/VirtualWaveOut.h"
#include "platform/ui/RecordingUi.h"
#include "tests/common/WaveFixtures.h"
#include "tonesmith/PlayBuffer.h"
#include "tonesmith/SoundPlayer.h"

namespace {

using namespace std::chrono_literals;
using platform::AudioClock;
using platform::WaveOutBuffer;

constexpr uint32_t LEAD_FRAMES = 8192;   // 16384 bytes of 16-bit mono
constexpr uint32_t TAIL_FRAMES = 16384;  // 32768 bytes
constexpr uint32_t FEED_LEAD = 4851;     // (100 + 10) ms at 44100 Hz

// One second (or frames) of 16-bit mono at 44100 Hz with no zero sample, so that the
// silences around it show in what the device played.
CWaveSound Sound(size_t frames = 44100) {
  std::vector<int16_t> samples(frames);
  for (size_t i = 0; i < frames; ++i) samples[i] = static_cast<int16_t>(i % 20000 + 1);
  return wave_fixtures::MonoSound(samples);
}

// A player's parameters for play with the defaults of the main window; no window, no
// progress, the system clock.
SoundPlayerParams ParamsFor(const PlayBuffer& play) {
  SoundPlayerParams params;
  params.format = play.format;
  params.samples = play.samples.data();
  params.totalFrames = play.totalFrames;
  return params;
}

struct Progress {
  AudioClock::Time at;
  uint32_t fed;
  uint32_t total;
};

// The main window as the player sees it: done notices arrive in its queue from any thread
// and are handed to the current player when it pumps them, as its message loop would.
class PlayerTest : public testing::Test {
 protected:
  std::unique_ptr<CSoundPlayer> NewPlayer(const PlayBuffer& play) {
    SoundPlayerParams params = ParamsFor(play);
    params.window = [this](WaveOutBuffer* header) { Posted(header); };
    params.progress = [this](uint32_t fed, uint32_t total) {
      std::lock_guard lock(mutex_);
      progress_.push_back({clock_.Now(), fed, total});
    };
    params.clock = &clock_;
    return std::make_unique<CSoundPlayer>(std::move(params));
  }

  void Posted(WaveOutBuffer* header) {
    std::function<void()> hook;
    {
      std::lock_guard lock(mutex_);
      posted_.push_back(header);
      hook = std::exchange(onNotice_, nullptr);
    }
    if (hook) hook();
  }

  void Pump() {
    std::vector<WaveOutBuffer*> notices;
    {
      std::lock_guard lock(mutex_);
      notices.swap(posted_);
    }
    for (WaveOutBuffer* header : notices) {
      if (player_) player_->BufferDone(header);
    }
  }

  // Runs the clock in poll-sized steps, pumping the notices after each, until the player
  // has stopped or limit has passed.
  void PlayUntilStopped(AudioClock::Time limit = 5s) {
    while (player_->IsPlaying() && clock_.Now() < limit) {
      clock_.Advance(10ms);
      Pump();
    }
  }

  std::vector<Progress> ProgressSoFar() {
    std::lock_guard lock(mutex_);
    return progress_;
  }

  // The frames the device was given, as samples of the play buffer they must equal.
  static void ExpectPlayedIsPrefixOf(const std::vector<uint8_t>& played, const PlayBuffer& play) {
    ASSERT_LE(played.size(), play.samples.size());
    EXPECT_TRUE(std::equal(played.begin(), played.end(), play.samples.begin()))
        << "the device got something other than the play buffer, in order";
  }

  platform::RecordingUi ui_;
  platform::ScopedUi uiScope_{ui_};
  platform::SteppableAudioClock clock_;
  platform::VirtualWaveOutDriver driver_{clock_};
  platform::ScopedWaveOutDriver driverScope_{driver_};

  std::mutex mutex_;
  std::vector<WaveOutBuffer*> posted_;
  std::vector<Progress> progress_;
  std::function<void()> onNotice_;  // runs once, inside the next notice
  std::unique_ptr<CSoundPlayer> player_;
};

TEST_F(PlayerTest, OneSecondResultFollowsTheTimeline) {
  auto play = MakePlayBuffer(Sound());
  ASSERT_TRUE(play.has_value());
  const uint32_t total = LEAD_FRAMES + 44100 + TAIL_FRAMES;
  ASSERT_EQ(play->totalFrames, total);
  player_ = NewPlayer(*play);
  EXPECT_EQ(player_->Lead(), FEED_LEAD);
  ASSERT_TRUE(player_->Start());
  PlayUntilStopped();
  EXPECT_FALSE(player_->IsPlaying());

  // Every step keeps the ring fed a lead ahead of the position (441 frames per 10 ms).
  auto progress = ProgressSoFar();
  ASSERT_GE(progress.size(), 2u);
  for (size_t i = 0; i + 1 < progress.size(); ++i) {
    const Progress& p = progress[i];
    ASSERT_EQ(p.at, AudioClock::Time(10ms) * static_cast<int>(i));
    ASSERT_EQ(p.fed, 441 * i + FEED_LEAD) << "at " << p.at.count() << " us";
    ASSERT_EQ(p.total, total);
  }
  // Feeding ends at the first step whose position is within a lead of the tail's end:
  // 1.45 s, position 63945 = total - 4851 + 120; the end is reported after the end wait.
  const Progress& last = progress.back();
  EXPECT_EQ(progress[progress.size() - 2].at, AudioClock::Time(1440ms));
  EXPECT_EQ(last.fed, total);
  EXPECT_EQ(last.at, AudioClock::Time(1550ms));
  const uint64_t feedEndPosition = 1450 * 441 / 10;
  EXPECT_GE(feedEndPosition, total - FEED_LEAD);
  EXPECT_LT(feedEndPosition, total - FEED_LEAD + 441);

  auto playbacks = driver_.Playbacks();
  ASSERT_EQ(playbacks.size(), 1u);
  const auto& device = playbacks[0];
  ASSERT_TRUE(device.closedAt.has_value());
  EXPECT_EQ(*device.closedAt, AudioClock::Time(1550ms));  // 100 ms after feeding ended
  EXPECT_EQ(device.resets, 1);

  // What reached the device: the play buffer up to the close, in order.
  ExpectPlayedIsPrefixOf(device.played, *play);
  EXPECT_EQ(device.played.size(), 2u * (1550 * 441 / 10));
  auto firstSound = std::find_if(device.played.begin(), device.played.end(),
                                 [](uint8_t b) { return b != 0; });
  const size_t silentFrames = static_cast<size_t>(firstSound - device.played.begin()) / 2;
  EXPECT_EQ(silentFrames, LEAD_FRAMES);  // 0.186 s of silence first
  const double lastSoundEnds = (LEAD_FRAMES + 44100) / 44100.0;
  EXPECT_NEAR(1.550 - lastSoundEnds, 0.36, 0.005);  // the button reads "play" again then
  EXPECT_TRUE(ui_.MessageTexts().empty());
}

TEST_F(PlayerTest, StopWhilePlayingClosesAtOnceAndTheFeederEnds) {
  auto play = MakePlayBuffer(Sound());
  ASSERT_TRUE(play.has_value());
  player_ = NewPlayer(*play);
  ASSERT_TRUE(player_->Start());
  EXPECT_FALSE(player_->Start());  // already playing: nothing happens
  for (int i = 0; i < 50; ++i) {
    clock_.Advance(10ms);
    Pump();
  }
  player_->Stop();
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_FALSE(driver_.AnyOpen());
  player_.reset();  // returns: the feeder woke and ended without the clock moving

  auto device = driver_.Playbacks().at(0);
  EXPECT_EQ(*device.closedAt, AudioClock::Time(500ms));
  EXPECT_EQ(device.played.size(), 2u * 22050);
  ExpectPlayedIsPrefixOf(device.played, *play);
  for (const Progress& p : ProgressSoFar()) EXPECT_LT(p.fed, p.total);
  EXPECT_TRUE(ui_.MessageTexts().empty());
}

TEST_F(PlayerTest, SecondStopDuringTheFirstReturnsWithoutTouchingTheDevice) {
  auto play = MakePlayBuffer(Sound());
  ASSERT_TRUE(play.has_value());
  player_ = NewPlayer(*play);
  ASSERT_TRUE(player_->Start());
  clock_.Advance(100ms);
  Pump();

  bool innerReturned = false;
  bool openDuringInner = false;
  {
    std::lock_guard lock(mutex_);
    // The first Stop's reset sends the notices; the second Stop comes inside it.
    onNotice_ = [&] {
      openDuringInner = driver_.AnyOpen();
      player_->Stop();
      innerReturned = true;
    };
  }
  player_->Stop();
  EXPECT_TRUE(innerReturned);
  EXPECT_TRUE(openDuringInner);
  auto device = driver_.Playbacks().at(0);
  EXPECT_EQ(device.resets, 1);
  EXPECT_TRUE(device.closedAt.has_value());
  EXPECT_TRUE(ui_.MessageTexts().empty());
}

TEST_F(PlayerTest, NoticesOfAnEarlierPlayerAreIgnoredByTheNext) {
  auto first = MakePlayBuffer(Sound(22050));
  ASSERT_TRUE(first.has_value());
  player_ = NewPlayer(*first);
  ASSERT_TRUE(player_->Start());
  clock_.Advance(300ms);
  player_->Stop();  // its reset posts a notice for every buffer of its ring
  player_.reset();

  auto second = MakePlayBuffer(Sound());
  ASSERT_TRUE(second.has_value());
  player_ = NewPlayer(*second);
  ASSERT_TRUE(player_->Start());
  Pump();  // the earlier player's notices reach the new one
  PlayUntilStopped();

  auto playbacks = driver_.Playbacks();
  ASSERT_EQ(playbacks.size(), 2u);
  ExpectPlayedIsPrefixOf(playbacks[1].played, *second);
  EXPECT_EQ(*playbacks[1].closedAt - playbacks[1].openedAt, AudioClock::Time(1550ms));
  EXPECT_EQ(playbacks[1].played.size(), 2u * (1550 * 441 / 10));
  EXPECT_TRUE(ui_.MessageTexts().empty());
}

TEST_F(PlayerTest, FormatTheDeviceCannotPlayShowsTheQueryMessageAndOpensNothing) {
  CWaveSound sound(WaveProgram::Tonesmith);
  sound.SetSamples(1, 96000, 16, std::vector<uint8_t>(960, 1));
  auto play = MakePlayBuffer(sound);
  ASSERT_TRUE(play.has_value());
  player_ = NewPlayer(*play);
  EXPECT_FALSE(player_->Start());
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_TRUE(driver_.Playbacks().empty());
  EXPECT_EQ(ui_.MessageTexts(),
            std::vector<std::string>{"オーディオデバイスがないか、サポートされていないフォーマットです。"});
}

TEST_F(PlayerTest, RingThatCannotBeAllocatedShowsItsMessageAndDoesNotPlay) {
  auto play = MakePlayBuffer(Sound(100));
  ASSERT_TRUE(play.has_value());
  SoundPlayerParams params = ParamsFor(*play);
  params.bufferBytes = 1u << 31;  // 8 TiB in all
  params.bufferCount = 4096;
  params.clock = &clock_;
  CSoundPlayer player(std::move(params));
  EXPECT_FALSE(player.Start());
  EXPECT_FALSE(driver_.AnyOpen());
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"バッファの確保に失敗しました。"});
}

TEST(PlayerWithoutSoundCard, AlsaFormatQueryFailsWithItsMessage) {
  if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has a sound card";
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  auto play = MakePlayBuffer(Sound(100));
  ASSERT_TRUE(play.has_value());
  SoundPlayerParams params = ParamsFor(*play);
  CSoundPlayer player(std::move(params));  // the installed driver: ALSA
  EXPECT_FALSE(player.Start());
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(ui.MessageTexts(),
            std::vector<std::string>{"オーディオデバイスがないか、サポートされていないフォーマットです。"});
}

}  // namespace
