#pragma once
// Runs a decoder on a thread of its own, a few pictures ahead of the caller, so that the
// caller's work on one picture overlaps the decoding of the next. Pictures arrive in the
// decoder's order on the calling thread; their buffers go back to the decoding thread.

#include <cstddef>
#include <functional>

#include "platform/media/MediaDecoder.h"

namespace platform {

// Hands each picture to take until the decoder ends or take returns false. The decoder must
// not be used elsewhere meanwhile. The status the decoder ended with (End or Damaged), or
// Picture when take stopped it.
DecodeStatus DecodeAhead(MediaDecoder& decoder, const std::function<bool(const DecodedPicture&)>& take,
                         size_t picturesAhead = 4);

}  // namespace platform
