#include "frameweaver/picture/PreparedPictureCache.h"

#include <tuple>
#include <utility>

bool PreparedPictureCache::Key::operator<(const Key& other) const {
  return std::tie(path, version.size, version.modified_ns, version.changed_ns, fit) <
         std::tie(other.path, other.version.size, other.version.modified_ns, other.version.changed_ns, other.fit);
}

PreparedPictureCache::PreparedPictureCache(StagePictureMaker make, size_t byteBound)
    : make_(std::move(make)), byte_bound_(byteBound) {}

std::shared_ptr<const StagePicture> PreparedPictureCache::Get(const std::string& picture, const PictureFit& fit) {
  // The version is read before the picture is made: a file rewritten meanwhile gets a new
  // version and is made again next time.
  std::optional<FileVersion> version = VersionOf(picture);
  if (!version) {
    std::optional<StagePicture> made = make_(picture, fit);
    return made ? std::make_shared<const StagePicture>(std::move(*made)) : nullptr;
  }
  Key key{picture, *version, fit};
  if (auto kept = FindOrClaim(key)) return kept;
  std::shared_ptr<const StagePicture> shared;
  try {
    if (std::optional<StagePicture> made = make_(picture, fit)) {
      shared = std::make_shared<const StagePicture>(std::move(*made));
    }
  } catch (...) {
    Finish(key, nullptr);
    throw;
  }
  Finish(key, shared);
  return shared;
}

size_t PreparedPictureCache::KeptBytes() const {
  std::lock_guard lock(mutex_);
  return kept_bytes_;
}

std::shared_ptr<const StagePicture> PreparedPictureCache::FindOrClaim(const Key& key) {
  std::unique_lock lock(mutex_);
  made_.wait(lock, [&] { return being_made_.count(key) == 0; });
  auto found = entries_.find(key);
  if (found != entries_.end()) {
    order_.splice(order_.begin(), order_, found->second.place);
    return found->second.picture;
  }
  // Not kept, or it could not be made by the other thread: this one makes it (and shows its
  // message) as if it had come first.
  being_made_.insert(key);
  return nullptr;
}

void PreparedPictureCache::Finish(const Key& key, std::shared_ptr<const StagePicture> picture) {
  {
    std::lock_guard lock(mutex_);
    being_made_.erase(key);
    if (picture) Keep(key, std::move(picture));
  }
  made_.notify_all();
}

void PreparedPictureCache::Keep(const Key& key, std::shared_ptr<const StagePicture> picture) {
  size_t bytes = picture->jpeg.size();
  if (bytes > byte_bound_ || entries_.count(key) != 0) return;
  while (kept_bytes_ + bytes > byte_bound_ && !order_.empty()) {
    auto oldest = entries_.find(order_.back());
    kept_bytes_ -= oldest->second.picture->jpeg.size();
    entries_.erase(oldest);
    order_.pop_back();
  }
  order_.push_front(key);
  entries_.emplace(key, Entry{std::move(picture), order_.begin()});
  kept_bytes_ += bytes;
}
