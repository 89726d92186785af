/*
 * Plays queued buffers through a writer thread of its own. Open sets up the stream and starts the
 * thread; Write then only queues a buffer and wakes the thread, which copies it to ALSA and sends
 * the done notices. Callers and thread share their state under one mutex and meet on one condition
 * variable. The lock is let go around the blocking ALSA write, so writing_ marks that time, and
 * Pause and Reset wait for it to end before they touch the stream.
 */
#include "platform/audio/AlsaWaveOut.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/QueuedWaveOut.h"

namespace platform {
namespace {

// In microseconds: four periods of 10 ms make up the buffer, at 44100 Hz 441 frames out of 1764.
// Both are requests, as Configure takes the nearest the device offers.
constexpr unsigned BUFFER_TIME_US = 40000;
constexpr unsigned PERIOD_TIME_US = 10000;

// ALSA writes its own diagnostics to stderr (for example on a machine without a sound
// card); the caller shows its own message instead.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

bool IsKnownDevice(int deviceId) { return deviceId == WAVE_MAPPER || deviceId == 0; }

snd_pcm_t* OpenDefault(int mode) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { snd_lib_error_set_handler(QuietAlsaErrors); });
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, mode) < 0) return nullptr;
  return pcm;
}

// Sets the hardware parameters for format; with setBuffer also the short buffer and period.
bool Configure(snd_pcm_t* pcm, const WaveOutFormat& format, bool setBuffer,
               snd_pcm_uframes_t* periodFrames) {
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  if (snd_pcm_hw_params_any(pcm, hw) < 0) return false;
  if (snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0) return false;
  snd_pcm_format_t sampleFormat =
      format.bits_per_sample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  if (snd_pcm_hw_params_set_format(pcm, hw, sampleFormat) < 0) return false;
  if (snd_pcm_hw_params_set_channels(pcm, hw, format.channels) < 0) return false;
  if (snd_pcm_hw_params_set_rate(pcm, hw, format.sample_rate, 0) < 0) return false;
  // A mere query stops here: nothing has been installed on the device, and periodFrames, null in
  // that case, is not touched.
  if (!setBuffer) return true;
  unsigned bufferTime = BUFFER_TIME_US;
  unsigned periodTime = PERIOD_TIME_US;
  int dir = 0;
  snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &bufferTime, &dir);
  snd_pcm_hw_params_set_period_time_near(pcm, hw, &periodTime, &dir);
  if (snd_pcm_hw_params(pcm, hw) < 0) return false;
  if (snd_pcm_hw_params_get_period_size(hw, periodFrames, &dir) < 0) return false;

  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  if (snd_pcm_sw_params_current(pcm, sw) < 0) return false;
  // Start as soon as one period is there rather than when ALSA's buffer is full.
  snd_pcm_sw_params_set_start_threshold(pcm, sw, *periodFrames);
  return snd_pcm_sw_params(pcm, sw) >= 0;
}

class AlsaWaveOut final : public QueuedWaveOut {
 public:
  AlsaWaveOut(snd_pcm_t* pcm, const WaveOutFormat& format, snd_pcm_uframes_t periodFrames,
              WaveOutDoneCallback onDone)
      : QueuedWaveOut(format, std::move(onDone)),
        pcm_(pcm),
        periodBytes_(static_cast<size_t>(periodFrames) * format.block_align) {
    thread_ = std::thread([this] { Run(); });
  }

  ~AlsaWaveOut() override {
    // Reset empties the queue, so that Close cannot refuse with StillPlaying and leave the thread
    // running.
    Reset();
    Close();
  }

  WaveOutResult Write(WaveOutBuffer& buffer) override {
    std::lock_guard lock(mutex_);
    if (closed_) return WaveOutResult::NotOpen;
    WaveOutResult result = queue_.Write(buffer);
    wake_.notify_all();
    return result;
  }

  WaveOutResult Pause() override {
    std::unique_lock lock(mutex_);
    if (closed_) return WaveOutResult::NotOpen;
    // Set before the wait, which gives up the lock, so that the writer cannot begin another period
    // meanwhile.
    paused_ = true;
    // A write in progress would block on a paused stream; let it finish first.
    wake_.wait(lock, [&] { return !writing_; });
    // alsaPaused_ is set only if ALSA really paused, so that Restart knows whether there is a
    // pause to undo; paused_ alone holds back the writer.
    if (snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING && snd_pcm_pause(pcm_, 1) == 0) {
      alsaPaused_ = true;
    }
    return WaveOutResult::Ok;
  }

  WaveOutResult Restart() override {
    std::lock_guard lock(mutex_);
    if (closed_) return WaveOutResult::NotOpen;
    paused_ = false;
    if (alsaPaused_) {
      alsaPaused_ = false;
      if (snd_pcm_pause(pcm_, 0) < 0) snd_pcm_prepare(pcm_);
    }
    wake_.notify_all();
    return WaveOutResult::Ok;
  }

  WaveOutResult Reset() override {
    std::vector<WaveOutBuffer*> returned;
    {
      std::unique_lock lock(mutex_);
      if (closed_) return WaveOutResult::NotOpen;
      // Holds the writer back while the wait gives up the lock, and tells a write just ending not
      // to advance the queue.
      resetting_ = true;
      wake_.wait(lock, [&] { return !writing_; });
      // Drop throws away what ALSA still holds; without prepare the stream would take no further
      // writes. paused_ stays as it was, so a paused device plays new buffers only after Restart.
      snd_pcm_drop(pcm_);
      snd_pcm_prepare(pcm_);
      alsaPaused_ = false;
      queue_.ReturnAll(done_);
      returned = done_;  // done_ keeps its room for the next play
      done_.clear();
      framesWritten_ = 0;
      resetting_ = false;
      wake_.notify_all();
    }
    Notify(returned);
    return WaveOutResult::Ok;
  }

  WaveOutResult Close() override {
    {
      std::unique_lock lock(mutex_);
      if (closed_) return WaveOutResult::NotOpen;
      // An empty queue also means that no write is under way, since a buffer leaves the queue only
      // after its last write has returned.
      if (!queue_.Empty()) return WaveOutResult::StillPlaying;
      closed_ = true;
      wake_.notify_all();
    }
    // The thread needs the mutex to finish, so it is joined without it, and before the stream it
    // writes to is closed.
    if (thread_.joinable()) thread_.join();
    snd_pcm_close(pcm_);
    return WaveOutResult::Ok;
  }

  WaveOutResult GetPosition(uint64_t& samples) override {
    std::lock_guard lock(mutex_);
    if (closed_) return WaveOutResult::NotOpen;
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm_, &delay) < 0 || delay < 0) delay = 0;
    // The delay is what ALSA has taken but not yet played: 1000 frames written with 400 pending
    // give 600. The cap at framesWritten_ keeps the subtraction from wrapping below zero.
    uint64_t pending = std::min<uint64_t>(static_cast<uint64_t>(delay), framesWritten_);
    samples = framesWritten_ - pending;
    return WaveOutResult::Ok;
  }

 private:
  // Hands the head of the queue to ALSA a period at a time; a buffer whose last frame has
  // gone to ALSA is done.
  void Run() {
    std::vector<WaveOutBuffer*> finished;
    finished.reserve(64);
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [&] { return closed_ || (!paused_ && !resetting_ && !queue_.Empty()); });
      if (closed_) break;
      const uint8_t* data = nullptr;
      size_t bytes = 0;
      queue_.Front(data, bytes);
      // Short pieces keep the waits of Pause and Reset short. With 4-byte frames and a period of
      // 441 frames, a buffer of 4000 bytes goes out as 1764, 1764 and 472.
      bytes = std::min(bytes, periodBytes_);
      writing_ = true;
      // data stays valid without the lock: the buffer remains queued until Advance below, and
      // Reset waits for writing_.
      lock.unlock();
      snd_pcm_sframes_t frames = snd_pcm_writei(pcm_, data, bytes / format_.block_align);
      if (frames < 0) {
        // After an underrun, for example, this readies the stream again; zero frames leave the
        // queue where it was, so the same bytes are offered once more.
        snd_pcm_recover(pcm_, static_cast<int>(frames), 1);
        frames = 0;
      }
      lock.lock();
      writing_ = false;
      wake_.notify_all();
      if (resetting_) continue;  // the reset has returned every buffer
      queue_.Advance(static_cast<size_t>(frames) * format_.block_align, done_);
      framesWritten_ += static_cast<uint64_t>(frames);
      if (done_.empty()) continue;
      finished.swap(done_);
      lock.unlock();
      Notify(finished);
      finished.clear();
      lock.lock();
    }
  }

  snd_pcm_t* pcm_;
  const size_t periodBytes_;

  // Under mutex_, as the queue:
  std::condition_variable wake_;
  bool paused_ = false;
  bool alsaPaused_ = false;
  bool writing_ = false;
  bool resetting_ = false;
  uint64_t framesWritten_ = 0;
  std::thread thread_;
};

}  // namespace

WaveOutResult AlsaWaveOutDriver::QueryFormat(int deviceId, const WaveOutFormat& format) {
  if (!IsKnownDevice(deviceId)) return WaveOutResult::NoDevice;
  if (!IsPlayablePcm(format)) return WaveOutResult::BadFormat;
  snd_pcm_t* pcm = OpenDefault(SND_PCM_NONBLOCK);
  if (pcm == nullptr) return WaveOutResult::NoDevice;
  bool playable = Configure(pcm, format, false, nullptr);
  snd_pcm_close(pcm);
  return playable ? WaveOutResult::Ok : WaveOutResult::BadFormat;
}

WaveOutResult AlsaWaveOutDriver::Open(int deviceId, const WaveOutFormat& format,
                                      WaveOutDoneCallback onDone,
                                      std::unique_ptr<WaveOut>& device) {
  if (!IsKnownDevice(deviceId)) return WaveOutResult::NoDevice;
  if (!IsPlayablePcm(format)) return WaveOutResult::BadFormat;
  // Opened without blocking, so that a busy device fails at once instead of holding the
  // window; the writes then block as the writer thread wants.
  snd_pcm_t* pcm = OpenDefault(SND_PCM_NONBLOCK);
  if (pcm == nullptr) return WaveOutResult::NoDevice;
  snd_pcm_uframes_t periodFrames = 0;
  // A period of zero frames would have the writer hand over nothing again and again, so it is
  // refused here.
  if (snd_pcm_nonblock(pcm, 0) < 0 || !Configure(pcm, format, true, &periodFrames) ||
      periodFrames == 0) {
    snd_pcm_close(pcm);
    return WaveOutResult::BadFormat;
  }
  device = std::make_unique<AlsaWaveOut>(pcm, format, periodFrames, std::move(onDone));
  return WaveOutResult::Ok;
}

}  // namespace platform
