// Positions in the player's ring of 8 buffers of 2048 frames: buffer index and offset, and
// the forward distance around the ring, including the positions it cannot reach.

#include <gtest/gtest.h>

#include "tonesmith/RingPosition.h"

namespace {

constexpr uint32_t FRAMES = 2048;
constexpr uint32_t COUNT = 8;

TEST(RingPosition, BufferIndexAndOffsetWrapAroundTheRing) {
  RingPosition lead(FRAMES, COUNT, 4851);
  EXPECT_EQ(lead.BufferIndex(), 2u);
  EXPECT_EQ(lead.Offset(), 755u);
  RingPosition secondLap(FRAMES, COUNT, 8 * FRAMES + 3 * FRAMES + 7);
  EXPECT_EQ(secondLap.BufferIndex(), 3u);
  EXPECT_EQ(secondLap.Offset(), 7u);
}

TEST(RingPosition, DistanceCountsForwardAroundTheRing) {
  struct Case {
    uint64_t from, to;
    uint32_t distance;
  };
  const Case cases[] = {
      {0, 4851, 4851},                          // the feeder's first step
      {4851, 4851 + 441, 441},                  // one poll later, inside one buffer
      {2000, 2100, 100},                        // into the next buffer
      {7 * FRAMES + 1664, 8 * FRAMES + 300, 684},  // past the end of the ring
      {0, 7 * FRAMES + 5, 7 * FRAMES + 5},      // the farthest buffer
      {100, 100, 0},
      {100, 50, 0},                             // behind, in the same buffer
      {10, 8 * FRAMES + 5, 0},                  // a whole lap on lands behind
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    RingPosition from(FRAMES, COUNT, c.from);
    EXPECT_EQ(from.DistanceTo(RingPosition(FRAMES, COUNT, c.to)), c.distance);
  }
}

}  // namespace
