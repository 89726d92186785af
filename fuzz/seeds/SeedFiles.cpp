/*
 * Makes the seed files of a fuzz target when asked for them by name. SeedFiles looks the name up
 * in the table of Makers and runs the function found there, which puts its list together from the
 * small builders above it. Pictures start from Gradient; GIF, MP3 and the A-law WAV are written
 * byte by byte. Writers that work on paths go through the scratch folder, and ScratchFileBytes
 * brings their result back. A builder whose writer reports failure returns an empty seed, which
 * stays in the list for the caller to notice.
 */
#include "fuzz/seeds/SeedFiles.h"

#include <zlib.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "common/ByteWriter.h"
#include "common/FileUtil.h"
#include "common/FixedText.h"
#include "common/WaveSound.h"
#include "frameweaver/project/ProjectBlock.h"
#include "frameweaver/project/ProjectFiles.h"
#include "frameweaver/picture/RasterImage.h"
#include "frameweaver/swf/SwfBuilder.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/seeds/PhotoSeedFiles.h"
#include "platform/avifile/AviWriter.h"
#include "platform/image/ImageCodec.h"
#include "tools/reelpress/AviToWmv.h"

namespace fuzzing {
namespace {

using Seeds = std::vector<SeedFile>;

SeedFile Text(std::string_view text) { return SeedFile(text.begin(), text.end()); }

// A diagonal gradient, so that every codec has something to code.
std::vector<uint32_t> Gradient(int32_t width, int32_t height) {
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Dividing by the full width keeps values below 255. In a 16 x 12 picture, x = 8 and y = 6
      // give red 127, green 127 and blue 127 ^ 127 = 0, packed as 0x00007F7F.
      auto r = static_cast<uint32_t>(x * 255 / width), g = static_cast<uint32_t>(y * 255 / height);
      pixels.push_back(r | g << 8 | (r ^ g) << 16);
    }
  }
  return pixels;
}

SeedFile Jpeg(int32_t width, int32_t height, int quality) {
  return platform::EncodeJpeg(Gradient(width, height), width, height, quality).value_or(SeedFile{});
}

SeedFile Png(int32_t width, int32_t height) {
  return platform::EncodePng(Gradient(width, height), width, height).value_or(SeedFile{});
}

RasterImage Raster(int32_t width, int32_t height) {
  RasterImage image;
  image.Create(width, height, 0);
  // Replaces the pixels Create made, so the gradient must have the same width and height.
  image.pixels = Gradient(width, height);
  return image;
}

// A GIF whose LZW stream sends a clear code before every pixel, so the codes never widen:
// valid for every decoder without an encoder of our own.
SeedFile Gif(int32_t width, int32_t height) {
  ByteWriter gif;
  gif.Text("GIF89a");
  gif.LE16(static_cast<uint16_t>(width));
  gif.LE16(static_cast<uint16_t>(height));
  gif.U8(0xF1);  // global colour table of 4 entries
  gif.U8(0);     // background colour index
  gif.U8(0);     // pixel aspect ratio
  for (uint8_t c : {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF}) gif.U8(c);
  gif.U8(0x2C);  // image descriptor
  gif.LE16(0);
  gif.LE16(0);
  gif.LE16(static_cast<uint16_t>(width));
  gif.LE16(static_cast<uint16_t>(height));
  gif.U8(0);  // no local table, not interlaced
  // Two-bit pixels leave 4 and 5 for the clear and end codes, so codes start at 3 bits. A decoder
  // adds a table entry only from the second code after a clear; with one pixel between clears it
  // adds none, and the width stays at 3.
  constexpr uint32_t MIN_CODE_SIZE = 2, CLEAR = 4, END = 5, CODE_BITS = 3;
  SeedFile codes;
  uint32_t bits = 0, count = 0;
  auto put = [&](uint32_t code) {
    bits |= code << count;
    // Codes fill each byte from its low bits up. Clear, 0, clear make 4 | 0 << 3 | 4 << 6 = 0x104
    // in 9 bits: 0x04 goes out and one bit, 1, is carried over.
    for (count += CODE_BITS; count >= 8; count -= 8, bits >>= 8) codes.push_back(static_cast<uint8_t>(bits));
  };
  for (int32_t i = 0; i < width * height; ++i) {
    put(CLEAR);
    put(static_cast<uint32_t>(i % 4));
  }
  put(END);
  // The last partial byte is padded with zero bits. A 1 x 1 picture has 9 bits of codes, so it
  // takes two bytes, 44 01.
  if (count > 0) codes.push_back(static_cast<uint8_t>(bits));
  gif.U8(MIN_CODE_SIZE);
  // GIF data goes in blocks led by a one-byte length, so 255 bytes is the most a block can hold.
  for (size_t at = 0; at < codes.size(); at += 255) {
    size_t length = std::min<size_t>(255, codes.size() - at);
    gif.U8(static_cast<uint8_t>(length));
    gif.Bytes(std::span(codes).subspan(at, length));
  }
  gif.U8(0);     // end of the image data
  gif.U8(0x3B);  // trailer
  return gif.Data();
}

// Layer III frames with silent payloads; header bytes 2 and 3 choose rate and mode.
SeedFile Mp3(uint8_t version, uint8_t rateByte, size_t frameLength, int frames, bool id3) {
  SeedFile file;
  if (id3) {
    file = Text("ID3");
    for (uint8_t b : {3, 0, 0, 0, 0, 0, 10}) file.push_back(b);  // version 3.0, no flags, size 10
    file.insert(file.end(), 10, 0);
  }
  // The length must agree with the header bytes, or a scanner looks for the next frame in the
  // wrong place. FB 90 is MPEG-1 at 128 kbit/s and 44100 Hz: 144 * 128000 / 44100 = 417. F3 90 is
  // MPEG-2 at 80 kbit/s and 22050 Hz: 72 * 80000 / 22050 = 261.
  for (int i = 0; i < frames; ++i) {
    size_t start = file.size();
    for (uint8_t b : {uint8_t{0xFF}, version, rateByte, uint8_t{0xC0}}) file.push_back(b);
    // frameLength includes the four header bytes just written.
    file.resize(start + frameLength, 0);
  }
  return file;
}

SeedFile Wave(uint16_t channels, uint32_t rate, uint16_t bits, size_t frames) {
  CWaveSound sound(WaveProgram::Frameweaver);
  std::vector<uint8_t> samples;
  for (size_t i = 0; i < frames * channels; ++i) {
    int value = static_cast<int>(8000 * std::sin(static_cast<double>(i) * 0.3));
    // 8-bit WAV samples are unsigned around 128, so the wave runs from 97 to 159; 16-bit ones are
    // signed, low byte first, so -2 becomes FE FF.
    if (bits == 8) {
      samples.push_back(static_cast<uint8_t>(128 + value / 256));
    } else {
      samples.push_back(static_cast<uint8_t>(value & 0xFF));
      samples.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    }
  }
  sound.SetSamples(channels, rate, bits, std::move(samples));
  return sound.WavImage();
}

// An A-law WAV with a chunk both programs step over before its data.
SeedFile CompandedWave() {
  ByteWriter wav;
  wav.Text("RIFF");
  wav.LE32(0);
  wav.Text("WAVEfmt ");
  wav.LE32(16);
  wav.LE16(6);     // wFormatTag: A-law
  wav.LE16(1);     // nChannels
  wav.LE32(8000);  // nSamplesPerSec
  wav.LE32(8000);  // nAvgBytesPerSec
  wav.LE16(1);     // nBlockAlign
  wav.LE16(8);     // wBitsPerSample
  wav.Text("PAD ");
  wav.LE32(3);
  wav.Text("pad");
  wav.U8(0);  // RIFF pads a chunk of odd size
  wav.Text("data");
  wav.LE32(40);
  for (int i = 0; i < 40; ++i) wav.U8(static_cast<uint8_t>(0xD5 + i));
  // The RIFF size leaves out the first 8 bytes and is known only now: 104 - 8 = 96.
  wav.PatchLE32(4, static_cast<uint32_t>(wav.Data().size() - 8));
  return wav.Data();
}

SeedFile ScratchFileBytes(const std::string& path) {
  SeedFile bytes;
  ReadFileQuiet(path, bytes);
  return bytes;
}

// Three uncompressed 24-bit frames at 10 per second, with a PCM sound stream beside them
// when asked: the kind of AVI the output job makes.
SeedFile Avi(bool withSound) {
  RasterImage frame = Raster(8, 6);
  SeedFile bmp = frame.BmpFileImage();
  constexpr size_t FILE_HEADER = 14, INFO_HEADER = 40;
  // Both spans point into bmp, which has to live until the last Write.
  std::span<const uint8_t> info(bmp.data() + FILE_HEADER, INFO_HEADER);
  std::span<const uint8_t> pixels(bmp.data() + FILE_HEADER + INFO_HEADER, bmp.size() - FILE_HEADER - INFO_HEADER);

  std::string path = WriteScratchInput("seed.avi", {});
  auto writer = platform::AviWriter::Create(path);
  if (!writer) return {};
  platform::AviStreamHeader video;
  video.fccType = platform::STREAM_VIDEO;
  video.rate = 10;
  video.frameRight = 8;
  video.frameBottom = 6;
  int videoStream = writer->AddStream(video, info);
  int soundStream = -1;
  if (withSound) {
    platform::AviStreamHeader sound;
    sound.fccType = platform::STREAM_AUDIO;
    sound.rate = 8000;
    sound.sampleSize = 2;
    ByteWriter format;
    format.LE16(1);      // wFormatTag: PCM
    format.LE16(1);      // nChannels
    format.LE32(8000);   // nSamplesPerSec
    format.LE32(16000);  // nAvgBytesPerSec
    format.LE16(2);      // nBlockAlign
    format.LE16(16);     // wBitsPerSample
    format.LE16(0);      // cbSize
    soundStream = writer->AddStream(sound, format.Data());
  }
  // 800 samples of 2 bytes last 0.1 s at 8000 Hz, the time of one picture at 10 per second, so
  // sound and pictures end together.
  SeedFile silence(1600, 0);
  for (int i = 0; i < 3; ++i) {
    writer->Write(videoStream, pixels, 1, 0x10);
    if (withSound) writer->Write(soundStream, silence, 800, 0x10);
  }
  writer->Close();
  return ScratchFileBytes(path);
}

// The AVI with sound as reelpress makes it into a WMV.
SeedFile Wmv() {
  WmvRequest request;
  // The source gets a name of its own, as Avi has already used seed.avi.
  request.inputPath = WriteScratchInput("seed-source.avi", Avi(true));
  request.outputPath = WriteScratchInput("seed.wmv", {});
  request.width = 8;
  request.height = 6;
  std::string problem;
  if (!ConvertToWmv(request, problem)) return {};
  return ScratchFileBytes(request.outputPath);
}

// One frame showing a JPEG and a caption, as the SWF movie writer lays it out.
SeedFile Movie() {
  std::string jpegPath = WriteScratchInput("seed.jpg", Jpeg(16, 12, 80));
  std::string mp3Path = WriteScratchInput("seed.mp3", Mp3(0xFB, 0x90, 417, 2, false));
  CSwfBuilder movie;
  movie.SetStageSize(32, 24);
  movie.SetBgColor(0x00303030);
  movie.BeginMovie();
  movie.DefineBitsJpeg(1, jpegPath);
  // SWF measures in twentieths of a pixel: the 12 rows give 240 and the 16 columns 320, height
  // first.
  movie.DefineBitmapShape2(2, 1, 0, 0, 12 * 20, 16 * 20, PixelRect{0, 0, 16, 12});
  movie.PlaceObject(2, 4, 4, true, false, 1, false, 0, 0, 255);
  // Ids 1 and 2 belong to the bitmap and the shape. StartSound's counter - 1 relies on
  // DefineSoundMp3 having moved counter one past the sound's id.
  int32_t counter = 3;
  movie.DefineSoundMp3(counter, mp3Path);
  movie.StartSound(counter - 1);
  movie.PutText(counter, "Hello", 2, 2, 2, 0, 0x00FFFFFF, 1.0);
  movie.ShowFrames(2);
  movie.EndMovie();
  return SeedFile(movie.Bytes().begin(), movie.Bytes().end());
}

// The same movie with its body deflated, as "CWS".
SeedFile CompressedMovie() {
  SeedFile plain = Movie();
  if (plain.size() < 8) return {};
  // Room for the worst case; compress2 then sets length to the bytes really used, and the resize
  // below cuts off the rest.
  uLongf length = compressBound(static_cast<uLong>(plain.size() - 8));
  SeedFile packed(8 + length);
  std::copy(plain.begin(), plain.begin() + 8, packed.begin());
  // Only the signature changes. The length field in the 8 plain header bytes stays, since for CWS
  // too it states the uncompressed size.
  packed[0] = 'C';
  if (compress2(packed.data() + 8, &length, plain.data() + 8, static_cast<uLong>(plain.size() - 8), 9) != Z_OK) return {};
  packed.resize(8 + length);
  return packed;
}

std::unique_ptr<ProjectData> Project(const std::string& picture, const std::string& sound) {
  auto project = std::make_unique<ProjectData>();
  project->stage_width = 240;
  project->stage_height = 180;
  project->scene_count = 2;
  for (int i = 0; i < 2; ++i) {
    SceneData& scene = project->Scene(i);
    scene = SceneData{};
    SetFixedText(scene.name, i == 0 ? "Opening" : "Closing");
    scene.duration_ms = 1500;
    scene.effect = i * 3;
    scene.effect_ms = 500;
    scene.text_color = 0x00FFFFFF;
    scene.base_point = 4;
  }
  // The first scene has picture and sound, the second only text, so both kinds are in the seed.
  SetFixedText(project->Scene(0).image_file, picture);
  SetFixedText(project->Scene(0).sound_file, sound);
  SetFixedText(project->Scene(1).text, "Caption");
  return project;
}

SeedFile PackedProject() {
  QuietRun quiet;
  std::string picture = WriteScratchInput("scene.jpg", Jpeg(16, 12, 80));
  std::string sound = WriteScratchInput("scene.mp3", Mp3(0xFB, 0x90, 417, 2, false));
  std::string path = WriteScratchInput("seed.fwx", {});
  // The temporary project lives until the call returns, so passing it by dereference is enough.
  if (!SavePackedProject(path, *Project(picture, sound))) return {};
  return ScratchFileBytes(path);
}

const std::map<std::string_view, std::function<Seeds()>>& Makers() {
  // The table is built once, on the first call, but a maker runs only when its target is asked
  // for.
  static const std::map<std::string_view, std::function<Seeds()>> MAKERS = {
      {"project_file", [] { return Seeds{BuildProjectBlock(*Project("/pictures/a.jpg", "/sounds/a.mp3"))}; }},
      {"packed_project", [] { return Seeds{PackedProject()}; }},
      {"wave_chunks", [] { return Seeds{Wave(1, 8000, 8, 50), Wave(2, 22050, 16, 40), CompandedWave()}; }},
      {"phone_sound_wave", [] { return Seeds{Wave(1, 8000, 16, 50), Wave(2, 44100, 8, 40), CompandedWave()}; }},
      {"bmp", [] { return Seeds{Raster(7, 5).BmpFileImage(), Raster(1, 1).BmpFileImage()}; }},
      {"gif", [] { return Seeds{Gif(5, 3), Gif(1, 1)}; }},
      {"png", [] { return Seeds{Png(9, 7), Png(1, 1)}; }},
      {"jpeg",
       [] {
         // Orientations 6 and 7 both swap the sides, so the 16 x 8 JPEG stands upright as 8 x 16;
         // one has little-endian EXIF, the other big-endian.
         return Seeds{Jpeg(16, 16, 90), Jpeg(9, 7, 10), WithExifOrientation(Jpeg(16, 8, 80), 6, false),
                      WithExifOrientation(Jpeg(7, 9, 60), 7, true)};
       }},
      {"heif",
       [] {
         return Seeds{Heif(Gradient(16, 16), 16, 16, false), Heif(Gradient(8, 6), 8, 6, true)};
       }},
      {"webp",
       [] {
         return Seeds{Webp(Gradient(16, 12), 16, 12, false), Webp(Gradient(5, 7), 5, 7, true)};
       }},
      {"mp3_frames",
       [] { return Seeds{Mp3(0xFB, 0x90, 417, 3, false), Mp3(0xF3, 0x90, 261, 2, true), Mp3(0xE3, 0x90, 522, 2, false)}; }},
      {"avi", [] { return Seeds{Avi(false), Avi(true), Wave(1, 8000, 16, 50)}; }},
      {"media", [] { return Seeds{Avi(false), Avi(true), Wmv()}; }},
      {"swf", [] { return Seeds{Movie(), CompressedMovie()}; }},
      {"service_answer", [] { return Seeds{Text("51234,http://files.example/abc.3gp"), Text("0,"), Text("17")}; }},
      {"form_body",
       [] {
         // The first byte sets the piece size as 1 + byte % 64: 05 gives 6, and 01 gives 2, which
         // cuts "=%" from "41" in the middle of the escape. 20 gives 33, more than the 21 bytes of
         // body, so it goes in one piece. The split literals stop \x from taking the following d,
         // a or e as more hex digits.
         return Seeds{Text("\x05name=a.avi&type=3gp&s=176x144&data=QUJDRA=="), Text("\x01name=%41b&data=QQ=="),
                            Text("\x20" "data=AAECAwQFBgcICQ=="), Text("\x02" "del=abc")};
       }},
  };
  return MAKERS;
}

}  // namespace

std::vector<SeedFile> SeedFiles(std::string_view target) {
  // An unknown name gives no seeds at all, while a failed maker gives a list with an empty seed,
  // so a caller can tell them apart.
  auto maker = Makers().find(target);
  return maker == Makers().end() ? std::vector<SeedFile>{} : maker->second();
}

}  // namespace fuzzing
