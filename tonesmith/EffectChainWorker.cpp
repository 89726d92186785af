/*
 * One worker thread runs the chain for the latest job, while the owner's calls only exchange state
 * with it under mutex_. A request waits in waiting_ until Run takes it, and its result goes to
 * ready_ only if its serial still equals newest_. finished_ then tells the owner to call
 * TakeFinished.
 */
#include "tonesmith/EffectChainWorker.h"

#include <utility>

#include "tonesmith/EffectChain.h"

EffectChainFunction StandardEffectChain() {
  return [](const CWaveSound& source, const EffectSettings& settings, const std::atomic<bool>& cancel) {
    return ApplyEffects(source, settings, &cancel);
  };
}

// thread_ is declared last, so every member Run touches exists before the thread starts.
EffectChainWorker::EffectChainWorker(EffectChainFunction chain, std::function<void()> finished)
    : chain_(std::move(chain)), finished_(std::move(finished)), thread_([this] { Run(); }) {}

EffectChainWorker::~EffectChainWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    cancel_ = true;
  }
  wake_.notify_all();
  // Joined outside the lock, since Run needs mutex_ to see stopping_ and return.
  thread_.join();
}

uint64_t EffectChainWorker::Request(std::shared_ptr<const CWaveSound> source,
                                    const EffectSettings& settings) {
  uint64_t serial = 0;
  {
    std::lock_guard lock(mutex_);
    serial = ++newest_;
    waiting_ = Job{serial, std::move(source), settings};
    ready_.reset();
    pending_ = true;
    if (running_) cancel_ = true;
  }
  wake_.notify_all();
  return serial;
}

void EffectChainWorker::Cancel() {
  std::lock_guard lock(mutex_);
  // Makes the running job's serial stale: with request 1 running, newest_ becomes 2 and result 1
  // is dropped; the next request gets 3.
  ++newest_;
  waiting_.reset();
  ready_.reset();
  pending_ = false;
  if (running_) cancel_ = true;
}

std::optional<EffectChainResult> EffectChainWorker::TakeFinished() {
  std::lock_guard lock(mutex_);
  if (!ready_ || ready_->serial != newest_) return std::nullopt;
  std::optional<EffectChainResult> taken = std::move(ready_);
  ready_.reset();
  pending_ = false;
  return taken;
}

bool EffectChainWorker::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

void EffectChainWorker::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || waiting_.has_value(); });
      if (stopping_) return;
      job = std::move(*waiting_);
      waiting_.reset();
      running_ = true;
      // Cleared under the same lock that sets running_, so a cancel meant for the previous job
      // cannot stop this one.
      cancel_ = false;
    }
    std::optional<CWaveSound> sound = chain_(*job.source, job.settings, cancel_);
    bool current = false;
    {
      std::lock_guard lock(mutex_);
      running_ = false;
      // A cancelled run's result is whatever the chain had when it stopped: never handed on.
      current = job.serial == newest_ && !cancel_ && !stopping_;
      if (current) ready_ = EffectChainResult{job.serial, std::move(sound)};
    }
    // Called without the lock, so the callback may itself call TakeFinished or Pending, which lock
    // mutex_.
    if (current) finished_();
  }
}
