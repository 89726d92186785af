// fw-make-library FOLDER: writes into FOLDER (the program folder's "Library") the sample material of the material
// library: a dozen pictures drawn here and a few short chords encoded to MP3 with lame.

#include <cstdio>
#include <string>

#include "common/PathUtil.h"
#include "platform/process/ProgramSearch.h"
#include "resources/MakerMain.h"
#include "resources/SampleMedia.h"

namespace {

constexpr int32_t WIDTH = 320;
constexpr int32_t HEIGHT = 240;

const char* const PICTURES[SAMPLE_PICTURE_KINDS] = {
    "dawn.jpg",  "checkerboard.jpg", "rings.jpg", "waves.jpg",  "moon.jpg",  "dusk.jpg",
    "hills.jpg", "stripes.jpg",      "sunset.jpg", "plasma.jpg", "tiles.jpg", "stars.jpg",
};

struct Chord {
  const char* name;
  double root;  // Hz
};
const Chord SOUNDS[] = {{"chord_c.mp3", 261.63}, {"chord_e.mp3", 329.63}, {"chord_g.mp3", 392.0},
                        {"chord_high_c.mp3", 523.25}};

bool MakeLibrary(const std::string& library) {
  for (int i = 0; i < SAMPLE_PICTURE_KINDS; ++i) {
    if (!WriteSamplePicture(i, WIDTH, HEIGHT, JoinPath(library, PICTURES[i]))) return false;
  }
  std::string lame = platform::FindProgramOnPath("lame");
  if (lame.empty()) {
    std::fprintf(stderr, "fw-make-library: lame is not installed; the library gets no sounds\n");
    return true;
  }
  for (const Chord& sound : SOUNDS) {
    if (!WriteChordMp3(lame, sound.root, JoinPath(library, sound.name))) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) { return RunMaker(argc, argv, "fw-make-library", MakeLibrary); }
