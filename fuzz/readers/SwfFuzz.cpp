// The preview player's reading of a movie: the container, the characters and the timeline;
// the first frame is drawn too when the stage is of an ordinary size.

#include <vector>

#include "frameweaver/swfplayer/SwfPlayer.h"
#include "fuzz/FuzzReaders.h"

namespace fuzzing {
namespace {

// Drawing a huge stage would only measure the fill rate.
constexpr int64_t MAX_DRAWN_STAGE_PIXELS = 640 * 480;

}  // namespace

FuzzOutcome ReadSwfMovie(std::span<const uint8_t> input) {
  auto player = SwfPlayer::FromBytes(std::vector<uint8_t>(input.begin(), input.end()));
  if (!player) return FuzzOutcome::Refused;
  if (int64_t{player->StageWidth()} * player->StageHeight() <= MAX_DRAWN_STAGE_PIXELS) {
    player->Picture();
    player->NextFrame();
    player->Picture();
  }
  return FuzzOutcome::Accepted;
}

}  // namespace fuzzing
