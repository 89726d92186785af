/*
 * Computes patterned pictures pixel by pixel and fading chords sample by sample, then writes them
 * as JPEG, WAV or MP3 files. Picture data passes from PatternPixel through SamplePicture to the
 * JPEG encoder; sound data passes from WriteChordWav through a temporary WAV beside the MP3 to the
 * tool. Nothing is random, so the same arguments give the same pixels and samples.
 */
#include "resources/SampleMedia.h"

#include <algorithm>
#include <cmath>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "common/WaveSound.h"
#include "frameweaver/output/ToolRunner.h"
#include "platform/image/ImageCodec.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// The clamp holds each channel to its own byte, so an overshooting formula cannot spill into the
// next one. Red is the lowest byte: Rgb(240, 200, 60) gives 0x003CC8F0.
uint32_t Rgb(double r, double g, double b) {
  auto clamp = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0)); };
  return clamp(r) | (clamp(g) << 8) | (clamp(b) << 16);
}

// fx, fy run from 0 to 1 over the picture; x, y are pixels.
uint32_t PatternPixel(int picture, double fx, double fy, int x, int y) {
  double cx = fx - 0.5, cy = fy - 0.5, r = std::sqrt(cx * cx + cy * cy);
  switch (picture) {
    case 0: return Rgb(255 * fx, 255 * fy, 160);                                      // dawn gradient
    // Squares are 40 pixels wide whatever the picture's size: (40, 0) sums to 1 and is yellow,
    // (40, 40) sums to 2 and is blue.
    case 1: return ((x / 40 + y / 40) % 2) ? Rgb(240, 200, 60) : Rgb(40, 90, 200);     // checkerboard
    case 2: return Rgb(128 + 127 * std::sin(r * 40), 80, 255 * (1 - r));               // rings
    case 3: return Rgb(30, 120 + 100 * std::sin(fx * 6 * PI), 200 * fy);                // waves
    case 4: return r < 0.3 ? Rgb(250, 250, 250) : Rgb(200 * fy, 40, 90);               // moon
    case 5: return Rgb(255 * (1 - fx), 180 * fy, 255 * fx);                            // dusk
    case 6: return fy > 0.65 + 0.08 * std::sin(fx * 9) ? Rgb(60, 140, 70) : Rgb(120, 180, 250 - 80 * fy);  // hills
    case 7: return (static_cast<int>((fx + fy) * 12) % 2) ? Rgb(250, 120, 90) : Rgb(255, 235, 200);         // stripes
    case 8: {                                                                              // sun over the sea
      if (fy > 0.6) return Rgb(20, 70 + 40 * std::sin(fx * 30 + fy * 10), 160);
      // The disc's centre at 0.45 plus its radius of 0.15 just reaches the horizon at 0.6. Being
      // measured in fractions, it is round only in a square picture.
      return std::hypot(cx, fy - 0.45) < 0.15 ? Rgb(255, 200, 60) : Rgb(250, 150 + 80 * fy, 110);
    }
    case 9: return Rgb(128 + 127 * std::sin(fx * 10), 128 + 127 * std::sin(fy * 10 + 2), 128 + 127 * std::sin((fx + fy) * 7 + 4));  // plasma
    case 10: return ((x / 16) % 3 == 0 || (y / 16) % 3 == 0) ? Rgb(90, 60, 40) : Rgb(235, 225, 200);                          // tiles
    default: {                                                                            // night with stars
      // Unsigned products wrap harmlessly, and the hash scatters about one star per 97 pixels, at
      // the same places on each run.
      uint32_t hash = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
      return hash % 97 == 0 ? Rgb(255, 255, 230) : Rgb(10, 15, 50 + 60 * fy);
    }
  }
}

}  // namespace

std::vector<uint32_t> SamplePicture(int picture, int32_t width, int32_t height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          PatternPixel(picture % SAMPLE_PICTURE_KINDS, static_cast<double>(x) / width,
                       static_cast<double>(y) / height, x, y);
    }
  }
  return pixels;
}

bool WriteSamplePicture(int picture, int32_t width, int32_t height, const std::string& path) {
  auto jpeg = platform::EncodeJpeg(SamplePicture(picture, width, height), width, height, 90);
  return jpeg && WriteWholeFile(path, *jpeg);
}

bool WriteChordWav(double root, const std::string& path) {
  constexpr uint32_t RATE = 44100;
  // 44100 * 3 / 2 = 66150 frames, 1.5 s, at four bytes each.
  constexpr size_t FRAMES = RATE * 3 / 2;
  std::vector<uint8_t> samples;
  samples.reserve(FRAMES * 4);
  for (size_t i = 0; i < FRAMES; ++i) {
    double t = static_cast<double>(i) / RATE;
    // Root, major third (1.25) and fifth (1.5). The sum stays below 2.1 * 9000 = 18900, so the
    // cast to int16_t cannot overflow. The decay leaves about 2% at the end.
    double v = (std::sin(2 * PI * root * t) + 0.6 * std::sin(2 * PI * root * 1.25 * t) +
                0.5 * std::sin(2 * PI * root * 1.5 * t)) * std::exp(-2.5 * t) * 9000;
    auto s = static_cast<int16_t>(v);
    for (int channel = 0; channel < 2; ++channel) {
      // Low byte first, as WAV stores 16-bit samples; both channels get the same value.
      samples.push_back(static_cast<uint8_t>(s & 0xFF));
      samples.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
  }
  CWaveSound sound(WaveProgram::Frameweaver);
  sound.SetSamples(2, RATE, 16, std::move(samples));
  return sound.Write(path);
}

bool WriteChordMp3(const std::string& lame, double root, const std::string& mp3Path) {
  std::string wav = StripExtension(mp3Path) + ".wav";
  bool made = WriteChordWav(root, wav) && RunTool(lame, EncodeMp3Arguments(wav, mp3Path), mp3Path);
  // Runs whether or not the encoding worked, so a failure leaves no WAV behind either.
  RemoveFile(wav);
  return made;
}
