/*
 * Start queues a ring of silence, lets the device run and launches a feeder thread, whose steps
 * copy frames ahead of the device's position until none remain and then stop the device. Meanwhile
 * BufferDone queues returned buffers again. Clearing playing_ ends both activities, and
 * deviceMutex_ keeps a re-queue from overlapping the close.
 */
#include "tonesmith/SoundPlayer.h"

#include <system_error>

namespace {

// Keeps two threads from closing a device twice: one Stop at a time in the process.
std::atomic<bool> stopping{false};

uint32_t LeadFrames(const SoundPlayerParams& params) {
  return static_cast<uint32_t>((params.endWaitMs + params.pollIntervalMs) * 0.001 *
                               params.format.sample_rate);
}

}  // namespace

CSoundPlayer::CSoundPlayer(SoundPlayerParams params)
    : params_(std::move(params)),
      clock_(*params_.clock),
      device_(params_.deviceId, params_.format, params_.bufferBytes, params_.bufferCount),
      lead_(LeadFrames(params_)),
      writePosition_(device_.FramesPerBuffer(), params_.bufferCount) {}

CSoundPlayer::~CSoundPlayer() {
  // Cleared here as well because Stop returns early while another Stop runs; the feeder must still
  // end for the join.
  playing_ = false;
  clock_.Interrupt();
  Stop();
  if (feeder_.joinable()) feeder_.join();
}

bool CSoundPlayer::Start() {
  // A finished but unjoined feeder also blocks a start: assigning over a joinable std::thread
  // terminates the program.
  if (playing_ || feeder_.joinable()) return false;
  if (!device_.QueryFormat() || !device_.Open(params_.window)) return false;
  if (!device_.PrimeRing()) {
    device_.Reset();
    device_.Close();
    return false;
  }
  device_.Restart();
  playing_ = true;
  fedFrames_ = 0;
  writePosition_.SetFrame(0);
  clock_.Enter();
  try {
    feeder_ = std::thread([this] { Feed(); });
  } catch (const std::system_error&) {
    clock_.Leave();
    Stop();
    return false;
  }
  return true;
}

void CSoundPlayer::Stop() {
  if (stopping.exchange(true)) return;
  playing_ = false;
  clock_.Interrupt();
  {
    std::lock_guard lock(deviceMutex_);
    device_.Reset();
    device_.Close();
  }
  stopping = false;
}

void CSoundPlayer::BufferDone(platform::WaveOutBuffer* header) {
  if (!playing_ || !device_.Ring().Contains(header)) return;
  std::lock_guard lock(deviceMutex_);
  // Stop clears playing_ before taking the lock, so a notice that waited for the lock sees the
  // closing here.
  if (!playing_) return;
  uint32_t flags = header->flags;
  if (!(flags & platform::WHDR_DONE) || !(flags & platform::WHDR_PREPARED)) return;
  device_.Requeue(*header);
}

void CSoundPlayer::Feed() {
  const platform::AudioClock::Time poll = std::chrono::milliseconds(params_.pollIntervalMs);
  while (playing_) {
    FeedStep();
    if (!playing_) break;
    clock_.SleepFor(poll, playing_);
  }
  clock_.Leave();
}

void CSoundPlayer::FeedStep() {
  uint64_t position = 0;
  if (!device_.Position(position)) return;
  RingPosition target(device_.FramesPerBuffer(), params_.bufferCount, position + lead_);
  uint32_t frames = writePosition_.DistanceTo(target);
  // Caps the final copy at the play buffer's end.
  if (frames > params_.totalFrames - fedFrames_) frames = params_.totalFrames - fedFrames_;
  if (frames > 0) {
    device_.CopyToRing(writePosition_,
                       params_.samples + size_t{fedFrames_} * params_.format.block_align, frames);
  }
  writePosition_ = target;
  fedFrames_ += frames;
  if (fedFrames_ >= params_.totalFrames) {
    // The last frames were written ahead of the device's position, so this gives them time to play
    // before the reset.
    clock_.SleepFor(std::chrono::milliseconds(params_.endWaitMs), playing_);
    Stop();
  }
  if (params_.progress) params_.progress(fedFrames_, params_.totalFrames);
}
