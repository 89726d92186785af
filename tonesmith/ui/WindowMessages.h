#pragma once
// Tonesmith's own window messages, posted to the main window as Qt events of these types.

#include <QEvent>

enum TonesmithWindowMessage {
  UM_PLAY_RANGE = 32769,  // from the range dialog: play the selected range
  UM_STOP_PLAY = 32770,   // from the range dialog: stop playing
};

static_assert(int{UM_PLAY_RANGE} > int{QEvent::User} && int{UM_STOP_PLAY} < int{QEvent::MaxUser},
              "the message numbers are free Qt event types");
