/*
 * Pairs each playback failure code with its text and passes the table to ShowClassMessage. The two
 * prepare failures differ by a single particle, so their texts are easily mistaken for duplicates.
 */
#include "tonesmith/PlaybackMessages.h"

#include "common/ClassMessage.h"

void ShowPlaybackMessage(PlaybackMessage code) {
  ShowClassMessage(
      "CWaveOutDevice::ErrorMsg",
      {{PLAYBACK_NO_DEVICE, "オーディオデバイスがないか、サポートされていないフォーマットです。"},
       {PLAYBACK_ALREADY_OPEN, "再生デバイスはオープン済みです。"},
       {PLAYBACK_OPEN_FAILED, "再生デバイスのオープンに失敗しました。"},
       {PLAYBACK_CLOSE_FAILED, "再生デバイスのクローズに失敗しました。"},
       {PLAYBACK_PRIME_PREPARE_FAILED, "バッファが再生用に準備できませんでした。"},
       {PLAYBACK_WRITE_FAILED, "バッファを再生キューに登録できませんでした。"},
       {PLAYBACK_UNPREPARE_FAILED, "再生用バッファの開放に失敗しました。"},
       {PLAYBACK_REQUEUE_PREPARE_FAILED, "バッファを再生用に準備できませんでした。"},
       {PLAYBACK_NO_MEMORY, "バッファの確保に失敗しました。"}},
      code);
}
