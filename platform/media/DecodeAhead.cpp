#include "platform/media/DecodeAhead.h"

#include <thread>

#include "platform/thread/BoundedQueue.h"

namespace platform {

DecodeStatus DecodeAhead(MediaDecoder& decoder, const std::function<bool(const DecodedPicture&)>& take,
                         size_t picturesAhead) {
  // Every buffer is in one of the two queues or in one thread's hands, so handing one back
  // never waits.
  size_t buffers = picturesAhead + 2;
  BoundedQueue<DecodedPicture> decoded(picturesAhead), free(buffers);
  for (size_t i = 0; i < buffers; ++i) free.Push(DecodedPicture{});

  DecodeStatus ended = DecodeStatus::Picture;
  std::thread decoding([&] {
    while (auto picture = free.Pop()) {
      DecodeStatus status = decoder.Next(*picture);
      if (status != DecodeStatus::Picture) {
        ended = status;
        break;
      }
      if (!decoded.Push(std::move(*picture))) break;
    }
    decoded.Close();
  });
  while (auto picture = decoded.Pop()) {
    bool more = take(*picture);
    free.Push(std::move(*picture));
    if (!more) {
      decoded.Abort();
      free.Abort();
      break;
    }
  }
  decoding.join();
  return ended;
}

}  // namespace platform
