#pragma once
// The stage-ready pictures of a whole movie, made on worker threads (one per core) a few
// pictures ahead of the one thread that takes them in order: decoding a large photo is most
// of a movie's work, and the movie's other steps wait for nothing else. What the taker gets,
// and the messages it sees, are those of making each picture in turn on its own thread.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frameweaver/picture/PreparedPictureCache.h"
#include "platform/ui/Ui.h"

struct StagePictureRequest {
  std::string picture;
  PictureFit fit;
};

class StagePicturePrefetch {
 public:
  // Starts making the pictures in the order given. workers 0 means one per core. The messages
  // of the pictures are held back until they are taken; questions and titles (none are
  // expected) go to the Ui current on the constructing thread.
  StagePicturePrefetch(std::vector<StagePictureRequest> requests, PreparedPictureCache* cache, int workers = 0);
  // Stops making pictures; waits for the ones being made.
  ~StagePicturePrefetch();
  StagePicturePrefetch(const StagePicturePrefetch&) = delete;
  StagePicturePrefetch& operator=(const StagePicturePrefetch&) = delete;

  // Request `index`'s picture as StagePictureOf gives it, after the messages that making it
  // showed have been shown through the calling thread's Ui. Each request is taken once, in
  // order; a request taken out of order is made on the calling thread.
  std::shared_ptr<const StagePicture> Take(size_t index);

 private:
  struct Deferred {
    std::string text;
    platform::MessageStyle style;
  };
  struct Slot {
    enum class State { Waiting, Making, Made } state = State::Waiting;
    std::shared_ptr<const StagePicture> picture;
    std::vector<Deferred> messages;
  };
  class DeferringUi;

  void MakePictures();
  bool MayStart() const;  // with the mutex held

  std::vector<StagePictureRequest> requests_;
  PreparedPictureCache* cache_;
  platform::Ui& ui_;
  size_t window_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  size_t next_ = 0;   // the first request no worker has started
  size_t taken_ = 0;  // the requests taken so far
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};
