#pragma once
// A video as the browser of today plays it: headless Chromium opens a page served on
// 127.0.0.1 by the test with the video in a <video> element, waits until it can play, seeks
// to the middle and hands back the picture it then shows, read from the element.

#include <string>

#include "tests/support/ShownFrames.h"

namespace testing_support {

struct BrowserPlayback {
  bool canPlay = false;
  double duration = 0;    // as the element reports it, in seconds
  double shownAt = 0;     // the element's time after the seek to the middle
  ShownFrame middle;      // the picture shown there; 0 x 0 when none came
  std::string report;     // what the page said, for failure messages
};

// video and profileFolder are paths as the file system spells them; Chromium keeps its
// profile in profileFolder, which must be new.
BrowserPlayback PlayInChromium(const std::string& video, const std::string& profileFolder);

}  // namespace testing_support
