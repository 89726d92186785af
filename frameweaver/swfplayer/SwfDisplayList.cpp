/*
 * Carries out one frame's display operations on a stage, in the order the frame holds them. The
 * order matters: a depth freed by a removal can be taken by a later placement in the same frame.
 * The stage is changed in place, so each call builds on what earlier frames left.
 */
#include "frameweaver/swfplayer/SwfDisplayList.h"

#include <type_traits>

namespace {

void Place(SwfStage& stage, const SwfPlaceOp& op) {
  auto found = stage.objects.find(op.depth);
  if (!op.move) {
    if (!op.hasCharacter || found != stage.objects.end()) return;  // one character per depth
    SwfDisplayObject object;
    object.characterId = op.characterId;
    if (op.hasMatrix) object.matrix = op.matrix;
    if (op.hasColorTransform) object.colorTransform = op.colorTransform;
    object.isClip = op.isClip;
    stage.objects.emplace(op.depth, object);
    return;
  }
  if (found == stage.objects.end()) {
    if (!op.hasCharacter) return;  // nothing there to move
    // A move that brings a character to an empty depth acts as a new placement, starting from the
    // default matrix and colours.
    found = stage.objects.emplace(op.depth, SwfDisplayObject{}).first;
  }
  SwfDisplayObject& object = found->second;
  // What the operation does not carry stays: a new character alone takes over the old one's place
  // and colours.
  if (op.hasCharacter) object.characterId = op.characterId;
  if (op.hasMatrix) object.matrix = op.matrix;
  if (op.hasColorTransform) object.colorTransform = op.colorTransform;
  object.isClip = object.isClip || op.isClip;
}

}  // namespace

void ApplyFrameOps(SwfStage& stage, const SwfFrameOps& frame) {
  for (const SwfDisplayOp& op : frame.display) {
    std::visit(
        [&stage](const auto& change) {
          using T = std::decay_t<decltype(change)>;
          if constexpr (std::is_same_v<T, SwfPlaceOp>) {
            Place(stage, change);
          } else if constexpr (std::is_same_v<T, SwfRemoveOp>) {
            // Erasing a depth that holds nothing does nothing.
            stage.objects.erase(change.depth);
          } else {
            stage.background = change.color;
          }
        },
        op);
  }
}
