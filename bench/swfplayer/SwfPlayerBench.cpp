// The preview player timed on one movie, and the AVI path's frame renderer on the project the
// movie was made from:
//   swfplayer_bench play MOVIE        every frame drawn in order (seconds, frames)
//   swfplayer_bench jumps MOVIE       200 jumps to random frames, each drawn: the mean time of
//                                     a jump, and the mean time of drawing one frame whose
//                                     pictures are already decoded (milliseconds)
//   swfplayer_bench frames PROJECT DIR  RenderSceneFrames into DIR (seconds, frames)
// Each prints one line "NAME VALUE..." for bench/swfplayer.sh.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "frameweaver/output/SceneFrameRenderer.h"
#include "frameweaver/project/ProjectFiles.h"
#include "frameweaver/swfplayer/SwfPlayer.h"
#include "platform/ui/ConsoleUi.h"

namespace {

constexpr int JUMPS = 200;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::unique_ptr<SwfPlayer> OpenOrSay(const char* path) {
  std::string why;
  auto player = SwfPlayer::Open(path, &why);
  if (!player) std::fprintf(stderr, "swfplayer_bench: %s: %s\n", path, why.c_str());
  return player;
}

int Play(const char* path) {
  auto player = OpenOrSay(path);
  if (!player) return 1;
  auto start = std::chrono::steady_clock::now();
  uint64_t sum = 0;  // keeps the pictures from being optimised away
  do {
    sum += player->Picture().pixels[0];
  } while (player->NextFrame());
  std::printf("play %.4f %d %llu\n", Seconds(start), player->TotalFrames(), static_cast<unsigned long long>(sum & 1));
  return 0;
}

int Jumps(const char* path) {
  auto player = OpenOrSay(path);
  if (!player) return 1;
  std::mt19937 random(12);
  std::uniform_int_distribution<int32_t> anyFrame(0, player->TotalFrames() - 1);
  std::vector<int32_t> targets(JUMPS);
  for (int32_t& target : targets) target = anyFrame(random);
  uint64_t sum = 0;
  auto start = std::chrono::steady_clock::now();
  for (int32_t target : targets) {
    player->GotoFrame(target);
    sum += player->Picture().pixels[0];
  }
  double jump = Seconds(start) / JUMPS;
  // The same frames drawn again once their pictures are decoded: a change of background
  // colour makes each one be drawn anew.
  double draw = 0;
  for (size_t i = 0; i < targets.size(); ++i) {
    player->GotoFrame(targets[i]);
    player->SetBackgroundOverride(i % 2 == 0 ? 0x000000u : 0x000001u);
    auto drawStart = std::chrono::steady_clock::now();
    sum += player->Picture().pixels[0];
    draw += Seconds(drawStart);
  }
  draw /= JUMPS;
  std::printf("jumps %.3f %.3f %llu\n", jump * 1000, draw * 1000, static_cast<unsigned long long>(sum & 1));
  return 0;
}

int Frames(const char* projectPath, const char* folder) {
  platform::ConsoleUi console;
  platform::ScopedUi scope(console);
  auto project = std::make_unique<ProjectData>();
  if (!LoadLocalProject(projectPath, *project)) return 1;
  FrameRenderRequest request;
  request.basePath = std::string(folder) + "/seq_bmp.bmp";
  request.creditAddress = "https://frameweaver.example/";
  auto start = std::chrono::steady_clock::now();
  int frames = RenderSceneFrames(*project, request);
  std::printf("frames %.4f %d\n", Seconds(start), frames);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "play") == 0) return Play(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "jumps") == 0) return Jumps(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "frames") == 0) return Frames(argv[2], argv[3]);
  std::fprintf(stderr, "usage: swfplayer_bench play MOVIE | jumps MOVIE | frames PROJECT FOLDER\n");
  return 1;
}
