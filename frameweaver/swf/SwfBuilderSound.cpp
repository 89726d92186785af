// The sound tags of the SWF builder.

#include "common/ByteWriter.h"
#include "common/FileUtil.h"
#include "frameweaver/swf/Mp3FrameScanner.h"
#include "frameweaver/swf/SwfBuilder.h"
#include "frameweaver/swf/SwfMessages.h"
#include "frameweaver/swf/SwfTags.h"
#include "platform/ui/Ui.h"

namespace {

constexpr uint8_t SOUND_FORMAT_MP3 = 2;
constexpr uint8_t SOUND_FORMAT_DEVICE = 15;

}  // namespace

void CSwfBuilder::WriteSoundStreamHead() {
  ByteWriter body;
  body.U8(0x0F);  // reserved 0, PlaybackSoundRate 44 kHz, PlaybackSoundSize 16 bit, PlaybackSoundType stereo
  body.U8(SOUND_FORMAT_MP3 << 4 | 0x0F);  // StreamSoundCompression MP3, StreamSoundRate 44 kHz, 16 bit, stereo
  body.LE16(0);   // StreamSoundSampleCount: no SoundStreamBlock follows
  body.LE16(0);   // LatencySeek
  PutTag(SWF_TAG_SOUND_STREAM_HEAD2, body.Data());
}

void CSwfBuilder::DefineSoundMp3(int32_t& counter, const std::string& mp3Path) {
  std::vector<uint8_t> file;
  if (!FileExists(mp3Path)) {
    // The path first, so that the builder's bare message says which sound is missing.
    platform::CurrentUi().ShowMessage(mp3Path, platform::MessageStyle::Ok);
    ShowSwfBuilderError(SWF_ERROR_GENERAL);
  } else if (!ReadWholeFile(mp3Path, file)) {
    ShowSwfBuilderError(SWF_ERROR_GENERAL);
    file.clear();
  }
  Mp3FrameRun run = ScanMp3Frames(file);
  ByteWriter body;
  body.LE16(static_cast<uint16_t>(counter++));  // SoundId
  body.U8(static_cast<uint8_t>(SOUND_FORMAT_MP3 << 4 | run.rateCode << 2 | 1 << 1 |
                               (run.stereo ? 1 : 0)));  // SoundFormat, SoundRate, SoundSize 16 bit, SoundType
  body.LE32(run.sampleCount);  // SoundSampleCount
  body.LE16(0);                // MP3SOUNDDATA: SeekSamples
  for (auto frame : run.frames) body.Bytes(frame);
  PutTag(SWF_TAG_DEFINE_SOUND, body.Data());
}

void CSwfBuilder::DefineSoundDevice(int32_t& counter, const std::string& path) {
  std::vector<uint8_t> file;
  ReadWholeFile(path, file, GetFileSize32(path));
  ByteWriter body;
  body.LE16(static_cast<uint16_t>(counter++));  // SoundId
  body.U8(SOUND_FORMAT_DEVICE << 4);             // SoundFormat: device sound; rate, size and type 0
  body.LE32(0);                                  // SoundSampleCount
  body.Bytes(file);                              // the phone's own sound file
  PutTag(SWF_TAG_DEFINE_SOUND, body.Data());
}

void CSwfBuilder::StartSound(int32_t soundId) {
  ByteWriter body;
  body.LE16(static_cast<uint16_t>(soundId));  // SoundId
  body.U8(0);  // SOUNDINFO: no stop, no envelope, no loops, no in or out point
  PutTag(SWF_TAG_START_SOUND, body.Data());
}
