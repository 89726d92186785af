// The effect chain's worker: the newest request wins, a superseded run is cancelled and its
// result dropped, and what arrives equals the chain run directly on the newest settings.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/RecordingUi.h"
#include "tests/common/WaveFixtures.h"
#include "tonesmith/EffectChain.h"
#include "tonesmith/EffectChainWorker.h"

namespace {

using namespace std::chrono_literals;
using wave_fixtures::MonoSound;
using wave_fixtures::Samples16;
using wave_fixtures::Tones;

EffectSettings WithPitch(int32_t cents) {
  EffectSettings settings = DefaultEffectSettings();
  settings.pitch = cents;
  return settings;
}

// A chain whose first run holds until the test opens the gate, recording the pitch of every
// run and whether the held run was cancelled by then.
class GatedChain {
 public:
  EffectChainFunction Function() {
    return [this](const CWaveSound& source, const EffectSettings& settings, const std::atomic<bool>& cancel) {
      bool first = false;
      {
        std::unique_lock lock(mutex_);
        first = pitches_.empty();
        pitches_.push_back(settings.pitch);
        changed_.notify_all();
        if (first) {
          changed_.wait(lock, [this] { return open_; });
          heldRunCancelled_ = cancel.load();
        }
      }
      return StandardEffectChain()(source, settings, cancel);
    };
  }
  void WaitForRuns(size_t count) {
    std::unique_lock lock(mutex_);
    ASSERT_TRUE(changed_.wait_for(lock, 10s, [&] { return pitches_.size() >= count; }));
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  std::vector<int32_t> Pitches() {
    std::lock_guard lock(mutex_);
    return pitches_;
  }
  bool HeldRunCancelled() {
    std::lock_guard lock(mutex_);
    return heldRunCancelled_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int32_t> pitches_;
  bool open_ = false;
  bool heldRunCancelled_ = false;
};

// Counts the worker's finished notices, which come from its own thread.
class Notices {
 public:
  std::function<void()> Callback() {
    return [this] {
      std::lock_guard lock(mutex_);
      ++count_;
      changed_.notify_all();
    };
  }
  bool WaitFor(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return count_ >= count; });
  }
  int Count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

class EffectChainWorkerTest : public ::testing::Test {
 protected:
  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  std::shared_ptr<const CWaveSound> tone_ =
      std::make_shared<const CWaveSound>(MonoSound(Tones({440}, 44100, 8820, 13107)));
  GatedChain chain_;
  Notices notices_;
};

TEST_F(EffectChainWorkerTest, ASlowRunIsSupersededAndOnlyTheNewestResultArrives) {
  EffectChainWorker worker(chain_.Function(), notices_.Callback());
  worker.Request(tone_, WithPitch(100));
  chain_.WaitForRuns(1);
  // Two more requests while the first run is held: the first is cancelled, the second of
  // them replaces the other before it ever runs.
  worker.Request(tone_, WithPitch(200));
  const uint64_t newest = worker.Request(tone_, WithPitch(-500));
  EXPECT_TRUE(worker.Pending());
  EXPECT_FALSE(worker.TakeFinished().has_value());
  chain_.Open();

  ASSERT_TRUE(notices_.WaitFor(1));
  std::optional<EffectChainResult> finished = worker.TakeFinished();
  ASSERT_TRUE(finished.has_value());
  EXPECT_TRUE(chain_.HeldRunCancelled());
  EXPECT_EQ(chain_.Pitches(), (std::vector<int32_t>{100, -500}));
  EXPECT_EQ(finished->serial, newest);
  ASSERT_TRUE(finished->sound.has_value());
  std::optional<CWaveSound> direct = ApplyEffects(*tone_, WithPitch(-500));
  ASSERT_TRUE(direct.has_value());
  EXPECT_EQ(Samples16(*finished->sound), Samples16(*direct));
  EXPECT_FALSE(worker.Pending());
  EXPECT_FALSE(worker.TakeFinished().has_value());  // handed over once
  EXPECT_EQ(notices_.Count(), 1);
}

TEST_F(EffectChainWorkerTest, ACancelledRequestHandsNothingOverAndTheNextOneWorks) {
  EffectChainWorker worker(chain_.Function(), notices_.Callback());
  worker.Request(tone_, WithPitch(300));
  chain_.WaitForRuns(1);
  worker.Cancel();
  EXPECT_FALSE(worker.Pending());
  chain_.Open();

  // An empty source has no result: that too is a finished request, with no sound.
  const auto empty = std::make_shared<const CWaveSound>(MonoSound({}));
  const uint64_t serial = worker.Request(empty, WithPitch(0));
  ASSERT_TRUE(notices_.WaitFor(1));
  std::optional<EffectChainResult> finished = worker.TakeFinished();
  ASSERT_TRUE(finished.has_value());
  EXPECT_EQ(finished->serial, serial);
  EXPECT_FALSE(finished->sound.has_value());
  EXPECT_EQ(notices_.Count(), 1);
}

TEST_F(EffectChainWorkerTest, GoingAwayDuringARunCancelsItWithoutANotice) {
  std::atomic<bool> started{false};
  std::atomic<bool> sawCancel{false};
  {
    EffectChainWorker worker(
        [&](const CWaveSound&, const EffectSettings&, const std::atomic<bool>& cancel) {
          started = true;
          while (!cancel) std::this_thread::sleep_for(1ms);
          sawCancel = true;
          return std::optional<CWaveSound>{};
        },
        notices_.Callback());
    worker.Request(tone_, WithPitch(0));
    while (!started) std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(sawCancel);
  EXPECT_EQ(notices_.Count(), 0);
}

TEST(EffectChainCancelTest, TheChainStopsEarlyOnceCancelled) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  const std::atomic<bool> cancel{true};
  EffectSettings repeated = DefaultEffectSettings();
  repeated.repeat_count = 6;
  EXPECT_FALSE(ApplyEffects(MonoSound(Tones({440}, 44100, 4410, 13107)), repeated, &cancel).has_value());
}

}  // namespace
