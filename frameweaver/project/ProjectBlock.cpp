/*
 * Converts a project to and from a binary block: a 52-byte header, the scene records and a 4-byte
 * background colour. BuildProjectBlock writes the fields one by one, and ParseProjectBlock reads
 * them in the same order, checks them and only then fills its result. AdoptLoadedProject copies
 * such a result into another project. Nothing in the block names its fields, so the writing and
 * reading sides must change together.
 */
#include "frameweaver/project/ProjectBlock.h"

#include <algorithm>
#include <cstring>

#include "common/ByteReader.h"
#include "common/ByteWriter.h"
#include "common/FixedText.h"
#include "frameweaver/project/ProjectTables.h"

namespace {

// The largest stage any sensible movie has; beyond it a damaged file would ask for
// unbounded frame memory.
constexpr int32_t MAX_STAGE_SIDE = 8192;

// Writes each text field at its full array size, whatever the length of the text, so all scene
// records are equally long and the block's size follows from the scene count. The casts to
// unsigned keep the bits: -1 goes out as four FF bytes and comes back as -1.
void WriteScene(ByteWriter& out, const SceneData& scene) {
  out.Bytes(std::span(reinterpret_cast<const uint8_t*>(scene.name), sizeof scene.name));
  out.LE32(static_cast<uint32_t>(scene.duration_ms));
  out.Bytes(std::span(reinterpret_cast<const uint8_t*>(scene.image_file), sizeof scene.image_file));
  out.Bytes(std::span(reinterpret_cast<const uint8_t*>(scene.sound_file), sizeof scene.sound_file));
  out.LE32(static_cast<uint32_t>(scene.effect));
  out.LE32(static_cast<uint32_t>(scene.effect_ms));
  out.LE32(static_cast<uint32_t>(scene.image_x));
  out.LE32(static_cast<uint32_t>(scene.image_y));
  out.Bytes(std::span(reinterpret_cast<const uint8_t*>(scene.text), sizeof scene.text));
  out.LE32(static_cast<uint32_t>(scene.text_x));
  out.LE32(static_cast<uint32_t>(scene.text_y));
  out.LE32(scene.text_color);
  out.LE32(static_cast<uint32_t>(scene.base_point));
  out.LE32(static_cast<uint32_t>(scene.fit_mode));
}

// Takes the length from the array itself, so the number of bytes read cannot differ from the
// field. When the reader gives nothing, the field keeps the zeros that ReadScene started with.
template <size_t N>
void ReadText(ByteReader& in, char (&field)[N]) {
  auto bytes = in.Bytes(N);
  if (!bytes.empty()) std::memcpy(field, bytes.data(), N);
}

// Reads the fields in exactly the order of WriteScene. The values are taken as they come;
// SceneProblem judges them afterwards.
SceneData ReadScene(ByteReader& in) {
  SceneData scene{};
  ReadText(in, scene.name);
  scene.duration_ms = in.LE32Signed();
  ReadText(in, scene.image_file);
  ReadText(in, scene.sound_file);
  scene.effect = in.LE32Signed();
  scene.effect_ms = in.LE32Signed();
  scene.image_x = in.LE32Signed();
  scene.image_y = in.LE32Signed();
  ReadText(in, scene.text);
  scene.text_x = in.LE32Signed();
  scene.text_y = in.LE32Signed();
  scene.text_color = in.LE32();
  scene.base_point = in.LE32Signed();
  scene.fit_mode = in.LE32Signed();
  return scene;
}

// What is wrong with a scene record, or empty when nothing is.
std::string SceneProblem(const SceneData& scene, int index) {
  // The index counts from 0 but the message from 1, so index 0 is reported as シーン1.
  std::string which = "シーン" + std::to_string(index + 1) + "の";
  // The fields were copied at full length and may hold no NUL; using such a field as a C string
  // would read past its array.
  if (!IsTerminated(scene.name) || !IsTerminated(scene.image_file) ||
      !IsTerminated(scene.sound_file) || !IsTerminated(scene.text)) {
    return which + "文字列が終わっていません。";
  }
  if (!IsValidEffect(scene.effect)) return which + "切り替え効果の番号が範囲外です。";
  if (!IsValidBasePoint(scene.base_point)) return which + "基点の番号が範囲外です。";
  if (!IsValidFitMode(scene.fit_mode)) return which + "調整の番号が範囲外です。";
  // The editor cuts times above the limit but sets no lower one, so only the upper is held.
  if (scene.duration_ms > MAX_DURATION_MS) return which + "表示時間が30000ミリ秒を超えています。";
  if (scene.effect_ms > MAX_DURATION_MS) return which + "切り替え時間が30000ミリ秒を超えています。";
  for (int32_t offset : {scene.image_x, scene.image_y, scene.text_x, scene.text_y}) {
    // A value that the limiter would change is out of range. Asking the limiter itself keeps this
    // check in step with it.
    if (offset != LimitedSceneOffset(offset)) {
      return which + "位置が範囲外です(" + std::to_string(-MAX_SCENE_OFFSET) + "～" +
             std::to_string(MAX_SCENE_OFFSET) + ")。";
    }
  }
  return {};
}

}  // namespace

std::vector<uint8_t> BuildProjectBlock(const ProjectData& project) {
  // Only the first scene_count records are in use. The count must lie between 0 and the size of
  // the array, because first() requires it and the cast would make a negative count huge.
  return BuildProjectBlock(project, std::span(project.scenes).first(static_cast<size_t>(project.scene_count)));
}

// Writes the scenes it is given and their number; project.scene_count and project.scenes are not
// used here, so the scenes may come from elsewhere.
std::vector<uint8_t> BuildProjectBlock(const ProjectData& project, std::span<const SceneData> scenes) {
  ByteWriter out;
  out.LE32(static_cast<uint32_t>(project.stage_height));       // stage_height
  out.LE32(static_cast<uint32_t>(project.stage_width));        // stage_width
  out.LE32(static_cast<uint32_t>(scenes.size()));              // scene_count
  out.LE32(static_cast<uint32_t>(project.portrait));           // portrait
  out.LE32(static_cast<uint32_t>(project.server_convertible)); // server_convertible
  out.LE32(static_cast<uint32_t>(project.carrier));            // carrier
  out.Zeros(28);                                               // reserved
  for (const SceneData& scene : scenes) WriteScene(out, scene);
  out.LE32(project.bg_color);                                  // bg_color
  return out.Take();
}

bool ParseProjectBlock(std::span<const uint8_t> block, ProjectData& out, std::string& problem) {
  ByteReader in(block);
  int32_t height = in.LE32Signed();
  int32_t width = in.LE32Signed();
  int32_t count = in.LE32Signed();
  int32_t portrait = in.LE32Signed();
  int32_t convertible = in.LE32Signed();
  int32_t carrier = in.LE32Signed();
  in.Skip(28);
  // One test covers all the header reads above; their values mean nothing until it has passed.
  if (!in.Ok()) {
    problem = "ファイルが短すぎます。";
    return false;
  }
  // Comes before the size calculation that uses the count, and also keeps the final copy within
  // out.scenes.
  if (count < 0 || count > MAX_SCENES) {
    problem = "シーンの数(" + std::to_string(count) + ")が0～256の範囲外です。";
    return false;
  }
  // The size must match exactly, so left-over bytes are refused as well as missing ones. The scene
  // and colour reads below rely on this and do not ask in.Ok() again.
  if (block.size() != ProjectBlockSize(count)) {
    problem = "ファイルの大きさがシーンの数と合いません。";
    return false;
  }
  // A side of 8192 is still accepted; 8193 is not.
  if (width <= 0 || height <= 0 || width > MAX_STAGE_SIDE || height > MAX_STAGE_SIDE) {
    problem = "ステージの大きさが正しくありません。";
    return false;
  }
  if (!IsValidCarrier(carrier)) {
    problem = "出力先の番号が範囲外です。";
    return false;
  }
  std::vector<SceneData> scenes;
  for (int i = 0; i < count; ++i) {
    scenes.push_back(ReadScene(in));
    // The first faulty scene ends the parse, and its text is the problem reported.
    problem = SceneProblem(scenes.back(), i);
    if (!problem.empty()) return false;
  }
  // The colour follows the last scene, so it can be read only after all the records have been
  // consumed.
  uint32_t background = in.LE32();

  // Nothing below refuses the block any more. As out is first changed here, a refused block leaves
  // the caller's project as it was.
  out.stage_height = height;
  out.stage_width = width;
  out.scene_count = count;
  out.portrait = portrait;
  out.server_convertible = convertible;
  out.carrier = carrier;
  out.bg_color = background;
  // Scenes of out beyond the count keep what they held before, so readers must go by scene_count.
  std::copy(scenes.begin(), scenes.end(), out.scenes.begin());
  return true;
}

// Takes over the header values and the scenes in use, and leaves everything else in project alone,
// including its scenes past the new count. loaded must have a scene_count that fits the array, as
// it does after a successful ParseProjectBlock.
void AdoptLoadedProject(ProjectData& project, const ProjectData& loaded) {
  project.stage_height = loaded.stage_height;
  project.stage_width = loaded.stage_width;
  project.scene_count = loaded.scene_count;
  project.portrait = loaded.portrait;
  project.server_convertible = loaded.server_convertible;
  project.carrier = loaded.carrier;
  project.bg_color = loaded.bg_color;
  std::copy_n(loaded.scenes.begin(), loaded.scene_count, project.scenes.begin());
}
