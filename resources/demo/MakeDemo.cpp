// fw-make-demo FOLDER: writes a small demo show into FOLDER (made when missing): pictures
// drawn here, tones encoded with the MP3 tool (lame), demo.fwb pointing at them and demo.fwx
// carrying them, with several transitions and captions. The program folder is assembled with
// it, and the installation takes its demo.fwx.

#include <memory>
#include <string>
#include <vector>

#include "common/FileUtil.h"
#include "common/FixedText.h"
#include "common/PathUtil.h"
#include "frameweaver/project/ProjectFiles.h"
#include "platform/process/ProgramSearch.h"
#include "resources/MakerMain.h"
#include "resources/SampleMedia.h"

namespace {

constexpr int32_t WIDTH = 320;
constexpr int32_t HEIGHT = 240;

bool MakeDemo(const std::string& folder) {
  std::string lame = platform::FindProgramOnPath("lame");

  struct DemoScene {
    const char* name;
    int32_t effect;
    int32_t durationMs;
    const char* caption;
    double tone;  // 0 = no sound
  };
  const DemoScene scenes[] = {
      {"夜明け", 12, 2000, "Frameweaver へようこそ", 261.63},
      {"市松", 1, 2000, "絵と音と字幕で", 0},
      {"波紋", 9, 2000, "", 329.63},
      {"波", 6, 2000, "切り替え効果は17種類", 0},
      {"月", 17, 2000, "", 392.0},
      {"夕焼け", 14, 2500, "おしまい", 523.25},
  };

  auto project = std::make_unique<ProjectData>();
  project->stage_width = WIDTH;
  project->stage_height = HEIGHT;
  project->portrait = 0;
  project->server_convertible = 1;
  project->bg_color = 0x000000;
  for (size_t i = 0; i < std::size(scenes); ++i) {
    const DemoScene& demo = scenes[i];
    std::string picture = JoinPath(folder, "picture" + std::to_string(i + 1) + ".jpg");
    if (!WriteSamplePicture(static_cast<int>(i), WIDTH, HEIGHT, picture)) return false;
    SceneData& scene = project->Scene(project->scene_count++);
    SetSceneDefaults(scene);
    SetFixedText(scene.name, demo.name);
    SetFixedText(scene.image_file, picture);
    SetFixedText(scene.text, demo.caption);
    scene.text_x = 10;
    scene.text_y = HEIGHT - 30;
    scene.text_color = 0xFFFFFF;
    scene.effect = demo.effect;
    scene.duration_ms = demo.durationMs;
    scene.effect_ms = 500;
    scene.fit_mode = 0;
    if (demo.tone > 0 && !lame.empty()) {
      std::string mp3 = JoinPath(folder, "tone" + std::to_string(i + 1) + ".mp3");
      if (WriteChordMp3(lame, demo.tone, mp3)) SetFixedText(scene.sound_file, mp3);
    }
  }
  // The packed show carries its pictures and sounds, so it opens from wherever it was
  // installed; the local one names them where they were made.
  return SaveLocalProject(JoinPath(folder, "demo.fwb"), *project) &&
         SavePackedProject(JoinPath(folder, "demo.fwx"), *project);
}

}  // namespace

int main(int argc, char** argv) { return RunMaker(argc, argv, "fw-make-demo", MakeDemo); }
