#include "frameweaver/swf/SwfMovie.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "common/FileUtil.h"
#include "common/FixedText.h"
#include "common/PathUtil.h"
#include "frameweaver/phonesound/ConvertSceneSound.h"
#include "frameweaver/project/ProjectTables.h"
#include "frameweaver/swf/SwfBuilder.h"
#include "frameweaver/swf/SwfPictureWriter.h"
#include "frameweaver/swf/SwfTransitions.h"
#include "frameweaver/swf/TransitionDepths.h"

namespace {

constexpr int32_t MS_PER_FRAME = 83;
constexpr double CREDIT_SCALE = 0.3;
constexpr int32_t CREDIT_FRAMES = 6;

// The running state of the assembly between scenes.
struct MovieState {
  int32_t counter = 1;         // next character id
  int32_t stageDepth = 0;      // v: depth of the picture on the stage
  int32_t pendingRemoval = 0;  // p: depth to remove before the still frames
  int32_t depth = 1;           // u: depth counter of the transitions
  bool captionShown = false;
  int32_t previousBitmap = 0;
  PlacedPicture placed;
};

// Raises the depth counter for a new picture. A long chain of transitions would climb into
// the caption's depth: the picture on the stage then moves down to the lowest depth (between
// two frames, so nothing shows of it) and the counter starts again above it.
void RaisePictureDepth(SwfPictureWriter& pictures, MovieState& state) {
  state.depth += 1;
  if (state.depth <= HIGHEST_PICTURE_DEPTH) return;
  if (state.stageDepth > 0) {
    pictures.Builder().RemoveObject(state.stageDepth);
    pictures.Place(state.placed.shape_id, state.placed.x, state.placed.y, LOWEST_PICTURE_DEPTH);
    state.stageDepth = LOWEST_PICTURE_DEPTH;
  }
  state.depth = LOWEST_PICTURE_DEPTH + 1;
}

// Effect codes 1-17: raises the depth counter, writes the transition and takes over its
// result.
void WriteTransitionStep(SwfPictureWriter& pictures, MovieState& state, int32_t effect, int32_t frames,
                         const MoviePicture& picture) {
  if (effect >= 5 && effect <= 8 && state.stageDepth > 0) {
    pictures.Builder().RemoveObject(state.stageDepth);  // push moves its own copy of the old picture
    state.stageDepth = 0;
  }
  RaisePictureDepth(pictures, state);
  TransitionState in{frames, state.depth, state.stageDepth, state.previousBitmap, state.placed};
  TransitionResult out;
  if (effect <= 4) {
    out = WriteCoverTransition(pictures, picture, effect, in);
  } else if (effect <= 8) {
    out = WritePushTransition(pictures, picture, effect - 4, in);
  } else if (effect <= 11) {
    out = WriteSplitTransition(pictures, picture, effect, in);
  } else if (effect == 12) {
    out = WriteFadeTransition(pictures, picture, in);
  } else {
    out = WriteSpreadTransition(pictures, picture, effect - 13, in);
  }
  state.stageDepth = state.depth;
  state.pendingRemoval = out.pendingRemoval;
  state.previousBitmap = out.bitmap;
  state.placed = out.placed;
}

void WritePictureStep(SwfPictureWriter& pictures, MovieState& state, const SceneData& scene) {
  auto picture = pictures.Prepare(scene);
  if (!picture) return;
  if (scene.effect == 0) {
    if (state.stageDepth > 0) pictures.Builder().RemoveObject(state.stageDepth);
    state.stageDepth = 0;
    state.placed = WriteStillPicture(pictures, *picture, 1, state.previousBitmap);
    state.pendingRemoval = 0;
    state.stageDepth = 1;
    state.depth = 1;
    return;
  }
  int32_t frames = std::max(scene.effect_ms / MS_PER_FRAME, 1);
  WriteTransitionStep(pictures, state, scene.effect, frames, *picture);
}

// What a phone movie needs of the outside: the folder for the converted sound, the MP3
// tool, and the cancel flag.
struct PhoneSoundPlace {
  const std::string& programFolder;
  FrameweaverSettings& settings;
  const std::atomic<bool>* cancel;
};

void WriteSoundStep(CSwfBuilder& builder, MovieState& state, const std::string& soundFile, int32_t carrier,
                    bool final, const PhoneSoundPlace& phone) {
  bool phoneSound = final && carrier >= CARRIER_DOCOMO && carrier <= CARRIER_SOFTBANK;
  if (!phoneSound) {
    int32_t soundId = state.counter;
    builder.WriteSoundStreamHead();
    builder.DefineSoundMp3(state.counter, soundFile);
    builder.StartSound(soundId);
    return;
  }
  bool mfi = carrier == CARRIER_DOCOMO;
  std::string converted = JoinPath(phone.programFolder, mfi ? "tmp_mobile.mld" : "tmp_mobile.mmf");
  // A sound that could not be converted stays out of the scene (its message has been shown);
  // an older file of that name is never embedded in its place.
  RemoveFile(converted);
  if (!ConvertSceneSound(converted, soundFile, mfi ? PhoneSoundTarget::Mfi : PhoneSoundTarget::Smaf,
                         JoinPath(phone.programFolder, "temp"), phone.settings, phone.cancel) ||
      !FileExists(converted)) {
    return;
  }
  int32_t soundId = state.counter;
  builder.WriteSoundStreamHead();
  builder.DefineSoundDevice(state.counter, converted);
  RemoveFile(converted);
  builder.StartSound(soundId);
}

void WriteClosingCredit(CSwfBuilder& builder, MovieState& state, const ProjectData& project,
                        const std::string& address) {
  CreditPlace place = ClosingCreditPlace(project.stage_width, project.stage_height, address);
  builder.PutText(state.counter, address, place.x, place.y, CREDIT_DEPTH, 0, CREDIT_COLOUR, CREDIT_SCALE);
  builder.ShowFrames(CREDIT_FRAMES);
}

}  // namespace

CreditPlace ClosingCreditPlace(int32_t stageWidth, int32_t stageHeight, const std::string& address) {
  double length = static_cast<double>(address.size());
  return {static_cast<int32_t>(std::trunc(stageWidth - length * 18 * CREDIT_SCALE)),
          static_cast<int32_t>(std::trunc(stageHeight - 10.2 - 4))};
}

bool BuildSwfMovie(const ProjectData& project, const std::string& outputPath, bool final,
                   const std::string& programFolder, FrameweaverSettings& settings,
                   const SwfMovieOptions& options) {
  CSwfBuilder builder;
  builder.SetStageSize(project.stage_width, project.stage_height);
  builder.SetBgColor(project.bg_color);
  builder.BeginMovie();
  MovieState state;
  const int sceneCount = std::clamp(project.scene_count, 0, MAX_SCENES);
  SwfPictureWriter pictures(builder, state.counter, project, sceneCount, options.pictures);
  if (options.sceneStartFrames) options.sceneStartFrames->clear();
  for (int i = 0; i < sceneCount; ++i) {
    if (options.cancel && options.cancel->load()) return false;
    if (options.sceneStartFrames) options.sceneStartFrames->push_back(builder.FrameCount());
    const SceneData& scene = project.Scene(i);
    if (state.captionShown) {
      builder.RemoveObject(TEXT_DEPTH);
      state.captionShown = false;
    }
    if (PlacesPicture(scene)) WritePictureStep(pictures, state, scene);  // unknown effect codes place nothing
    std::string sound = FixedText(scene.sound_file);
    if (!sound.empty()) {
      WriteSoundStep(builder, state, sound, project.carrier, final, {programFolder, settings, options.cancel});
    }
    std::string caption = FixedText(scene.text);
    if (!caption.empty()) {
      builder.PutText(state.counter, caption, LimitedSceneOffset(scene.text_x), LimitedSceneOffset(scene.text_y), TEXT_DEPTH, 0, scene.text_color, 1.0);
      state.captionShown = true;
    }
    if (state.pendingRemoval > 0) {
      builder.RemoveObject(state.pendingRemoval);
      state.pendingRemoval = 0;
    }
    builder.ShowFrames(scene.duration_ms / MS_PER_FRAME);
  }
  // The last caption stays beside the credit.
  if (sceneCount >= CREDIT_MIN_SCENES) WriteClosingCredit(builder, state, project, options.creditAddress);
  builder.EndMovie();
  return builder.SaveToFile(outputPath);
}
