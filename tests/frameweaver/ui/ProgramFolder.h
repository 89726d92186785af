#pragma once
// The program folder the window tests start Frameweaver in.

#include <string>

#include "tests/support/TempFolder.h"

namespace frameweaver_test {

// What the window shows at its start: the dummy movie and picture, and the skin, taken from
// the build's data folder.
void AddWindowData(const testing_support::TempFolder& folder, const std::string& distData);

// setup.ini as a first start leaves it, so that the program takes the folder as used before.
void WriteUsedBeforeSettings(const testing_support::TempFolder& folder);

}  // namespace frameweaver_test
