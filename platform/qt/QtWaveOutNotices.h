#pragma once
// Done notices of an output device carried to a window's thread as queued events, the way
// the old devices posted them to a window.

#include <QObject>
#include <functional>

#include "platform/audio/WaveOut.h"

namespace platform {

// A callback for WaveOutDriver::Open that posts every notice to receiver's thread, where
// handler then runs. receiver must outlive the device; notices still queued when receiver
// is destroyed are dropped with it.
WaveOutDoneCallback QueuedWaveOutNotices(QObject* receiver,
                                         std::function<void(WaveOutBuffer*)> handler);

}  // namespace platform
