#pragma once
// The player's failure messages, each shown in a plain OK box where the failure happens.

enum PlaybackMessage {
  PLAYBACK_NO_DEVICE = 1,         // the format query failed
  PLAYBACK_ALREADY_OPEN,          // open while already open
  PLAYBACK_OPEN_FAILED,
  PLAYBACK_CLOSE_FAILED,
  PLAYBACK_PRIME_PREPARE_FAILED,  // priming the ring
  PLAYBACK_WRITE_FAILED,          // priming or re-queueing
  PLAYBACK_UNPREPARE_FAILED,      // re-queueing
  PLAYBACK_REQUEUE_PREPARE_FAILED,
  PLAYBACK_NO_MEMORY,             // the ring
};

void ShowPlaybackMessage(PlaybackMessage code);
