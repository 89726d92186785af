#include "frameweaver/swf/SwfMovie.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "common/FixedText.h"
#include "common/GeneralError.h"
#include "frameweaver/phonesound/ConvertSceneSound.h"
#include "frameweaver/swf/SwfBuilder.h"
#include "platform/image/ImageCodec.h"
#include "platform/process/ProgramSearch.h"
#include "platform/ui/RecordingUi.h"
#include "tests/frameweaver/swf/SwfTestSupport.h"
#include "tests/platform/image/ExternalTool.h"
#include "tests/support/SwfReader.h"
#include "tests/support/TempFolder.h"

namespace {

using swf_test::Hex;
using swf_test::Movie;
using swf_test::Tag;
using testing_support::TempFolder;
using namespace swf_test;

// What the display list shows at each ShowFrame: depth -> the character standing there, as
// the test reader plays the movie by the format's rules.
using DisplayList = std::map<uint16_t, uint16_t>;

std::vector<DisplayList> PlayFrames(const std::vector<uint8_t>& file) {
  testing_support::SwfMovieData played = testing_support::ReadSwf(file);
  EXPECT_EQ(played.ignoredPlacements, 0) << "characters placed on a taken depth";
  std::vector<DisplayList> frames;
  for (const auto& list : played.frames) {
    DisplayList& frame = frames.emplace_back();
    for (const auto& [depth, placed] : list) frame[depth] = placed.character;
  }
  return frames;
}

class SwfMovieTest : public ::testing::Test {
 protected:
  SwfMovieTest() {
    project_->stage_width = 240;
    project_->stage_height = 320;
    project_->bg_color = 0xFFFFFF;
  }

  std::string Picture(const std::string& name, int32_t width = 240, int32_t height = 320, uint32_t seed = 0) {
    dir_.Write(name, TestJpeg(width, height, seed));
    return dir_.File(name);
  }

  std::vector<DisplayList> Played() { return PlayFrames(dir_.Read("out.swf")); }

  Movie Build(bool final = false) {
    EXPECT_TRUE(BuildSwfMovie(*project_, dir_.File("out.swf"), final, dir_.Path(), settings_));
    return ParseMovie(dir_.Read("out.swf"));
  }

  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
  std::unique_ptr<ProjectData> project_ = std::make_unique<ProjectData>();
  FrameweaverSettings settings_ = DefaultFrameweaverSettings();
};

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<uint8_t> Repeat(const std::vector<uint8_t>& part, int times) {
  std::vector<uint8_t> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<uint8_t> JpegTag(uint16_t id, const std::vector<uint8_t>& jpeg) {
  uint32_t length = uint32_t(jpeg.size() + 6);
  return Concat({Hex("7F 05"), {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)},
                 {uint8_t(id), 0}, Hex("FF D9 FF D8"), jpeg});
}

std::vector<uint8_t> FullShape240x320(uint8_t shape, uint8_t bitmap) {
  return Concat({Hex("A8 05"), {shape, 0}, Hex("70 00 09 60 00 00 C8 00 01 41"), {bitmap, 0},
                 Hex("D9 40 00 05 00 00 00 00 10 0D C9 60 32 01 F1 9C 03 C2 D4 0F 16 40 3C 12 C0 00")});
}

TEST_F(SwfMovieTest, ProjectWithoutScenesIs27Bytes) {
  Build();
  EXPECT_EQ(dir_.Read("out.swf"),
            Hex("46 57 53 04 1B 00 00 00 70 00 09 60 00 00 C8 00 00 0C 00 00 43 02 FF FF FF 00 00"));
}

TEST_F(SwfMovieTest, OneSceneMovieByteForByte) {
  AddScene(*project_, Picture("a.jpg"), 0, 0, 1000);
  std::vector<uint8_t> jpeg = dir_.Read("a.jpg");
  Build();
  std::vector<uint8_t> body = Concat({Hex("43 02 FF FF FF"), JpegTag(1, jpeg), FullShape240x320(2, 1),
                                      Hex("86 06 06 01 00 02 00 00"), Repeat(Hex("40 00"), 12), Hex("00 00")});
  uint32_t length = uint32_t(20 + body.size());
  std::vector<uint8_t> expected = Concat({Hex("46 57 53 04"),
                                          {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), 0},
                                          Hex("70 00 09 60 00 00 C8 00 00 0C 0C 00"), body});
  EXPECT_EQ(dir_.Read("out.swf"), expected);
  // Only the user's picture and the movie are there: nothing is left beside them.
  EXPECT_EQ(dir_.AllFiles(), (std::vector<std::string>{"a.jpg", "out.swf"}));
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(SwfMovieTest, TwoScenesWithACover) {
  AddScene(*project_, Picture("a.jpg"), 0, 0, 1000);
  AddScene(*project_, Picture("b.jpg", 240, 320, 1), 1, 250, 1000);
  std::vector<uint8_t> second = dir_.Read("b.jpg");
  Movie movie = Build();
  EXPECT_EQ(movie.frameCount, 27);
  // Scene 1 ends after its 12 frames: SetBackgroundColor, 3 tags, 12 frames.
  std::vector<uint8_t> scene2;
  for (size_t i = 16; i < movie.tags.size(); ++i) scene2.insert(scene2.end(), movie.tags[i].whole.begin(), movie.tags[i].whole.end());
  EXPECT_EQ(scene2, Concat({JpegTag(3, second), FullShape240x320(4, 3),
                            Hex("8A 06 06 02 00 04 00 1B 38 00 00 00 40 00 02 07 02 00"),
                            Hex("89 06 06 03 00 04 00 19 38 00 00 40 00 02 07 03 00"),
                            Hex("86 06 06 02 00 04 00 00 40 00 02 07 01 00"), Repeat(Hex("40 00"), 12),
                            Hex("00 00")}));
}

// Frames of a second scene's transition, and what the stage shows once it is over.
struct TransitionRun {
  int frames;
  DisplayList after;
};

TEST_F(SwfMovieTest, EveryTransitionWritesItsFramesAndLeavesOnlyTheNewPicture) {
  Picture("a.jpg");
  Picture("b.jpg", 200, 300, 1);
  for (int effect = 1; effect <= 17; ++effect) {
    for (bool withPrevious : {true, false}) {
      SCOPED_TRACE("effect " + std::to_string(effect) + (withPrevious ? " after a picture" : " first"));
      project_ = std::make_unique<ProjectData>();
      project_->stage_width = 240;
      project_->stage_height = 320;
      if (withPrevious) AddScene(*project_, dir_.File("a.jpg"), 0, 0, 0);
      AddScene(*project_, dir_.File("b.jpg"), effect, 3 * 83, 0);
      AddScene(*project_, "", 0, 0, 83);  // one still frame to look at
      Build();
      std::vector<DisplayList> frames = Played();
      ASSERT_FALSE(frames.empty());
      int expected = !withPrevious && effect >= 9 && effect <= 12 ? 0 : 3;
      EXPECT_EQ(int(frames.size()) - 1, expected) << "effect " << effect << (withPrevious ? " after a picture" : "");
      // One picture on the stage: the new one, shape of the new bitmap, alone.
      const DisplayList& still = frames.back();
      ASSERT_EQ(still.size(), 1u) << "effect " << effect;
      EXPECT_TRUE(ui_.messages.empty());
    }
  }
}

TEST_F(SwfMovieTest, CoverFromTheTopStepsAStageHeightOverFourFrames) {
  AddScene(*project_, Picture("a.jpg"), 0, 0, 0);
  AddScene(*project_, Picture("b.jpg", 240, 320, 1), 3, 4 * 83, 0);
  Movie movie = Build();
  std::vector<int32_t> ys;
  for (const Tag& tag : movie.tags) {
    if (tag.code == PLACE2 && CharacterOf(tag) == 4) ys.push_back(TranslationOf(tag).y);
  }
  EXPECT_EQ(ys, (std::vector<int32_t>{-4800, -3200, -1600, 0}));
  // The old picture stays underneath until the transition is over.
  auto frames = Played();
  for (size_t i = 0; i + 1 < frames.size(); ++i) EXPECT_EQ(frames[i].count(1), 1u);
}

TEST_F(SwfMovieTest, PushMovesEachPictureOnADepthOfItsOwn) {
  AddScene(*project_, Picture("a.jpg"), 0, 0, 0);
  AddScene(*project_, Picture("b.jpg", 240, 320, 1), 5, 2 * 83, 0);
  Movie movie = Build();
  // After scene 1: RemoveObject2 of the old depth, the new bitmap and shape, then frame 1
  // with the new picture at depth 2 and the old one above it at depth 3 (a depth holds one
  // character, so players would drop a second placement on depth 2), the removal of both,
  // then the last frame alone.
  std::vector<std::string> seen;
  for (size_t i = 4; i < movie.tags.size(); ++i) {
    const Tag& tag = movie.tags[i];
    if (tag.code == PLACE2) {
      seen.push_back("place " + std::to_string(CharacterOf(tag)) + "@" + std::to_string(DepthOf(tag)) + " x" +
                     std::to_string(TranslationOf(tag).x));
    } else if (tag.code == REMOVE2) {
      seen.push_back("remove " + std::to_string(DepthOf(tag)));
    } else if (tag.code == SHOW_FRAME) {
      seen.push_back("frame");
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"remove 1", "place 4@2 x-2400", "place 2@3 x2400", "frame",
                                            "remove 2", "remove 3", "place 4@2 x0", "frame"}));
}

TEST_F(SwfMovieTest, SplitQuartersDriftApartStepByStep) {
  AddScene(*project_, Picture("a.jpg"), 0, 0, 0);
  AddScene(*project_, Picture("b.jpg", 240, 320, 1), 9, 3 * 83, 0);
  Movie movie = Build();
  std::vector<std::pair<int32_t, int32_t>> offsets;
  std::vector<Bounds> pieces;
  for (const Tag& tag : movie.tags) {
    if (tag.code == DEFINE_SHAPE) {
      pieces.push_back(BoundsOf(tag));
      EXPECT_EQ(BitmapOf(tag), 1);  // the old picture's bitmap
    }
    if (tag.code == PLACE2 && DepthOf(tag) > 2) offsets.push_back({TranslationOf(tag).x, TranslationOf(tag).y});
  }
  ASSERT_EQ(offsets.size(), 12u);
  // Step = (120 / 3) * 20 = 800 twips sideways, (160 / 3) * 20 = 1060 up and down.
  EXPECT_EQ(offsets[0], std::make_pair(0, 0));
  EXPECT_EQ(offsets[4], std::make_pair(-800, -1060));
  EXPECT_EQ(offsets[11], std::make_pair(1600, 2120));
  EXPECT_EQ(pieces[3].xMin, 120 * 20);
  EXPECT_EQ(pieces[3].yMax, 320 * 20);
}

TEST_F(SwfMovieTest, FadeAlphaTermsForFiveFramesAndForAStepOfZero) {
  const std::pair<int, std::vector<int32_t>> cases[] = {
      {5, {-51, -102, -153, -204, -255}},
      {300, std::vector<int32_t>(300, 0)},
  };
  for (const auto& [frames, alphas] : cases) {
    project_ = std::make_unique<ProjectData>();
    project_->stage_width = 240;
    project_->stage_height = 320;
    AddScene(*project_, Picture("a.jpg"), 0, 0, 0);
    AddScene(*project_, Picture("b.jpg", 240, 320, 1), 12, frames * 83, 0);
    Movie movie = Build();
    std::vector<int32_t> seen;
    for (const Tag& tag : movie.tags) {
      if (tag.code == PLACE2 && (tag.body[0] & 0x08)) seen.push_back(AlphaOf(tag));
    }
    EXPECT_EQ(seen, alphas) << frames;
  }
}

TEST_F(SwfMovieTest, SpreadRectanglesGrowFromTheirCorner) {
  const struct {
    int effect;
    int frames;
    Bounds first;  // the first revealed rectangle, in pixels
  } cases[] = {
      {13, 3, {0, 60, 0, 80}},
      {16, 3, {180, 240, 240, 320}},
      {17, 3, {90, 150, 120, 200}},   // centre: halves of 60 and 80 around (120, 160)
      {13, 1, {0, 120, 0, 160}},      // one frame: half the picture
  };
  for (const auto& c : cases) {
    project_ = std::make_unique<ProjectData>();
    project_->stage_width = 240;
    project_->stage_height = 320;
    AddScene(*project_, Picture("a.jpg"), c.effect, c.frames * 83 + 40, 0);
    Movie movie = Build();
    std::vector<Bounds> drawn;
    for (const Tag& tag : movie.tags) {
      if (tag.code != DEFINE_SHAPE2) continue;
      // The outline: move to bottom-right, then up (top - bottom) and left (left - right).
      std::vector<uint8_t> records = ShapeRecordsOf(tag);
      swf_test::BitReader bits(records);
      bits.Unsigned(6);
      int n = int(bits.Unsigned(5));
      int32_t right = bits.Signed(n) / 20, bottom = bits.Signed(n) / 20;
      auto edges = EdgesOf(records);
      drawn.push_back({right + edges[1].delta / 20, right, bottom + edges[0].delta / 20, bottom});
    }
    ASSERT_EQ(int(drawn.size()), c.frames + 1) << c.effect;
    EXPECT_EQ(drawn[0].xMin, c.first.xMin) << c.effect;
    EXPECT_EQ(drawn[0].xMax, c.first.xMax) << c.effect;
    EXPECT_EQ(drawn[0].yMin, c.first.yMin) << c.effect;
    EXPECT_EQ(drawn[0].yMax, c.first.yMax) << c.effect;
    EXPECT_EQ(drawn.back().xMax - drawn.back().xMin, 240);  // the full shape comes last
  }
}

TEST_F(SwfMovieTest, CaptionGoesBeforeTheNextTransitionAndScenesWithoutPictureKeepTheLast) {
  AddScene(*project_, Picture("a.jpg"), 0, 0, 1000);
  SetFixedText(project_->Scene(0).text, "字幕");
  AddScene(*project_, "", 0, 0, 500);   // no picture: keeps a.jpg, 6 frames
  AddScene(*project_, "", 0, 0, 50);    // 50 ms: no frame at all
  AddScene(*project_, Picture("b.jpg", 240, 320, 1), 1, 166, 0);
  Movie movie = Build();
  EXPECT_EQ(movie.frameCount, 12 + 6 + 0 + 2);
  auto codes = Codes(movie);
  size_t captionRemoved = 0, nextPicture = 0;
  for (size_t i = 0; i < movie.tags.size(); ++i) {
    if (movie.tags[i].code == REMOVE2 && DepthOf(movie.tags[i]) == TEXT_DEPTH && !captionRemoved) captionRemoved = i;
    if (movie.tags[i].code == BITS_JPEG2) nextPicture = i;
  }
  EXPECT_GT(captionRemoved, 0u);
  EXPECT_LT(captionRemoved, nextPicture);
  auto frames = Played();
  // During the scene without a picture, a.jpg stays at depth 1 and the caption is gone.
  EXPECT_EQ(frames[12], (DisplayList{{1, 2}}));
  EXPECT_EQ(frames[0], (DisplayList{{1, 2}, {100, 4}}));
}

// Where the preview seeks to show a scene: the frames written before it, which leave out the
// transition of a first split or fade and of a scene without a picture.
TEST_F(SwfMovieTest, SceneStartFramesCountTheFramesWrittenBeforeEachScene) {
  AddScene(*project_, Picture("a.jpg"), 9, 500, 1000);  // split of the first picture: 12 frames
  AddScene(*project_, "", 1, 500, 500);                 // no picture, no transition: 6
  AddScene(*project_, "", 0, 0, 50);                    // none
  AddScene(*project_, Picture("b.jpg", 240, 320, 1), 1, 166, 0);  // 2 transition frames
  AddScene(*project_, Picture("c.jpg", 240, 320, 2), 12, 250, 1000);  // 3 + 12
  std::vector<int32_t> starts = {99};
  SwfMovieOptions options;
  options.sceneStartFrames = &starts;
  ASSERT_TRUE(BuildSwfMovie(*project_, dir_.File("out.swf"), false, dir_.Path(), settings_, options));
  EXPECT_EQ(starts, (std::vector<int32_t>{0, 12, 18, 18, 20}));
  EXPECT_EQ(ParseMovie(dir_.Read("out.swf")).frameCount, 20 + 15 + 6);  // and the credit's 6
}

// Offsets typed far beyond any stage stop at the offset limit instead of overflowing twips.
TEST_F(SwfMovieTest, OffsetsFarOffTheStageStopAtTheLimit) {
  AddScene(*project_, Picture("a.jpg"), 0, 0, 83);
  SceneData& scene = project_->Scene(0);
  scene.image_x = 200000000;
  scene.image_y = -200000000;
  SetFixedText(scene.text, "far");
  scene.text_x = INT32_MAX;
  scene.text_y = INT32_MIN;
  Movie movie = Build();
  std::map<uint16_t, std::pair<int32_t, int32_t>> placed;
  for (const Tag& tag : movie.tags) {
    if (tag.code == PLACE2) placed[DepthOf(tag)] = {TranslationOf(tag).x, TranslationOf(tag).y};
  }
  const int32_t limit = MAX_SCENE_OFFSET * 20;
  EXPECT_EQ(placed[1], std::make_pair(limit, -limit));
  EXPECT_EQ(placed[TEXT_DEPTH], std::make_pair(limit, -limit));
}

// The header counts frames in 16 bits: a show longer than that is refused, not written with
// a count that wrapped.
TEST_F(SwfMovieTest, AShowOfMoreFramesThanTheHeaderCountsIsNotWritten) {
  for (int i = 0; i < 182; ++i) AddScene(*project_, "", 0, 0, MAX_DURATION_MS);  // 182 x 361 frames
  EXPECT_FALSE(BuildSwfMovie(*project_, dir_.File("out.swf"), false, dir_.Path(), settings_));
  EXPECT_FALSE(dir_.Has("out.swf"));
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{GeneralErrorText(GENE_DATA_TOO_LARGE)});
  project_->scene_count = 181;  // 65341 frames and the credit's 6
  EXPECT_TRUE(BuildSwfMovie(*project_, dir_.File("out.swf"), false, dir_.Path(), settings_));
  EXPECT_EQ(ParseMovie(dir_.Read("out.swf")).frameCount, 181 * 361 + 6);
}

TEST_F(SwfMovieTest, FiveScenesEndWithTheCreditFourDoNot) {
  for (int scenes : {4, 5}) {
    project_ = std::make_unique<ProjectData>();
    project_->stage_width = 240;
    project_->stage_height = 320;
    for (int i = 0; i < scenes; ++i) AddScene(*project_, "", 0, 0, 83);
    SetFixedText(project_->Scene(scenes - 1).text, "end");
    Movie movie = Build();
    int texts = Count(movie, EDIT_TEXT);
    if (scenes == 4) {
      EXPECT_EQ(texts, 1);
      EXPECT_EQ(movie.frameCount, 4);
      continue;
    }
    EXPECT_EQ(texts, 2);
    EXPECT_EQ(movie.frameCount, 5 + 6);
    // Font, text and its placement, then six frames and the end; the last caption stays.
    size_t n = movie.tags.size();
    std::vector<uint16_t> codes = Codes(movie);
    EXPECT_EQ(std::vector<uint16_t>(codes.end() - 10, codes.end()),
              (std::vector<uint16_t>{FONT2, EDIT_TEXT, PLACE2, 1, 1, 1, 1, 1, 1, END}));
    const Tag& credit = movie.tags[n - 9];
    std::string address(DEFAULT_CREDIT_ADDRESS);
    std::string initial(credit.body.end() - long(address.size()) - 1, credit.body.end() - 1);
    EXPECT_EQ(initial, address);
    // On a depth of its own: the caption keeps the caption depth, and a player would drop a
    // second character placed there.
    const Tag& place = movie.tags[n - 8];
    EXPECT_EQ(DepthOf(place), CREDIT_DEPTH);
    int32_t x = int32_t(240 - double(address.size()) * 18 * 0.3);
    EXPECT_EQ(TranslationOf(place).x, x * 20);
    EXPECT_EQ(TranslationOf(place).y, 305 * 20);
    EXPECT_EQ(Count(movie, REMOVE2), 0);
  }
}

TEST_F(SwfMovieTest, SoundStartsAfterTheTransitionFrames) {
  AddScene(*project_, Picture("a.jpg"), 13, 2 * 83, 166);
  // Two mono MPEG-1 frames.
  std::vector<uint8_t> mp3;
  for (int f = 0; f < 2; ++f) {
    auto frame = testing_support::PatternBytes(417, 3);
    frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x90, frame[3] = 0xC0;
    mp3.insert(mp3.end(), frame.begin(), frame.end());
  }
  dir_.Write("s.mp3", mp3);
  SetFixedText(project_->Scene(0).sound_file, dir_.File("s.mp3"));
  project_->carrier = 1;  // a phone, but the preview keeps the MP3
  Movie movie = Build(false);
  auto codes = Codes(movie);
  auto head = std::find(codes.begin(), codes.end(), STREAM_HEAD2);
  ASSERT_NE(head, codes.end());
  EXPECT_EQ(std::count(codes.begin(), head, SHOW_FRAME), 2);
  EXPECT_EQ(*(head + 1), DEFINE_SOUND);
  EXPECT_EQ(*(head + 2), START_SOUND);
  const Tag& sound = movie.tags[size_t(head - codes.begin()) + 1];
  EXPECT_EQ(sound.body[2], 0x2E);  // MP3, 44 kHz, 16 bit, mono
  EXPECT_EQ(std::vector<uint8_t>(sound.body.begin() + 9, sound.body.end()), mp3);
  // StartSound names the DefineSound's id.
  const Tag& start = movie.tags[size_t(head - codes.begin()) + 2];
  EXPECT_EQ(std::vector<uint8_t>(start.body.begin(), start.body.begin() + 2),
            std::vector<uint8_t>(sound.body.begin(), sound.body.begin() + 2));
}

TEST_F(SwfMovieTest, BadFilesAreReportedAndTheMovieIsStillFinished) {
  std::vector<uint8_t> jpeg = TestJpeg(240, 320);
  dir_.Write("text.jpg", {'t', 'e', 'x', 't'});
  dir_.Write("cut.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)));
  ASSERT_EQ(testing_support::RunTool({"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=16x16",
                                      "-frames:v", "1", "-pix_fmt", "rgb555le", dir_.File("deep16.bmp")}),
            0);
  AddScene(*project_, dir_.File("text.jpg"), 0, 0, 83);
  project_->Scene(0).fit_mode = 0;
  AddScene(*project_, dir_.File("cut.jpg"), 12, 166, 83);  // fit mode 2: embedded as it is
  AddScene(*project_, dir_.File("missing.jpg"), 1, 83, 83);
  project_->Scene(2).fit_mode = 1;
  AddScene(*project_, dir_.File("deep16.bmp"), 16, 83, 83);
  project_->Scene(3).fit_mode = 0;
  SetFixedText(project_->Scene(3).sound_file, dir_.File("missing.mp3"));
  Movie movie = Build();
  EXPECT_EQ(movie.frameCount, 4 + 2 + 1 + 1);
  EXPECT_EQ(Count(movie, BITS_JPEG2), 4);
  const std::string notLoaded = "画像ファイルを読み込めませんでした。背景色の画像を代わりに使います。";
  auto messages = ui_.MessageTexts();
  ASSERT_EQ(messages.size(), 7u);
  EXPECT_EQ(messages[0], dir_.File("text.jpg") + "\n" + notLoaded);
  EXPECT_EQ(messages[1], "JPEGファイルではないか、あるいはファイルが壊れています。");  // the cut end
  EXPECT_EQ(messages[2], dir_.File("missing.jpg"));
  EXPECT_EQ(messages[3].substr(0, 13), "GENE01000007 ");
  EXPECT_EQ(messages[4], dir_.File("deep16.bmp") + "\n" + notLoaded);
  EXPECT_EQ(messages[5], dir_.File("missing.mp3"));
  EXPECT_EQ(messages[6], "CSwfBuilder::Error");
  // The stand-in pictures are whole stage-sized JPEGs.
  for (size_t i : {0u, 2u, 3u}) {
    size_t seen = 0;
    for (const Tag& tag : movie.tags) {
      if (tag.code != BITS_JPEG2 || seen++ != i) continue;
      auto size = platform::ReadImageSize(std::vector<uint8_t>(tag.body.begin() + 6, tag.body.end()));
      ASSERT_TRUE(size) << i;
      EXPECT_EQ(size->width, 240);
      EXPECT_EQ(size->height, 320);
    }
  }
  EXPECT_EQ(dir_.AllFiles(), (std::vector<std::string>{"cut.jpg", "deep16.bmp", "out.swf", "text.jpg"}));
}

TEST_F(SwfMovieTest, PhoneMoviesEmbedTheConvertedSoundThePreviewTheMp3) {
  ASSERT_EQ(testing_support::RunTool({"sox", "-n", "-r", "44100", "-c", "1", dir_.File("tone.wav"), "synth", "0.5",
                                      "sine", "660"}),
            0);
  ASSERT_EQ(testing_support::RunTool({"lame", "--quiet", dir_.File("tone.wav"), dir_.File("tone.mp3")}), 0);
  SetFixedText(settings_.mp3_tool_path, platform::FindProgramOnPath("lame"));
  AddScene(*project_, "", 0, 0, 500);
  SetFixedText(project_->Scene(0).sound_file, dir_.File("tone.mp3"));
  dir_.WriteText("tmp_mobile.wav", "the user's");
  const struct {
    int32_t carrier;
    bool final;
    uint8_t format;
    const char* signature;
  } cases[] = {
      {1, true, 0xF0, "melo"},  // MFi
      {2, true, 0xF0, "MMMD"},  // SMAF
      {3, true, 0xF0, "MMMD"},
      {1, false, 0x2E, "\xFF"},  // the preview keeps the MP3 frames
      {0, true, 0x2E, "\xFF"},   // a PC movie too
  };
  for (const auto& c : cases) {
    project_->carrier = c.carrier;
    Movie movie = Build(c.final);
    ASSERT_EQ(Count(movie, DEFINE_SOUND), 1) << c.carrier;
    const Tag* sound = nullptr;
    for (const Tag& tag : movie.tags) {
      if (tag.code == DEFINE_SOUND) sound = &tag;
    }
    EXPECT_EQ(sound->body[2], c.format) << c.carrier << c.final;
    size_t data = c.format == 0xF0 ? 7 : 9;
    std::string start(sound->body.begin() + long(data), sound->body.begin() + long(data + std::strlen(c.signature)));
    EXPECT_EQ(start, c.signature) << c.carrier << c.final;
    if (c.format == 0xF0) {
      // The embedded data is the phone sound file itself (whose title is its file name).
      dir_.Write("ref/placeholder", {});
      std::string reference = dir_.File(c.carrier == 1 ? "ref/tmp_mobile.mld" : "ref/tmp_mobile.mmf");
      ASSERT_TRUE(ConvertSceneSound(reference, dir_.File("tone.mp3"),
                                    c.carrier == 1 ? PhoneSoundTarget::Mfi : PhoneSoundTarget::Smaf, dir_.File("ref"),
                                    settings_));
      EXPECT_EQ(std::vector<uint8_t>(sound->body.begin() + 7, sound->body.end()), dir_.Read(reference.substr(dir_.Path().size() + 1)));
    }
    // The converted file is embedded and gone, and so is the decoded sound; a file of the
    // user's named tmp_mobile.wav is left alone.
    EXPECT_FALSE(dir_.Has("tmp_mobile.mld"));
    EXPECT_FALSE(dir_.Has("tmp_mobile.mmf"));
    EXPECT_FALSE(dir_.Has(std::string("temp/") + PHONE_SOUND_WORK_FILE));
    auto users = dir_.Read("tmp_mobile.wav");
    EXPECT_EQ(std::string(users.begin(), users.end()), "the user's");
  }
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(SwfMovieTest, PhoneSoundThatCannotBeConvertedIsLeftOut) {
  AddScene(*project_, "", 0, 0, 166);
  SetFixedText(project_->Scene(0).sound_file, dir_.File("missing.mp3"));
  SetFixedText(settings_.mp3_tool_path, dir_.File("no-such-tool"));
  dir_.Write("tmp_mobile.mld", {'o', 'l', 'd'});  // left by an earlier run: never embedded
  project_->carrier = 1;
  Movie movie = Build(true);
  EXPECT_EQ(Count(movie, DEFINE_SOUND), 0);
  EXPECT_EQ(Count(movie, START_SOUND), 0);
  EXPECT_EQ(movie.frameCount, 2);
  EXPECT_FALSE(ui_.messages.empty());
}

TEST_F(SwfMovieTest, FfmpegDecodesEveryPictureOfALargeMovie) {
  // Three noisy pictures at their own size make a movie well past 2 MiB.
  for (int i = 0; i < 3; ++i) {
    std::vector<uint32_t> noise(700 * 700);
    uint32_t state = 12345u + uint32_t(i);
    for (uint32_t& p : noise) {
      state = state * 1664525u + 1013904223u;
      p = state >> 8;
    }
    dir_.Write("n" + std::to_string(i) + ".jpg", *platform::EncodeJpeg(noise, 700, 700, 100));
    AddScene(*project_, dir_.File("n" + std::to_string(i) + ".jpg"), i == 0 ? 0 : 12, 166, 166);
  }
  Movie movie = Build();
  EXPECT_GT(movie.fileLength, 2u << 20);
  EXPECT_EQ(Count(movie, BITS_JPEG2), 3);
  ASSERT_EQ(testing_support::RunTool({"ffmpeg", "-v", "error", "-xerror", "-i", dir_.File("out.swf"), "-f",
                                      "image2", dir_.File("frame%d.png")}),
            0);
  for (int i = 1; i <= 3; ++i) {
    auto size = platform::ReadImageSize(dir_.Read("frame" + std::to_string(i) + ".png"));
    ASSERT_TRUE(size) << i;
    EXPECT_EQ(size->width, 700);
  }
}

}  // namespace
