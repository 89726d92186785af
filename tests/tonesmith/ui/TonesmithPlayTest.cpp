// The window's plays on the virtual device and a steppable clock: the timeline of a result
// play, the samples that reach the device, the refusals, the range play and no device.

#include <cstring>

#include "tests/common/WaveFixtures.h"
#include "tests/tonesmith/ui/TonesmithWindowFixture.h"

namespace {

using namespace std::chrono_literals;
using platform::AudioClock;
using wave_fixtures::Samples16;

constexpr const char* PLAYING = "再生中です。";

class TonesmithPlayTest : public TonesmithWindowFixture {
 protected:
  void SetUp() override {
    TonesmithWindowFixture::SetUp();
    OpenWindow();
    LoadThroughOpenDialog(WriteSound("tone.wav", wave_fixtures::Tones({440}, 44100, 44100)));
    ASSERT_NE(window_->Result(), nullptr);
  }
  // Moves the clock in poll-sized steps, letting the window handle what arrived, until the
  // window stops playing; the time it stopped.
  AudioClock::Time PlayUntilIdle(AudioClock::Time limit = 3s) {
    while (window_->IsPlaying() && clock_.Now() < limit) {
      clock_.Advance(10ms);
      QCoreApplication::processEvents();
    }
    return clock_.Now();
  }
};

TEST_F(TonesmithPlayTest, AResultPlaysAfterItsSilentLeadWholeAndInOrderThenTheButtonComesBack) {
  ClickButton(CTonesmithDlg::PLAY_RESULT_BUTTON);
  ASSERT_TRUE(window_->IsPlaying());
  const AudioClock::Time ended = PlayUntilIdle();
  EXPECT_FALSE(window_->IsPlaying());
  EXPECT_FALSE(driver_.AnyOpen());

  auto playbacks = driver_.Playbacks();
  ASSERT_EQ(playbacks.size(), 1u);
  const auto& played = playbacks[0].played;
  const std::vector<int16_t> result = Samples16(*window_->Result());
  ASSERT_EQ(result.size(), 44100u);
  // 8192 frames (0.19 s) of silence, then the sound sample for sample.
  const size_t lead = 8192 * 2;
  ASSERT_GE(played.size(), lead + result.size() * 2);
  EXPECT_TRUE(std::all_of(played.begin(), played.begin() + lead, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(std::memcmp(played.data() + lead, wave_fixtures::Le16Bytes(result).data(), result.size() * 2), 0);
  // Feeding ends 4851 frames before the tail's end; the device closes 100 ms later, about
  // 0.36 s after the sound's last sample (1.186 s), and the window hears of it at once.
  ASSERT_TRUE(playbacks[0].closedAt.has_value());
  const AudioClock::Time closed = *playbacks[0].closedAt - playbacks[0].openedAt;
  EXPECT_GE(closed, 1500ms);
  EXPECT_LE(closed, 1560ms);
  EXPECT_LE(ended - *playbacks[0].closedAt, 10ms);
  EXPECT_TRUE(ui_.MessageTexts().empty());
}

TEST_F(TonesmithPlayTest, TheOtherPlayIsRefusedAndTheSameButtonStopsAtOnce) {
  ClickButton(CTonesmithDlg::PLAY_RESULT_BUTTON);
  clock_.Advance(100ms);
  QCoreApplication::processEvents();
  ClickButton(CTonesmithDlg::PLAY_SOURCE_BUTTON);
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{PLAYING});
  EXPECT_TRUE(window_->IsPlaying());
  EXPECT_EQ(driver_.Playbacks().size(), 1u);

  ClickButton(CTonesmithDlg::PLAY_RESULT_BUTTON);
  EXPECT_FALSE(window_->IsPlaying());
  EXPECT_FALSE(driver_.AnyOpen());

  // The source plays next, and its own end comes back to it.
  ClickButton(CTonesmithDlg::PLAY_SOURCE_BUTTON);
  EXPECT_TRUE(window_->IsPlaying());
  PlayUntilIdle();
  EXPECT_FALSE(window_->IsPlaying());
  EXPECT_EQ(driver_.Playbacks().size(), 2u);
}

TEST_F(TonesmithPlayTest, TheRangePlaysFromItsDialogWhichWillNotCloseByUpdateWhilePlaying) {
  bool answered = false;
  WhenDialogOpens([this, &answered](QWidget& dialog) {
    ClickAt(dialog, Middle(10, 130, 113, 160));  // play
    QCoreApplication::processEvents();
    EXPECT_TRUE(window_->IsPlaying());
    ClickAt(dialog, Middle(170, 130, 273, 160));  // update, refused
    EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{PLAYING});
    EXPECT_TRUE(dialog.isVisible());
    ClickAt(dialog, Middle(10, 130, 113, 160));  // stop
    QCoreApplication::processEvents();
    EXPECT_FALSE(window_->IsPlaying());
    ClickAt(dialog, Middle(170, 130, 273, 160));
    answered = true;
  });
  ClickButton(CTonesmithDlg::RANGE_BUTTON);
  EXPECT_TRUE(answered);
  EXPECT_EQ(driver_.Playbacks().size(), 1u);
  EXPECT_FALSE(driver_.AnyOpen());
}

// A system without any output device.
class NoDeviceDriver final : public platform::WaveOutDriver {
 public:
  platform::WaveOutResult QueryFormat(int, const platform::WaveOutFormat&) override {
    return platform::WaveOutResult::NoDevice;
  }
  platform::WaveOutResult Open(int, const platform::WaveOutFormat&, platform::WaveOutDoneCallback,
                               std::unique_ptr<platform::WaveOut>&) override {
    return platform::WaveOutResult::NoDevice;
  }
};

TEST_F(TonesmithPlayTest, WithoutADeviceTheFormatQueryMessageShowsAndNothingPlays) {
  NoDeviceDriver none;
  platform::ScopedWaveOutDriver scope(none);
  ClickButton(CTonesmithDlg::PLAY_SOURCE_BUTTON);
  EXPECT_EQ(ui_.MessageTexts(),
            std::vector<std::string>{"オーディオデバイスがないか、サポートされていないフォーマットです。"});
  EXPECT_FALSE(window_->IsPlaying());
}

}  // namespace
