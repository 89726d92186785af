// Makes the sound effects of Tonesmith's "Library" folder: short 16-bit mono 44100 Hz WAV
// files synthesised here (clicks, chimes, sweeps, noise bursts).

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "common/PathUtil.h"
#include "common/WaveSound.h"
#include "resources/MakerMain.h"

namespace {

constexpr uint32_t RATE = 44100;
constexpr double TWO_PI = 2 * std::numbers::pi;

using Voice = std::function<double(double t)>;  // -1 .. 1 at t seconds

// seconds of voice, with a 5 ms fade in so that no sound starts with a click of its own.
bool WriteSound(const std::string& folder, const char* name, double seconds, const Voice& voice) {
  const auto frames = static_cast<size_t>(seconds * RATE);
  std::vector<uint8_t> bytes;
  bytes.reserve(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / RATE;
    const double fade = std::min(1.0, t / 0.005);
    const double value = std::clamp(voice(t) * fade, -1.0, 1.0);
    const auto sample = static_cast<int16_t>(std::lround(value * 30000));
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) & 0xFF));
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
  }
  CWaveSound sound(WaveProgram::Tonesmith);
  sound.SetSamples(1, RATE, 16, std::move(bytes));
  return sound.Write(JoinPath(folder, name));
}

double Decay(double t, double rate) { return std::exp(-t * rate); }

}  // namespace

int main(int argc, char** argv) {
  return RunMaker(argc, argv, "fw-make-library-sounds", [](const std::string& folder) {
    std::mt19937 noise(2026);
    std::uniform_real_distribution<double> white(-1.0, 1.0);
    bool ok = true;
    ok &= WriteSound(folder, "click.wav", 0.08, [](double t) {
      return Decay(t, 120) * std::sin(TWO_PI * 1800 * t);
    });
    ok &= WriteSound(folder, "chime.wav", 1.5, [](double t) {
      return Decay(t, 3) * (0.6 * std::sin(TWO_PI * 880 * t) + 0.3 * std::sin(TWO_PI * 1320 * t) +
                            0.2 * std::sin(TWO_PI * 2217 * t));
    });
    ok &= WriteSound(folder, "bell.wav", 1.2, [](double t) {
      return Decay(t, 4) * (0.7 * std::sin(TWO_PI * 523.25 * t) + 0.3 * std::sin(TWO_PI * 1046.5 * t));
    });
    // The phase of a sweep is the integral of its frequency.
    ok &= WriteSound(folder, "sweep_up.wav", 0.6, [](double t) {
      return 0.8 * std::sin(TWO_PI * (200 * t + 0.5 * (2000 - 200) / 0.6 * t * t));
    });
    ok &= WriteSound(folder, "sweep_down.wav", 0.6, [](double t) {
      return 0.8 * std::sin(TWO_PI * (2000 * t - 0.5 * (2000 - 200) / 0.6 * t * t));
    });
    ok &= WriteSound(folder, "noise_burst.wav", 0.3, [&](double t) {
      return Decay(t, 12) * white(noise);
    });
    ok &= WriteSound(folder, "knock.wav", 0.25, [&](double t) {
      return Decay(t, 30) * (0.7 * std::sin(TWO_PI * 150 * t) + 0.3 * white(noise));
    });
    return ok;
  });
}
