// The virtual device on a steppable clock: the position follows the clock through the
// queued buffers and waits where they run out, done notices come when a buffer's time has
// passed, every played frame is recorded once, and the buffer rules of the old interface
// hold (prepare before write, no unprepare or close while queued, reset returns everything).

#include <gtest/gtest.h>

#include <mutex>
#include <numeric>
#include <vector>

#include "platform/audio/VirtualWaveOut.h"

namespace {

using platform::WaveOutBuffer;
using platform::WaveOutFormat;
using platform::WaveOutResult;
using namespace std::chrono_literals;

// Derives the two dependent fields so that a format agrees with itself: Pcm(2, 48000, 16) gets a
// block_align of 2 * 16 / 8 = 4 and a byte_rate of 192000. A case that needs a contradictory
// format changes a field afterwards.
WaveOutFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
  WaveOutFormat format;
  format.channels = channels;
  format.sample_rate = rate;
  format.bits_per_sample = bits;
  format.block_align = static_cast<uint16_t>(channels * bits / 8);
  format.byte_rate = rate * format.block_align;
  return format;
}

// Notices as a window would receive them: in order, from whichever thread sent them.
class NoticeLog {
 public:
  // The callback keeps a pointer to this log, so the log must outlive the device that calls it.
  // The lock is needed because a notice may arrive on another thread while the test takes the
  // list.
  platform::WaveOutDoneCallback Callback() {
    return [this](WaveOutBuffer* buffer) {
      std::lock_guard lock(mutex_);
      buffers_.push_back(buffer);
    };
  }
  // Empties the log as it returns it, so each call yields just the notices sent since the call
  // before, and an empty result means none came in between.
  std::vector<WaveOutBuffer*> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(buffers_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<WaveOutBuffer*> buffers_;
};

// A buffer of frames of 16-bit mono samples counting up from first.
struct CountingBuffer {
  // The bytes, not the 16-bit samples, count up, and they wrap past 255: 80 frames from 100 give
  // 160 bytes, 100 to 255 and then 0 to 3. Different starting values let the recording show which
  // buffer was played. The header points into the vector, so bytes must not be resized while the
  // header is in use.
  CountingBuffer(size_t frames, uint8_t first) : bytes(frames * 2) {
    std::iota(bytes.begin(), bytes.end(), first);
    header.data = bytes.data();
    header.length = static_cast<uint32_t>(bytes.size());
  }
  std::vector<uint8_t> bytes;
  WaveOutBuffer header;
};

// Holds one driver on a clock that moves only when the test advances it, so positions and notices
// can be compared with exact numbers.
class VirtualWaveOutTest : public testing::Test {
 protected:
  void Open(const WaveOutFormat& format) {
    ASSERT_EQ(driver_.Open(platform::WAVE_MAPPER, format, notices_.Callback(), device_),
              WaveOutResult::Ok);
  }
  uint64_t Position() {
    uint64_t samples = 0;
    EXPECT_EQ(device_->GetPosition(samples), WaveOutResult::Ok);
    return samples;
  }
  // Prepare has to come first, since Write refuses an unprepared buffer. The buffer must then stay
  // alive until the device has given it back.
  void Queue(CountingBuffer& buffer) {
    ASSERT_EQ(device_->Prepare(buffer.header), WaveOutResult::Ok);
    ASSERT_EQ(device_->Write(buffer.header), WaveOutResult::Ok);
  }

  // The order of these members matters: they are destroyed from the last to the first, so the
  // device goes while the log, driver and clock it may still use exist.
  platform::SteppableAudioClock clock_;
  platform::VirtualWaveOutDriver driver_{clock_};
  NoticeLog notices_;
  std::unique_ptr<platform::WaveOut> device_;
};

TEST_F(VirtualWaveOutTest, PositionAndNoticesFollowTheClockAndWaitForData) {
  Open(Pcm(1, 8000, 16));
  CountingBuffer a(80, 0), b(80, 100);  // 10 ms each at 8000 Hz
  Queue(a);
  Queue(b);

  // 9 ms at 8000 Hz is 72 frames, 8 short of the buffer's end, so no notice is due yet. The next
  // millisecond completes frame 80.
  clock_.Advance(9ms);
  EXPECT_EQ(Position(), 72u);
  EXPECT_TRUE(notices_.Take().empty());
  clock_.Advance(1ms);
  EXPECT_EQ(notices_.Take(), std::vector<WaveOutBuffer*>{&a.header});
  // Finishing a buffer swaps INQUEUE for DONE but leaves PREPARED set, which is why the same
  // buffer can be written again below without another Prepare.
  EXPECT_EQ(a.header.flags.load(), platform::WHDR_DONE | platform::WHDR_PREPARED);
  EXPECT_EQ(b.header.flags.load(), platform::WHDR_INQUEUE | platform::WHDR_PREPARED);

  clock_.Advance(30ms);  // runs dry at 20 ms and waits
  EXPECT_EQ(notices_.Take(), std::vector<WaveOutBuffer*>{&b.header});
  // The clock stands at 40 ms, but the position counts played frames only: 80 + 80 = 160.
  EXPECT_EQ(Position(), 160u);

  // The buffer starts at 40 ms, not at 20 ms where the data ran out. After 5 ms it has added 40
  // frames, giving 200.
  ASSERT_EQ(device_->Write(a.header), WaveOutResult::Ok);  // plays on from now
  clock_.Advance(5ms);
  EXPECT_EQ(Position(), 200u);
  ASSERT_EQ(device_->Pause(), WaveOutResult::Ok);
  // Time spent paused is not made up later: the remaining 40 frames still need the full 5 ms after
  // Restart, and the notice comes only then.
  clock_.Advance(50ms);
  EXPECT_EQ(Position(), 200u);
  ASSERT_EQ(device_->Restart(), WaveOutResult::Ok);
  clock_.Advance(5ms);
  EXPECT_EQ(notices_.Take(), std::vector<WaveOutBuffer*>{&a.header});
  EXPECT_EQ(Position(), 240u);

  ASSERT_EQ(device_->Close(), WaveOutResult::Ok);
  // The recording holds the three buffers end to end, 480 bytes, with no silence for the dry spell
  // or the pause. The closing time does include them: 9 + 1 + 30 + 5 + 50 + 5 = 100 ms.
  std::vector<uint8_t> expected = a.bytes;
  expected.insert(expected.end(), b.bytes.begin(), b.bytes.end());
  expected.insert(expected.end(), a.bytes.begin(), a.bytes.end());
  auto playbacks = driver_.Playbacks();
  ASSERT_EQ(playbacks.size(), 1u);
  EXPECT_EQ(playbacks[0].played, expected);
  EXPECT_EQ(playbacks[0].closedAt, platform::AudioClock::Time(100ms));
}

TEST_F(VirtualWaveOutTest, BufferRulesAndResetReturningEverything) {
  Open(Pcm(2, 48000, 8));
  CountingBuffer a(480, 0), b(480, 7);  // 480 frames of 2 bytes: 240 stereo 8-bit frames
  EXPECT_EQ(device_->Write(a.header), WaveOutResult::Unprepared);
  CountingBuffer odd(1, 0);
  // A stereo 8-bit frame takes 2 bytes, so 3 bytes would end in the middle of one; Prepare already
  // refuses this, before any Write.
  odd.header.length = 3;  // not whole frames
  EXPECT_EQ(device_->Prepare(odd.header), WaveOutResult::InvalidBuffer);

  Queue(a);
  Queue(b);
  EXPECT_EQ(device_->Write(a.header), WaveOutResult::InvalidBuffer);  // already queued
  EXPECT_EQ(device_->Unprepare(a.header), WaveOutResult::StillPlaying);
  EXPECT_EQ(device_->Close(), WaveOutResult::StillPlaying);

  // 2 ms at 48000 Hz is 96 frames, so the reset below interrupts the first buffer and finds the
  // second not yet begun.
  clock_.Advance(2ms);
  EXPECT_EQ(Position(), 96u);
  ASSERT_EQ(device_->Reset(), WaveOutResult::Ok);  // notices sent before Reset returns
  // Both buffers come back in the order they were queued, marked DONE although neither was played
  // to its end. Being out of the queue, they can now be unprepared.
  EXPECT_EQ(notices_.Take(), (std::vector<WaveOutBuffer*>{&a.header, &b.header}));
  EXPECT_EQ(b.header.flags.load(), platform::WHDR_DONE | platform::WHDR_PREPARED);
  EXPECT_EQ(Position(), 0u);
  EXPECT_EQ(device_->Unprepare(a.header), WaveOutResult::Ok);
  EXPECT_EQ(a.header.flags.load(), platform::WHDR_DONE);

  // The second buffer is still prepared here; what holds up Close is a queued buffer, not a
  // prepared one.
  ASSERT_EQ(device_->Close(), WaveOutResult::Ok);
  EXPECT_FALSE(driver_.AnyOpen());
  uint64_t samples = 0;
  // The device object outlives its closing and answers later calls with NotOpen.
  EXPECT_EQ(device_->GetPosition(samples), WaveOutResult::NotOpen);
  EXPECT_EQ(device_->Write(b.header), WaveOutResult::NotOpen);
  clock_.Advance(10ms);
  EXPECT_TRUE(notices_.Take().empty());
  // Just the 96 frames played before the reset were recorded, 2 bytes each; the rest of the first
  // buffer and all of the second are absent.
  EXPECT_EQ(driver_.Playbacks()[0].played.size(), 96u * 2);
}

// The cases sit on the borders: rates of 8000 and 48000 pass while 7999 and 48001 fail, and three
// channels or 24 bits are refused.
TEST(VirtualWaveOut, FormatQueryAcceptsWhatThePlayersPlayOnly) {
  platform::SteppableAudioClock clock;
  platform::VirtualWaveOutDriver driver(clock);
  struct Case {
    WaveOutFormat format;
    WaveOutResult expected;
  };
  WaveOutFormat badAlign = Pcm(2, 44100, 16);
  // Two channels of 16 bits need 4 bytes a frame; every other field stays valid, so the refusal
  // can come only from this mismatch.
  badAlign.block_align = 2;
  WaveOutFormat notPcm = Pcm(1, 44100, 16);
  notPcm.format_tag = 3;
  const Case cases[] = {
      {Pcm(1, 8000, 8), WaveOutResult::Ok},        {Pcm(2, 48000, 16), WaveOutResult::Ok},
      {Pcm(1, 22050, 16), WaveOutResult::Ok},      {Pcm(1, 7999, 16), WaveOutResult::BadFormat},
      {Pcm(1, 48001, 16), WaveOutResult::BadFormat}, {Pcm(1, 44100, 24), WaveOutResult::BadFormat},
      {Pcm(3, 44100, 16), WaveOutResult::BadFormat}, {badAlign, WaveOutResult::BadFormat},
      {notPcm, WaveOutResult::BadFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format.channels << " ch " << c.format.sample_rate
                                    << " Hz " << c.format.bits_per_sample << " bits");
    EXPECT_EQ(driver.QueryFormat(platform::WAVE_MAPPER, c.format), c.expected);
  }
  // The format is a playable one, so the unknown device number alone causes the refusal.
  EXPECT_EQ(driver.QueryFormat(1, Pcm(1, 44100, 16)), WaveOutResult::NoDevice);
  std::unique_ptr<platform::WaveOut> device;
  EXPECT_EQ(driver.Open(platform::WAVE_MAPPER, Pcm(1, 44100, 24), nullptr, device),
            WaveOutResult::BadFormat);
  // A failed Open must leave the caller's pointer empty, so nobody goes on to use a half-opened
  // device.
  EXPECT_EQ(device, nullptr);
}

}  // namespace
