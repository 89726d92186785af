/*
 * Decodes an MP3 to a temporary WAV, loads that into one PhoneSound, and has a second PhoneSound,
 * with the first as its source, write the phone file. A failed step ends the chain with false.
 */
#include "frameweaver/phonesound/ConvertSceneSound.h"

#include <filesystem>
#include <system_error>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "frameweaver/output/ToolRunner.h"
#include "frameweaver/phonesound/PhoneSound.h"
#include "frameweaver/project/FrameweaverMessages.h"

bool ConvertWavToPhoneSound(const std::string& wavPath, const std::string& outputPath,
                            PhoneSoundTarget target) {
  PhoneSound reader;
  if (!reader.LoadWav(wavPath)) return false;
  // A WAV can load and still hold no sound data, so this case reports its own error.
  if (reader.data_size == 0) {
    FrameweaverErrorMsg(0);
    return false;
  }
  PhoneSound encoder;
  encoder.file_name = outputPath;
  encoder.size_limit = MFI_SIZE_LIMIT;
  // The encoder keeps a pointer to reader, so reader must outlive it.
  encoder.source = &reader;
  if (target == PhoneSoundTarget::Mfi) {
    return encoder.MakeMld(MFI_DEVICE_MODEL, PHONE_SAMPLE_RATE, MFI_NORMALIZE_DIVISOR, outputPath);
  }
  return encoder.MakeMmf(PHONE_SAMPLE_RATE, 0);
}

bool ConvertSceneSound(const std::string& outputPath, const std::string& soundFile,
                       PhoneSoundTarget target, const std::string& workFolder,
                       FrameweaverSettings& settings, const std::atomic<bool>* cancel) {
  // The work file has a name of its own in the caller's work folder, so that no file of the
  // user's is written over or removed, and nothing is left behind.
  auto nativeFolder = NativePath(workFolder);
  std::error_code error;
  // With error passed, a failure here doesn't throw, and decoding is tried regardless.
  if (nativeFolder) std::filesystem::create_directories(*nativeFolder, error);
  std::string wavPath = JoinPath(workFolder, PHONE_SOUND_WORK_FILE);
  struct Removal {
    const std::string& path;
    ~Removal() { RemoveFile(path); }
  } removal{wavPath};
  if (!DecodeMp3(soundFile, wavPath, settings, cancel)) return false;
  return ConvertWavToPhoneSound(wavPath, outputPath, target);
}
