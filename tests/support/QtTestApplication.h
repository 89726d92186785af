#pragma once
// The application object that widget tests under GoogleTest need, made once for the whole
// program, with the Japanese font names mapped as the programs map them.

namespace testing_support {

void EnsureQtApplication();

}  // namespace testing_support
