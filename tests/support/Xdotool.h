#pragma once
// Drives the real pointer and keyboard of an X server with xdotool while the program's windows
// keep handling their events, then lets them settle.

#include <QString>
#include <QStringList>

namespace testing_support {

// Fails the test when xdotool cannot be run or reports an error.
void RunXdotool(const QStringList& arguments);

// What xdotool prints (window ids, names, geometry); empty when a search finds nothing. Fails
// the test when xdotool cannot be run.
QString XdotoolOutput(const QStringList& arguments);

}  // namespace testing_support
