#pragma once
// Frameweaver's first start as a new user meets it under X: the output settings dialog, then
// the main window with the wizard over it.

#include <gtest/gtest.h>

#include <QImage>

#include "tests/frameweaver/ui/FrameweaverXSession.h"
#include "tests/support/XProgram.h"

namespace frameweaver_x11 {

// The output settings dialog kept as a screenshot and answered with OK, then the wizard closed
// with Escape. The main window; the dialog's picture when asked for.
inline XWindow PassFirstStart(testing_support::XProgram& program, const char* settingsScreenshot,
                              QImage* settingsPicture = nullptr) {
  XWindow settings = program.WaitForWindow(QStringLiteral("出力設定"));
  QImage picture = program.Screenshot(settings, settingsScreenshot);
  if (settingsPicture) *settingsPicture = picture;
  program.Click(settings, OUTPUT_SETTINGS_OK);
  XWindow main = program.WaitForWindow(MAIN_TITLE);
  XWindow wizard = program.WaitForWindow(QStringLiteral("ウィザード"));
  program.Keys(wizard, {QStringLiteral("Escape")});
  EXPECT_TRUE(program.WaitUntilGone(wizard));
  return main;
}

}  // namespace frameweaver_x11
