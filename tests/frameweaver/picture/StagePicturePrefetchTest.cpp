// Stage pictures made ahead on worker threads: the same bytes and the same messages, in the
// same order, as making them one by one on the taking thread; a picture shown twice is made
// once when there is a cache, even by two workers at the same moment.

#include "frameweaver/picture/StagePicturePrefetch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

#include "frameweaver/picture/PicturePreparation.h"
#include "platform/image/ImageCodec.h"
#include "platform/ui/RecordingUi.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::TempFolder;

struct Made {
  std::vector<uint8_t> jpeg;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const Made&) const = default;
};

Made Copy(const std::shared_ptr<const StagePicture>& picture) {
  return picture ? Made{picture->jpeg, picture->width, picture->height} : Made{};
}

class StagePicturePrefetchTest : public ::testing::Test {
 protected:
  StagePicturePrefetchTest() {
    std::vector<uint32_t> pixels(static_cast<size_t>(300 * 200));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    dir_.Write("a.jpg", platform::EncodeJpeg(pixels, 300, 200, 90).value());
    dir_.Write("b.png", platform::EncodePng(pixels, 200, 300).value());
    dir_.Write("bad.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3});
    // A picture shown twice, pictures that cannot be used between, every fit mode.
    const char* names[] = {"a.jpg", "missing.jpg", "b.png", "a.jpg", "bad.jpg", "b.png", "a.jpg", "bad.jpg"};
    int32_t mode = 0;
    for (const char* name : names) requests_.push_back({dir_.File(name), PictureFit{mode++ % 3, 120, 90, 0x336699}});
  }

  // Each request made in turn on this thread, and the messages that showed.
  std::vector<Made> OneByOne(std::vector<std::string>& messages) {
    platform::RecordingUi ui;
    platform::ScopedUi scope(ui);
    std::vector<Made> made;
    for (const StagePictureRequest& request : requests_) made.push_back(Copy(StagePictureOf(request.picture, request.fit)));
    messages = ui.MessageTexts();
    return made;
  }

  TempFolder dir_;
  std::vector<StagePictureRequest> requests_;
};

TEST_F(StagePicturePrefetchTest, GivesWhatMakingThemOneByOneGivesWithTheMessagesInTurn) {
  std::vector<std::string> wantMessages;
  std::vector<Made> want = OneByOne(wantMessages);
  // The missing file (its path, then the file message), and the damaged JPEG each time.
  ASSERT_EQ(wantMessages.size(), 4u);

  for (int workers : {1, 2, 3, 0}) {
    std::mutex mutex;
    std::map<std::string, int> makes;
    PreparedPictureCache cache([&](const std::string& picture, const PictureFit& fit) {
      {
        std::lock_guard lock(mutex);
        ++makes[picture];
      }
      return MakeStagePicture(picture, fit);
    });
    for (PreparedPictureCache* withCache : {static_cast<PreparedPictureCache*>(nullptr), &cache}) {
      platform::RecordingUi ui;
      platform::ScopedUi scope(ui);
      std::vector<Made> got;
      StagePicturePrefetch prefetch(requests_, withCache, workers);
      for (size_t i = 0; i < requests_.size(); ++i) got.push_back(Copy(prefetch.Take(i)));
      EXPECT_EQ(got, want) << "workers " << workers;
      EXPECT_EQ(ui.MessageTexts(), wantMessages) << "workers " << workers;
    }
    // The cache makes each usable picture once however the workers meet it; the unusable are
    // made (and reported) again each time they are asked for, as without workers.
    EXPECT_EQ(makes[dir_.File("a.jpg")], 1) << "workers " << workers;
    EXPECT_EQ(makes[dir_.File("bad.jpg")], 2) << "workers " << workers;
  }
}

TEST_F(StagePicturePrefetchTest, APictureAskedForOutOfTurnOrNeverIsNoTrouble) {
  std::vector<std::string> wantMessages;
  std::vector<Made> want = OneByOne(wantMessages);
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  StagePicturePrefetch prefetch(requests_, nullptr, 2);
  EXPECT_EQ(Copy(prefetch.Take(5)), want[5]);
  EXPECT_EQ(Copy(prefetch.Take(0)), want[0]);
  EXPECT_EQ(Copy(prefetch.Take(6)), want[6]);
  EXPECT_EQ(prefetch.Take(requests_.size()), nullptr);
  // The rest are left untaken; the prefetch ends all the same.
}

}  // namespace
