#include "frameweaver/picture/StagePicturePrefetch.h"

#include <algorithm>
#include <new>

#include "frameweaver/picture/PicturePreparation.h"
#include "platform/ui/ForwardingUi.h"

namespace {

// Pictures made ahead of the taker beyond those being made: enough to keep every worker busy
// while the taker writes one, few enough that little memory waits.
constexpr size_t PICTURES_AHEAD = 2;
constexpr int MAX_PREFETCH_WORKERS = 4;

}  // namespace

// A worker's Ui: the messages are kept for the taker, everything else goes to the Ui of the
// thread that started the prefetch.
class StagePicturePrefetch::DeferringUi final : public platform::ForwardingUi {
 public:
  DeferringUi(platform::Ui& inner, std::vector<Deferred>& messages) : ForwardingUi(inner), messages_(messages) {}
  void ShowMessage(const std::string& text, platform::MessageStyle style) override {
    messages_.push_back({text, style});
  }

 private:
  std::vector<Deferred>& messages_;
};

StagePicturePrefetch::StagePicturePrefetch(std::vector<StagePictureRequest> requests, PreparedPictureCache* cache,
                                           int workers)
    : requests_(std::move(requests)), cache_(cache), ui_(platform::CurrentUi()), slots_(requests_.size()) {
  if (workers <= 0) workers = static_cast<int>(std::thread::hardware_concurrency());
  workers = std::clamp(workers, 1, MAX_PREFETCH_WORKERS);
  workers = static_cast<int>(std::min<size_t>(static_cast<size_t>(workers), requests_.size()));
  window_ = static_cast<size_t>(workers) + PICTURES_AHEAD;
  for (int w = 0; w < workers; ++w) workers_.emplace_back([this] { MakePictures(); });
}

StagePicturePrefetch::~StagePicturePrefetch() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

bool StagePicturePrefetch::MayStart() const { return next_ < slots_.size() && next_ < taken_ + window_; }

void StagePicturePrefetch::MakePictures() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || MayStart() || next_ >= slots_.size(); });
    if (stopping_ || next_ >= slots_.size()) return;
    size_t index = next_++;
    Slot& slot = slots_[index];
    if (slot.state != Slot::State::Waiting) continue;  // the taker made it itself
    slot.state = Slot::State::Making;
    lock.unlock();
    std::vector<Deferred> messages;
    std::shared_ptr<const StagePicture> picture;
    try {
      DeferringUi deferring(ui_, messages);
      platform::ScopedThreadUi scope(deferring);
      picture = StagePictureOf(requests_[index].picture, requests_[index].fit, cache_);
    } catch (const std::bad_alloc&) {
      picture = nullptr;  // as a picture of which no stage could be made
    }
    lock.lock();
    slot.picture = std::move(picture);
    slot.messages = std::move(messages);
    slot.state = Slot::State::Made;
    changed_.notify_all();
  }
}

std::shared_ptr<const StagePicture> StagePicturePrefetch::Take(size_t index) {
  std::unique_lock lock(mutex_);
  if (index >= slots_.size()) return nullptr;
  Slot& slot = slots_[index];
  taken_ = std::max(taken_, index + 1);
  changed_.notify_all();
  if (slot.state == Slot::State::Waiting) {
    // No worker has started it (all are busy, or it is asked for out of turn): made here.
    slot.state = Slot::State::Made;
    lock.unlock();
    return StagePictureOf(requests_[index].picture, requests_[index].fit, cache_);
  }
  changed_.wait(lock, [&] { return slot.state == Slot::State::Made; });
  std::shared_ptr<const StagePicture> picture = std::move(slot.picture);
  std::vector<Deferred> messages = std::move(slot.messages);
  lock.unlock();
  platform::Ui& ui = platform::CurrentUi();
  for (const Deferred& message : messages) ui.ShowMessage(message.text, message.style);
  return picture;
}
