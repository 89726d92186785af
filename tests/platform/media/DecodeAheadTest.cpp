#include "platform/media/DecodeAhead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/media/MediaTestTools.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::DecodeAhead;
using platform::DecodedPicture;
using platform::DecodeStatus;
using platform::MediaDecoder;
using platform::MediaOpenResult;
using testing_support::MakeFrameweaverAvi;
using testing_support::TempFolder;

struct Picture {
  double time;
  std::vector<uint8_t> bytes;
  bool operator==(const Picture&) const = default;
};

std::vector<Picture> OneByOne(const std::string& path, DecodeStatus& end) {
  MediaDecoder decoder;
  EXPECT_EQ(decoder.Open(path), MediaOpenResult::Opened);
  std::vector<Picture> pictures;
  DecodedPicture picture;
  while ((end = decoder.Next(picture)) == DecodeStatus::Picture) pictures.push_back({picture.time, picture.bytes});
  return pictures;
}

// Decoding ahead hands over what the decoder gives, picture for picture, with the same end;
// a moving picture shows a buffer handed over before its turn or reused too soon.
TEST(DecodeAheadTest, GivesThePicturesAndTheEndOfTheDecoderInOrder) {
  TempFolder folder;
  ASSERT_TRUE(MakeFrameweaverAvi(folder.File("whole.avi"), "testsrc=s=64x48", 3));
  std::vector<uint8_t> whole = folder.Read("whole.avi");
  folder.Write("cut.avi", testing_support::CutBeforePicture(whole, 20));
  for (const char* name : {"whole.avi", "cut.avi"}) {
    DecodeStatus expectedEnd = DecodeStatus::Picture;
    std::vector<Picture> expected = OneByOne(folder.File(name), expectedEnd);
    MediaDecoder decoder;
    ASSERT_EQ(decoder.Open(folder.File(name)), MediaOpenResult::Opened);
    std::vector<Picture> pictures;
    DecodeStatus end = DecodeAhead(decoder, [&](const DecodedPicture& picture) {
      pictures.push_back({picture.time, picture.bytes});
      return true;
    });
    EXPECT_EQ(end, expectedEnd) << name;
    EXPECT_TRUE(pictures == expected) << name << ": " << pictures.size() << " of " << expected.size() << " pictures";
  }
  // The cut file does end damaged, after some pictures.
  DecodeStatus end = DecodeStatus::Picture;
  EXPECT_GT(OneByOne(folder.File("cut.avi"), end).size(), 10u);
  EXPECT_EQ(end, DecodeStatus::Damaged);
}

// The caller stops after three pictures, with the decoder well ahead and waiting.
TEST(DecodeAheadTest, StopsWhenTheCallerSaysSo) {
  TempFolder folder;
  ASSERT_TRUE(MakeFrameweaverAvi(folder.File("show.avi"), "testsrc=s=64x48", 3, false));
  MediaDecoder decoder;
  ASSERT_EQ(decoder.Open(folder.File("show.avi")), MediaOpenResult::Opened);
  int taken = 0;
  DecodeStatus end = DecodeAhead(decoder, [&](const DecodedPicture&) { return ++taken < 3; }, 2);
  EXPECT_EQ(end, DecodeStatus::Picture);
  EXPECT_EQ(taken, 3);
}

}  // namespace
