#pragma once
// A window manager on the X server the test runs under, as on a desktop: windows get frames,
// a new window takes the focus, and keys go to the focused window, not to the one under the
// pointer. Started once for the test program and left running; it ends with the X server.

namespace testing_support {

// Fails the test when no window manager takes the screen.
void EnsureWindowManager();

}  // namespace testing_support
