// The ALSA back end where this machine has no sound card: the format query and the opening
// fail with NoDevice (and ALSA's own diagnostics stay quiet); formats no device plays are
// refused before ALSA is asked.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/audio/AlsaWaveOut.h"

namespace {

using platform::WaveOutFormat;
using platform::WaveOutResult;

WaveOutFormat Pcm16Mono44100() {
  WaveOutFormat format;
  format.channels = 1;
  format.sample_rate = 44100;
  format.block_align = 2;
  format.byte_rate = 88200;
  format.bits_per_sample = 16;
  return format;
}

TEST(AlsaWaveOut, WithoutSoundCardQueryAndOpenFailWithNoDevice) {
  if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has a sound card";
  platform::AlsaWaveOutDriver alsa;
  testing::internal::CaptureStderr();
  EXPECT_EQ(alsa.QueryFormat(platform::WAVE_MAPPER, Pcm16Mono44100()), WaveOutResult::NoDevice);
  std::unique_ptr<platform::WaveOut> device;
  EXPECT_EQ(alsa.Open(platform::WAVE_MAPPER, Pcm16Mono44100(), nullptr, device),
            WaveOutResult::NoDevice);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(AlsaWaveOut, UnplayableFormatOrUnknownDeviceRefusedBeforeAlsa) {
  platform::AlsaWaveOutDriver alsa;
  WaveOutFormat eightChannels = Pcm16Mono44100();
  eightChannels.channels = 8;
  EXPECT_EQ(alsa.QueryFormat(platform::WAVE_MAPPER, eightChannels), WaveOutResult::BadFormat);
  EXPECT_EQ(alsa.QueryFormat(3, Pcm16Mono44100()), WaveOutResult::NoDevice);
}

}  // namespace
