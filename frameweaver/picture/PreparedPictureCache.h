#pragma once
// Stage-ready pictures kept between preview builds, so that a rebuild after an edit that does
// not touch a picture (a caption, a duration, a position) does not decode it again. A
// picture is reused only while its file (path, size, write and change times) and everything
// that shapes the prepared picture (fit mode, stage size, background colour) are unchanged.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/FileUtil.h"

// What shapes a prepared picture besides its file.
struct PictureFit {
  int32_t fitMode = 0;
  int32_t stageWidth = 0;
  int32_t stageHeight = 0;
  uint32_t background = 0;
  auto operator<=>(const PictureFit&) const = default;
};

// A prepared picture: the JPEG bytes placed on the stage and their size in pixels.
struct StagePicture {
  std::vector<uint8_t> jpeg;
  int32_t width = 0;
  int32_t height = 0;
};

// Makes a picture stage-ready; nothing when the picture cannot be used (its message shown).
using StagePictureMaker = std::function<std::optional<StagePicture>(const std::string& picture, const PictureFit& fit)>;

class PreparedPictureCache {
 public:
  // The prepared JPEG bytes kept at most; the least recently used go first. 256 MiB holds
  // the largest show (256 scenes) at 800 x 600 several times over.
  static constexpr size_t DEFAULT_BYTE_BOUND = size_t{256} << 20;

  explicit PreparedPictureCache(StagePictureMaker make, size_t byteBound = DEFAULT_BYTE_BOUND);

  // The kept picture when its file and fit are unchanged, otherwise a newly made one (kept
  // when it fits the bound). Pictures that cannot be used are never kept, so their message
  // shows again on the next build. A picture that another thread is making is waited for,
  // not made twice.
  std::shared_ptr<const StagePicture> Get(const std::string& picture, const PictureFit& fit);

  size_t KeptBytes() const;

 private:
  struct Key {
    std::string path;
    FileVersion version;
    PictureFit fit;
    bool operator<(const Key& other) const;
  };
  using Order = std::list<Key>;  // most recently used first
  struct Entry {
    std::shared_ptr<const StagePicture> picture;
    Order::iterator place;
  };

  // The kept picture of the key, waiting while another thread makes it; null (and the key
  // marked as being made by the caller) when there is none.
  std::shared_ptr<const StagePicture> FindOrClaim(const Key& key);
  // Keeps a made picture (none when it could not be made) and ends the caller's claim.
  void Finish(const Key& key, std::shared_ptr<const StagePicture> picture);
  // With the mutex held.
  void Keep(const Key& key, std::shared_ptr<const StagePicture> picture);

  StagePictureMaker make_;
  size_t byte_bound_;
  mutable std::mutex mutex_;
  std::condition_variable made_;
  std::set<Key> being_made_;
  std::map<Key, Entry> entries_;
  Order order_;
  size_t kept_bytes_ = 0;
};
