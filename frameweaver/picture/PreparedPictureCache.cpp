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
  if (version) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(Key{picture, *version, fit});
    if (found != entries_.end()) {
      order_.splice(order_.begin(), order_, found->second.place);
      return found->second.picture;
    }
  }
  std::optional<StagePicture> made = make_(picture, fit);
  if (!made) return nullptr;
  auto shared = std::make_shared<const StagePicture>(std::move(*made));
  if (version) Keep(Key{picture, *version, fit}, shared);
  return shared;
}

size_t PreparedPictureCache::KeptBytes() const {
  std::lock_guard lock(mutex_);
  return kept_bytes_;
}

void PreparedPictureCache::Keep(const Key& key, std::shared_ptr<const StagePicture> picture) {
  std::lock_guard lock(mutex_);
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
