#pragma once
// Screenshots of windows kept as test artefacts for a person to look at.

#include <QImage>
#include <QString>

class QWidget;

namespace testing_support {

// Shows the window, saves its picture as folder/<platform plugin>/name.png (failing the test
// when it cannot) and gives the picture back.
QImage SaveScreenshot(QWidget& window, const QString& folder, const QString& name);

}  // namespace testing_support
