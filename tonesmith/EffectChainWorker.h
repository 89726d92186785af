#pragma once
// Runs the effect chain off the window thread. Only the newest request counts: a request made
// while the chain runs cancels that run and is started as soon as it stops, and a result
// whose request has been replaced is dropped, so the owner only ever receives the result of
// the settings it holds now.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "common/WaveSound.h"
#include "tonesmith/EffectSettings.h"

// One run of the chain; it may end early (with anything) once cancel is set.
using EffectChainFunction = std::function<std::optional<CWaveSound>(
    const CWaveSound& source, const EffectSettings& settings, const std::atomic<bool>& cancel)>;

// ApplyEffects, cancellable between its steps.
EffectChainFunction StandardEffectChain();

struct EffectChainResult {
  uint64_t serial = 0;              // the request it answers
  std::optional<CWaveSound> sound;  // none when the source had no samples
};

class EffectChainWorker {
 public:
  // finished is called on the worker thread whenever the newest request's result is ready;
  // the owner then takes it with TakeFinished on its own thread.
  EffectChainWorker(EffectChainFunction chain, std::function<void()> finished);
  ~EffectChainWorker();  // cancels the run and waits for the thread
  EffectChainWorker(const EffectChainWorker&) = delete;
  EffectChainWorker& operator=(const EffectChainWorker&) = delete;

  // Asks for the chain on this source with these settings, in place of every earlier
  // request; returns the request's serial (1, 2, ...).
  uint64_t Request(std::shared_ptr<const CWaveSound> source, const EffectSettings& settings);
  // Forgets every request: nothing is handed over until the next one.
  void Cancel();
  // The newest request's result, once it is ready; none before that and after it was taken.
  std::optional<EffectChainResult> TakeFinished();
  // True from a request until its result is taken (or the request is cancelled).
  bool Pending() const;

 private:
  struct Job {
    uint64_t serial = 0;
    std::shared_ptr<const CWaveSound> source;
    EffectSettings settings;
  };
  void Run();

  EffectChainFunction chain_;
  std::function<void()> finished_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Job> waiting_;
  std::optional<EffectChainResult> ready_;
  uint64_t newest_ = 0;  // serial of the newest request
  bool pending_ = false;
  bool running_ = false;
  bool stopping_ = false;
  std::atomic<bool> cancel_{false};
  std::thread thread_;
};
