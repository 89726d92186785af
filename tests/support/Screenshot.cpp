/*
 * Grabs a widget as a 32-bit RGB image, writes it as a PNG and returns that same image.
 */
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QWidget>

namespace testing_support {

QImage SaveScreenshot(QWidget& window, const QString& folder, const QString& name) {
  window.show();
  // Handles the events queued by show() before the window is grabbed.
  QApplication::processEvents();
  QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  QString platformFolder = folder + QStringLiteral("/") + QGuiApplication::platformName();
  QDir().mkpath(platformFolder);
  EXPECT_TRUE(shot.save(platformFolder + QStringLiteral("/") + name + QStringLiteral(".png")));
  return shot;
}

}  // namespace testing_support
