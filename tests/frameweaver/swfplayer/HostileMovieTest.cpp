// Movies from outside are hostile: cut files, lengths past the end, huge declared sizes, a
// compressed body that inflates far beyond its declared length, identifiers that name the
// wrong things, and random damage. Each is refused with a reason or played as far as it is
// sound, every frame drawn, with nothing allocated beyond the declared limits.

#include <gtest/gtest.h>

#include <zlib.h>

#include <random>

#include "frameweaver/swfplayer/SwfPlayer.h"
#include "frameweaver/swfplayer/SwfSoundDecoder.h"
#include "platform/image/ImageCodec.h"
#include "tests/frameweaver/swfplayer/MovieWriter.h"

namespace {

using namespace swfplayer_test;

// A small movie of every kind of tag the player reads, over three frames.
Bytes BaseMovie() {
  std::vector<uint32_t> pixels(8 * 8, 0xFF3060A0);
  Bytes jpeg = platform::EncodeJpeg(std::vector<uint32_t>(16 * 16, 0x305070), 16, 16, 80).value();
  Bytes jpeg2 = {7, 0, 0xFF, 0xD9, 0xFF, 0xD8};
  jpeg2.insert(jpeg2.end(), jpeg.begin(), jpeg.end());
  MovieWriter movie(64, 48, 5);
  movie.Background(0xFFFFFF)
      .Lossless(1, 8, 8, pixels, true)
      .RectangleShape(2, 2, 0, 0, 20, 20, {0x40, 0, 1})
      .Tag(21, jpeg2, true)
      .RectangleShape(8, 3, 10, 10, 26, 26, {0x41, 0, 7})
      .Place2(1, 2, nullptr, nullptr)
      .ShowFrame()
      .Place2(2, 8, nullptr, nullptr)
      .Text(3, 4, true, "\x93\xfa\x96\x7b", 60, 300, 0x000000)
      .Place2(3, 4, nullptr, nullptr)
      .ShowFrame()
      .Remove2(1)
      .Tag(14, {9, 0, 0x2E, 0, 0, 0, 0, 0, 0, 0xFF, 0xFB, 0x90, 0x00, 1, 2, 3})  // an MP3 sound of one broken frame
      .Tag(15, {9, 0, 0})
      .ShowFrame();
  return movie.Finish();
}

// Opens and draws every frame; the number of frames, or -1 when refused.
int PlayAll(const Bytes& file, std::string* why = nullptr) {
  auto player = SwfPlayer::FromBytes(file, why);
  if (!player) return -1;
  for (int32_t n = 0; n < player->TotalFrames(); ++n) {
    player->GotoFrame(n);
    EXPECT_EQ(player->Picture().pixels.size(), size_t(player->StageWidth()) * size_t(player->StageHeight()));
    for (const SwfStartSound& start : player->Timeline().Frame(n).sounds) {
      if (const SwfSound* sound = player->Timeline().SoundAt(start.soundId, n)) DecodeSwfSound(*sound);
    }
  }
  return player->TotalFrames();
}

void SetLE32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

TEST(HostileMovieTest, CutFilesPlayTheirWholeFrames) {
  Bytes base = BaseMovie();
  ASSERT_EQ(PlayAll(base), 3);
  int previous = -1;
  for (size_t length = 0; length < base.size(); ++length) {
    Bytes cut(base.begin(), base.begin() + long(length));
    int frames = PlayAll(cut);
    EXPECT_LE(frames, 3);
    EXPECT_GE(frames, previous == -1 ? -1 : previous) << "a longer cut plays fewer frames at " << length;
    previous = std::max(previous, frames);
  }
  EXPECT_EQ(previous, 3);  // the cut just before End still plays every frame
}

TEST(HostileMovieTest, RefusedWithAReason) {
  Bytes base = BaseMovie();
  struct Refusal {
    const char* name;
    Bytes file;
    const char* reason;
  };
  Bytes version11 = base, lzma = base;
  version11[3] = 11;
  lzma[0] = 'Z';
  // A stage of 2^30 - 1 twips each way.
  Bytes bigStage = {'F', 'W', 'S', 6, 0, 0, 0, 0};
  SwfBitWriter rect;
  rect.Unsigned(31, 5);
  for (int64_t v : {0L, 0x3FFFFFFFL, 0L, 0x3FFFFFFFL}) rect.Signed(v, 31);
  Bytes rectBytes = rect.Finish();
  bigStage.insert(bigStage.end(), rectBytes.begin(), rectBytes.end());
  bigStage.insert(bigStage.end(), {0x00, 0x0C, 1, 0, 0x40, 0x00, 0, 0});
  Bytes claimsTooMuch = base;
  claimsTooMuch[0] = 'C';
  SetLE32(claimsTooMuch, 4, 0x7FFFFFFF);
  const std::vector<Refusal> refusals = {
      {"empty", {}, "too short"},
      {"not a movie", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "not a Flash movie"},
      {"version 11", version11, "version"},
      {"LZMA body", lzma, "LZMA"},
      {"a stage of 2^30 twips", bigStage, "stage"},
      {"a compressed movie declaring 2 GiB", claimsTooMuch, "256 MiB"},
      {"a compressed body that is not zlib", Bytes{'C', 'W', 'S', 6, 100, 0, 0, 0, 1, 2, 3, 4, 5, 6}, "compressed"},
  };
  for (const Refusal& r : refusals) {
    std::string why;
    EXPECT_EQ(PlayAll(r.file, &why), -1) << r.name;
    EXPECT_NE(why.find(r.reason), std::string::npos) << r.name << ": " << why;
  }
}

TEST(HostileMovieTest, LengthsAndSizesPastWhatIsThere) {
  Bytes base = BaseMovie();
  // The first long tag header (the Lossless bitmap) claims 2 GiB: the frames before it play.
  Bytes pastEnd = base;
  for (size_t i = 20; i + 6 < pastEnd.size(); ++i) {
    if ((pastEnd[i] | pastEnd[i + 1] << 8) == (36 << 6 | 0x3F)) {
      SetLE32(pastEnd, i + 2, 0x7FFFFFFF);
      break;
    }
  }
  EXPECT_EQ(PlayAll(pastEnd), 0);

  // A lossless bitmap of 65535 x 65535 (tiny zlib data) and a JPEG whose header says
  // 65500 x 65500: neither is decoded, the shapes over them draw nothing.
  Bytes jpeg = platform::EncodeJpeg(std::vector<uint32_t>(16 * 16, 0x305070), 16, 16, 80).value();
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // SOF0: height and width
      jpeg[i + 5] = jpeg[i + 7] = 0xFF;
      jpeg[i + 6] = jpeg[i + 8] = 0xDC;
      break;
    }
  }
  Bytes jpeg2 = {7, 0};
  jpeg2.insert(jpeg2.end(), jpeg.begin(), jpeg.end());
  Bytes lossless = {1, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
  MovieWriter huge(32, 32);
  huge.Background(0xFFFFFF).Tag(20, lossless, true).Tag(21, jpeg2, true)
      .RectangleShape(2, 2, 0, 0, 32, 16, {0x41, 0, 1}).RectangleShape(3, 2, 0, 16, 32, 32, {0x41, 0, 7})
      .Place2(1, 2, nullptr, nullptr).Place2(2, 3, nullptr, nullptr).ShowFrame();
  auto player = SwfPlayer::FromBytes(huge.Finish());
  ASSERT_TRUE(player);
  for (uint32_t pixel : player->Picture().pixels) ASSERT_EQ(pixel, 0xFFFFFFu);
}

TEST(HostileMovieTest, ACompressedBodyIsInflatedOnlyToItsDeclaredLength) {
  // A real movie followed by 64 MiB of zeros, compressed, declaring the movie's own length.
  Bytes base = BaseMovie();
  Bytes body(base.begin() + 8, base.end());
  body.resize(body.size() + (size_t{64} << 20), 0);
  uLongf size = compressBound(uLong(body.size()));
  Bytes packed(size);
  ASSERT_EQ(compress(packed.data(), &size, body.data(), uLong(body.size())), Z_OK);
  packed.resize(size);
  Bytes bomb(base.begin(), base.begin() + 8);
  bomb[0] = 'C';
  bomb.insert(bomb.end(), packed.begin(), packed.end());
  ASSERT_LT(bomb.size(), size_t{1} << 20);
  EXPECT_EQ(PlayAll(bomb), 3);
}

TEST(HostileMovieTest, IdentifiersThatNameTheWrongThings) {
  MovieWriter movie(32, 32);
  movie.Background(0xFFFFFF)
      .RectangleShape(1, 2, 0, 0, 10, 10, {0x41, 0, 1})  // a fill naming its own shape
      .Place2(1, 1, nullptr, nullptr)
      .Place2(2, 99, nullptr, nullptr)                  // nothing defined under 99
      .Place2(3, -1, nullptr, nullptr, true)            // moving an empty depth
      .Remove2(40)                                      // removing an empty depth
      .ShowFrame()
      .Tag(3, {1, 0})                                   // FreeCharacter of a shape on the stage
      .ShowFrame()
      .RectangleShape(1, 1, 0, 0, 10, 10, {0x00, 0xFF0000FF})  // defined again under the same id
      .ShowFrame();
  auto player = SwfPlayer::FromBytes(movie.Finish());
  ASSERT_TRUE(player);
  ASSERT_EQ(player->TotalFrames(), 3);
  auto at = [&](int frame) {
    player->GotoFrame(frame);
    return player->Picture().pixels[5 * 32 + 5];
  };
  EXPECT_EQ(at(0), 0xFFFFFFu);
  EXPECT_EQ(at(1), 0xFFFFFFu);
  EXPECT_EQ(at(2), 0x0000FFu);  // the new definition shows on the depth that kept its id
  EXPECT_EQ(at(0), 0xFFFFFFu);  // and going back shows the old one again
}

TEST(HostileMovieTest, RandomDamageNeverCrashes) {
  Bytes base = BaseMovie();
  std::mt19937 random(2024);
  for (int round = 0; round < 400; ++round) {
    Bytes damaged = base;
    int flips = 1 + int(random() % 8);
    for (int i = 0; i < flips; ++i) {
      size_t at = 8 + random() % (damaged.size() - 8);
      damaged[at] = uint8_t(random());
    }
    PlayAll(damaged);
  }
}

}  // namespace
