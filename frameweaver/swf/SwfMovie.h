#pragma once
// The slide show as a Flash movie (SWF 4, 12 frames per second): each scene's picture with
// its transition, its sound and its caption, and a closing credit after long shows.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "frameweaver/project/FrameweaverSettings.h"
#include "frameweaver/project/ProjectData.h"
#include "frameweaver/picture/PreparedPictureCache.h"

// The maker's address shown at the end of shows of more than four scenes (plain ASCII).
constexpr const char* DEFAULT_CREDIT_ADDRESS = "https://frameweaver.example/";

// The closing credit: dark green, over the last scene of shows of at least five scenes, its
// right end near the stage's right edge by its length in bytes, just above the bottom.
constexpr uint32_t CREDIT_COLOUR = 0x007F00;
constexpr int CREDIT_MIN_SCENES = 5;
struct CreditPlace {
  int32_t x;
  int32_t y;
};
CreditPlace ClosingCreditPlace(int32_t stageWidth, int32_t stageHeight, const std::string& address);

struct SwfMovieOptions {
  std::string creditAddress = DEFAULT_CREDIT_ADDRESS;
  // Polled between scenes; a cancelled movie is not written.
  const std::atomic<bool>* cancel = nullptr;
  // Prepared pictures kept from earlier builds (the preview's); none makes every picture anew.
  PreparedPictureCache* pictures = nullptr;
  // When given, filled with the frame (from 0) at which each scene starts: the first frame of
  // its transition, or of its still frames when it writes no transition frame. A scene of no
  // frames starts where the next one does.
  std::vector<int32_t>* sceneStartFrames = nullptr;
};

// Builds the movie of the project into outputPath. With final set, the scene sounds of a
// phone project (carriers 1-3) are converted to the phone's own format with the MP3 tool of
// the settings and embedded as device sounds; otherwise (the preview) the MP3 files go in as
// they are. programFolder holds the phone sound's work files and their "temp" folder. The
// pictures are prepared in memory, on worker threads ahead of the scene that shows them.
// Problems with single files are shown, in the order of their scenes, and the movie is
// still finished; true when the movie was written.
bool BuildSwfMovie(const ProjectData& project, const std::string& outputPath, bool final,
                   const std::string& programFolder, FrameweaverSettings& settings,
                   const SwfMovieOptions& options = {});
