// fw-make-demo FOLDER: writes a small demo show into FOLDER (made when missing): pictures
// drawn here, tones encoded with the MP3 tool (lame), and demo.fwb pointing at them, with
// several transitions and captions. The build runs it when it assembles the program folder.

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/FileUtil.h"
#include "common/FixedText.h"
#include "common/PathUtil.h"
#include "common/WaveSound.h"
#include "frameweaver/output/ToolRunner.h"
#include "frameweaver/project/ProjectFiles.h"
#include "platform/image/ImageCodec.h"
#include "platform/process/ProgramSearch.h"
#include "resources/MakerMain.h"

namespace {

constexpr int32_t WIDTH = 320;
constexpr int32_t HEIGHT = 240;
constexpr double PI = 3.14159265358979323846;

uint32_t Rgb(int r, int g, int b) {
  auto clamp = [](int v) { return static_cast<uint32_t>(std::min(255, std::max(0, v))); };
  return clamp(r) | (clamp(g) << 8) | (clamp(b) << 16);
}

// Six pictures, each its own pattern of colour.
uint32_t PicturePixel(int picture, int x, int y) {
  double fx = static_cast<double>(x) / WIDTH, fy = static_cast<double>(y) / HEIGHT;
  double cx = fx - 0.5, cy = fy - 0.5, r = std::sqrt(cx * cx + cy * cy);
  switch (picture) {
    case 0: return Rgb(static_cast<int>(255 * fx), static_cast<int>(255 * fy), 160);          // dawn gradient
    case 1: return ((x / 40 + y / 40) % 2) ? Rgb(240, 200, 60) : Rgb(40, 90, 200);           // checkerboard
    case 2: return Rgb(static_cast<int>(128 + 127 * std::sin(r * 40)), 80, static_cast<int>(255 * (1 - r)));  // rings
    case 3: return Rgb(30, static_cast<int>(120 + 100 * std::sin(fx * 6 * PI)), static_cast<int>(200 * fy));  // waves
    case 4: return r < 0.3 ? Rgb(250, 250, 250) : Rgb(static_cast<int>(200 * fy), 40, 90);   // moon
    default: return Rgb(static_cast<int>(255 * (1 - fx)), static_cast<int>(180 * fy), static_cast<int>(255 * fx));
  }
}

bool WritePicture(int picture, const std::string& path) {
  std::vector<uint32_t> pixels(static_cast<size_t>(WIDTH * HEIGHT));
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x) pixels[static_cast<size_t>(y * WIDTH + x)] = PicturePixel(picture, x, y);
  auto jpeg = platform::EncodeJpeg(pixels, WIDTH, HEIGHT, 90);
  return jpeg && WriteWholeFile(path, *jpeg);
}

// A short chord that fades out, as a 16-bit stereo WAV.
bool WriteTone(double root, const std::string& path) {
  constexpr uint32_t RATE = 44100;
  constexpr size_t FRAMES = RATE * 3 / 2;
  std::vector<uint8_t> samples;
  for (size_t i = 0; i < FRAMES; ++i) {
    double t = static_cast<double>(i) / RATE;
    double v = (std::sin(2 * PI * root * t) + 0.6 * std::sin(2 * PI * root * 1.25 * t) +
                0.5 * std::sin(2 * PI * root * 1.5 * t)) * std::exp(-2.5 * t) * 9000;
    auto s = static_cast<int16_t>(v);
    for (int channel = 0; channel < 2; ++channel) {
      samples.push_back(static_cast<uint8_t>(s & 0xFF));
      samples.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
  }
  CWaveSound sound(WaveProgram::Frameweaver);
  sound.SetSamples(2, RATE, 16, std::move(samples));
  return sound.Write(path);
}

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
    if (!WritePicture(static_cast<int>(i), picture)) return false;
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
      std::string wav = JoinPath(folder, "tone" + std::to_string(i + 1) + ".wav");
      std::string mp3 = StripExtension(wav) + ".mp3";
      if (WriteTone(demo.tone, wav) && RunTool(lame, EncodeMp3Arguments(wav, mp3), mp3)) {
        SetFixedText(scene.sound_file, mp3);
      }
      RemoveFile(wav);
    }
  }
  return SaveLocalProject(JoinPath(folder, "demo.fwb"), *project);
}

}  // namespace

int main(int argc, char** argv) { return RunMaker(argc, argv, "fw-make-demo", MakeDemo); }
