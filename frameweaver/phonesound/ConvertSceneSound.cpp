#include "frameweaver/phonesound/ConvertSceneSound.h"

#include "frameweaver/output/ToolRunner.h"
#include "frameweaver/phonesound/PhoneSound.h"
#include "frameweaver/project/FrameweaverMessages.h"

bool ConvertWavToPhoneSound(const std::string& wavPath, const std::string& outputPath,
                            PhoneSoundTarget target) {
  PhoneSound reader;
  if (!reader.LoadWav(wavPath)) return false;
  if (reader.data_size == 0) {
    FrameweaverErrorMsg(0);
    return false;
  }
  PhoneSound encoder;
  encoder.file_name = outputPath;
  encoder.size_limit = MFI_SIZE_LIMIT;
  encoder.source = &reader;
  if (target == PhoneSoundTarget::Mfi) {
    return encoder.MakeMld(MFI_DEVICE_MODEL, PHONE_SAMPLE_RATE, MFI_NORMALIZE_DIVISOR, outputPath);
  }
  return encoder.MakeMmf(PHONE_SAMPLE_RATE, 0);
}

bool ConvertSceneSound(const std::string& outputPath, const std::string& soundFile,
                       PhoneSoundTarget target, FrameweaverSettings& settings,
                       const std::atomic<bool>* cancel) {
  // The decoded sound stays beside the output (tmp_mobile.wav in the program folder).
  std::string wavPath = WithExtension(outputPath, ".wav");
  if (!DecodeMp3(soundFile, wavPath, settings, cancel)) return false;
  return ConvertWavToPhoneSound(wavPath, outputPath, target);
}
