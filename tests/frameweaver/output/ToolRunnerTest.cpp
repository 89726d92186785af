/*
 * Runs the mp3 and wmv conversions against small shell scripts that log the words they receive,
 * and once against the real lame. The fixture gives each test a temporary folder for tools and
 * sounds, and a recording UI whose lists of messages and file dialogs show what the user would
 * have seen. A test builds a tool, stores its path in the settings or puts it where a search can
 * find it, runs the conversion, then checks the result, the logged words, the UI lists and the
 * stored path.
 */
#include "frameweaver/output/ToolRunner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "common/ByteReader.h"
#include "common/ByteWriter.h"
#include "common/FixedText.h"
#include "common/PathUtil.h"
#include "platform/process/ProgramSearch.h"
#include "platform/ui/RecordingUi.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using platform::MessageStyle;
using testing_support::NativeOf;
using testing_support::ShellQuote;
using testing_support::ScopedEnvironment;
using testing_support::TempFolder;

// These texts are compared for equality, so a change of wording in the program has to be repeated
// here.
constexpr const char* ENCODER_NOT_FOUND = "エンコーダが見つかりませんでした。";
constexpr const char* DECODE_PROMPT = "MP3をWAVファイルに変換するための外部プログラムを指定してください。";
constexpr const char* ENCODE_PROMPT = "WAVファイルをMP3に変換するための外部プログラムを指定してください。";
constexpr const char* NO_SUCH_FILE = "指定されたファイルが存在しません。";

// Records its argument words, one per line between brackets, beside itself, then writes its
// last argument (the output) unless told otherwise by its body.
constexpr const char* RECORDING_TOOL =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$0.args\"\n"
    "for last in \"$@\"; do :; done\n"
    "printf 'made' > \"$last\"\n";

// One second of a 440 Hz tone as a 16-bit mono WAV file.
std::vector<uint8_t> ToneWav(uint32_t rate) {
  ByteWriter wav;
  wav.Text("RIFF");
  // The RIFF size counts what follows its own field: the 44-byte header less 8, plus two bytes per
  // sample. At 44100 Hz that is 36 + 88200 = 88236.
  wav.LE32(36 + rate * 2);
  wav.Text("WAVEfmt ");
  wav.LE32(16);
  wav.LE16(1);         // PCM
  wav.LE16(1);         // channels
  wav.LE32(rate);      // sample rate
  wav.LE32(rate * 2);  // byte rate
  wav.LE16(2);         // block align
  wav.LE16(16);        // bits per sample
  wav.Text("data");
  wav.LE32(rate * 2);
  for (uint32_t i = 0; i < rate; ++i) {
    // The cast keeps the two's complement bits of negative samples, so -1 is written as 0xFFFF.
    wav.LE16(static_cast<uint16_t>(std::lround(8000 * std::sin(2 * std::numbers::pi * 440.0 * i / rate))));
  }
  return wav.Take();
}

// The samples of the first channel of a 16-bit WAV file, walking its chunks.
std::vector<int16_t> FirstChannel(const std::vector<uint8_t>& file) {
  ByteReader reader(file);
  // Passes over "RIFF", the file size and "WAVE" to reach the first chunk.
  reader.Skip(12);
  uint16_t channels = 1;
  while (reader.Ok() && !reader.AtEnd()) {
    auto id = reader.Bytes(4);
    uint32_t size = reader.LE32();
    if (!reader.Ok()) break;
    std::string name(id.begin(), id.end());
    if (name == "fmt ") {
      ByteReader fmt(reader.Bytes(size));
      // Drops the format tag, since the channel count is the field after it.
      fmt.LE16();
      channels = fmt.LE16();
    } else if (name == "data") {
      // A declared size beyond the end of the file is cut to the bytes that are left, so the
      // samples present are still returned.
      auto data = reader.Bytes(std::min<uint64_t>(size, reader.Remaining()));
      std::vector<int16_t> samples;
      // One step is a whole frame: with two channels i goes 0, 4, 8 and the second channel is
      // passed over. The i + 1 test leaves out an odd last byte.
      for (size_t i = 0; i + 1 < data.size(); i += 2u * channels) {
        samples.push_back(static_cast<int16_t>(data[i] | (data[i + 1] << 8)));
      }
      return samples;
    } else {
      // RIFF chunks are padded to an even length, so a chunk of 5 bytes takes up 6.
      reader.Skip(size + (size & 1));
    }
  }
  return {};
}

// Rising zero crossings per second.
double ZeroCrossingFrequency(const std::vector<int16_t>& s, size_t begin, size_t end, uint32_t rate) {
  size_t first = 0, last = 0, count = 0;
  // Starts one past begin because each sample is compared with the one before it; end must not
  // exceed the number of samples.
  for (size_t i = begin + 1; i < end; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (count++ == 0) first = i;
      last = i;
    }
  }
  // The crossings enclose count - 1 full periods. Three crossings at 100, 200 and 300 at 44100 Hz
  // give 2 * 44100 / 200 = 441. Fewer than two enclose no period and give 0.
  return count < 2 ? 0 : static_cast<double>(count - 1) * rate / static_cast<double>(last - first);
}

// Moves into a folder for the life of a scope (the program folder is the current one).
class ScopedCurrentFolder {
 public:
  // The old folder is saved in the initialiser, before the body moves away from it. The current
  // folder belongs to the whole process, not just to this object.
  explicit ScopedCurrentFolder(const std::string& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedCurrentFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

class ToolRunnerTest : public ::testing::Test {
 protected:
  std::string MakeTool(const std::string& name, const std::string& script) {
    dir_.WriteText(name, script);
    std::string path = dir_.File(name);
    EXPECT_EQ(::chmod(NativePath(path)->c_str(), 0755), 0);
    return path;
  }
  std::string RecordedArguments(const std::string& tool) {
    // The script logs to its own path plus ".args". Only the file name is kept here, so this works
    // for tools placed directly in the test folder, not in a subfolder.
    auto bytes = dir_.Read(FileNameOf(tool) + ".args");
    return std::string(bytes.begin(), bytes.end());
  }
  FrameweaverSettings SettingsWithTool(const std::string& tool) {
    FrameweaverSettings settings = DefaultFrameweaverSettings();
    SetFixedText(settings.mp3_tool_path, tool);
    return settings;
  }

  // Declared before scope_, which refers to it: members are destroyed in reverse order, so the
  // recording UI outlives its scope.
  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
};

TEST_F(ToolRunnerTest, EachCallGivesItsToolTheWordsOfItsParameterText) {
  std::string tool = MakeTool("tool", RECORDING_TOOL);
  auto settings = SettingsWithTool(tool);
  // Blanks, quotes and a dollar sign must reach the tool as one unexpanded word.
  std::string odd = dir_.File("a b \"c\" $HOME 'd'.mp3");
  std::string wav = dir_.File("out put.wav");

  EXPECT_TRUE(DecodeMp3(odd, wav, settings));
  EXPECT_EQ(RecordedArguments(tool), "[--decode]\n[" + odd + "]\n[" + wav + "]\n");

  std::string mp3 = dir_.File("$x y.mp3");
  EXPECT_TRUE(EncodeMp3(wav, mp3, settings));
  // The log is overwritten by each run, so it holds the words of the encoding alone.
  EXPECT_EQ(RecordedArguments(tool), "[" + wav + "]\n[" + mp3 + "]\n");
  EXPECT_TRUE(dir_.Has("$x y.mp3"));

  // A relative path that looks like an option stays a path.
  ScopedCurrentFolder inside(dir_.Path());
  EXPECT_TRUE(EncodeMp3("-in.wav", "-out.mp3", settings));
  // The added "./" keeps the tool from reading a leading dash as an option.
  EXPECT_EQ(RecordedArguments(tool), "[./-in.wav]\n[./-out.mp3]\n");
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(ToolRunnerTest, WmvConversionRunsReelpressOfTheProgramFolderWithTheFrameSizeTwice) {
  // Like the recording tool, but its output is the second word.
  std::string tool = MakeTool("reelpress",
                              "#!/bin/sh\n"
                              "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$0.args\"\n"
                              "printf 'made' > \"$2\"\n");
  std::string avi = dir_.File("base movie.avi");
  std::string wmv = dir_.File("base movie.wmv");

  EXPECT_TRUE(ConvertAviToWmv(dir_.Path(), avi, wmv, 320, 240));
  EXPECT_EQ(RecordedArguments(tool), "[" + avi + "]\n[" + wmv + "]\n[320]\n[240]\n[320]\n[240]\n");
}

TEST_F(ToolRunnerTest, MissingReelpressIsReportedOnTopOfEveryWindow) {
  EXPECT_FALSE(ConvertAviToWmv(dir_.Path(), dir_.File("a.avi"), dir_.File("a.wmv"), 320, 240));
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, ENCODER_NOT_FOUND);
  EXPECT_EQ(ui_.messages[0].style, MessageStyle::SystemModal);
}

TEST_F(ToolRunnerTest, WithoutAStoredToolLameOnTheSearchPathIsUsedAndNotKept) {
  MakeTool("bin/lame", RECORDING_TOOL);
  // Gives the first PATH entry a folder without lame, so the search has to go on to the second.
  dir_.WriteText("elsewhere/notes.txt", "");
  ScopedEnvironment path("PATH", NativeOf(dir_.File("elsewhere")) + ":" + NativeOf(dir_.File("bin")));
  FrameweaverSettings settings = DefaultFrameweaverSettings();

  EXPECT_TRUE(DecodeMp3(dir_.File("a.mp3"), dir_.File("a.wav"), settings));
  auto arguments = dir_.Read("bin/lame.args");
  EXPECT_EQ(std::string(arguments.begin(), arguments.end()),
            "[--decode]\n[" + dir_.File("a.mp3") + "]\n[" + dir_.File("a.wav") + "]\n");
  EXPECT_TRUE(EncodeMp3(dir_.File("a.wav"), dir_.File("b.mp3"), settings));
  EXPECT_TRUE(dir_.Has("b.mp3"));
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_TRUE(ui_.fileDialogs.empty());
  EXPECT_EQ(FixedText(settings.mp3_tool_path), "");
}

TEST_F(ToolRunnerTest, WithoutAToolTheUserPicksOneWhichIsKeptForTheNextCall) {
  std::string tool = MakeTool("lame", RECORDING_TOOL);
  ScopedEnvironment nowhere("PATH", NativeOf(dir_.File("no-such-folder")));
  FrameweaverSettings settings = DefaultFrameweaverSettings();
  ASSERT_EQ(FixedText(settings.mp3_tool_path), "");
  // Just one answer is queued, for the first call; the second has to manage with the stored path.
  ui_.fileAnswers.push_back(platform::FileDialogResult{tool, 1});

  EXPECT_TRUE(EncodeMp3(dir_.File("a.wav"), dir_.File("a.mp3"), settings));
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{ENCODE_PROMPT});
  ASSERT_EQ(ui_.fileDialogs.size(), 1u);
  EXPECT_EQ(ui_.fileDialogs[0].filter, MP3_TOOL_FILTER);
  EXPECT_EQ(FixedText(settings.mp3_tool_path), tool);

  EXPECT_TRUE(DecodeMp3(dir_.File("a.mp3"), dir_.File("b.wav"), settings));
  // The counts still stand at one from the encoding, so the decoding neither prompted nor opened a
  // picker.
  EXPECT_EQ(ui_.fileDialogs.size(), 1u);
  EXPECT_EQ(ui_.messages.size(), 1u);
}

TEST_F(ToolRunnerTest, CancellingThePickerFailsWithItsMessage) {
  ScopedEnvironment nowhere("PATH", NativeOf(dir_.File("no-such-folder")));
  FrameweaverSettings settings = DefaultFrameweaverSettings();
  EXPECT_FALSE(DecodeMp3(dir_.File("a.mp3"), dir_.File("a.wav"), settings));
  // No answer was queued, which plays the part of the cancelling user: first the prompt appears,
  // then the complaint about the file.
  EXPECT_EQ(ui_.MessageTexts(), (std::vector<std::string>{DECODE_PROMPT, NO_SUCH_FILE}));
  EXPECT_EQ(FixedText(settings.mp3_tool_path), "");
}

TEST_F(ToolRunnerTest, AToolThatIsMissingOrCannotRunIsReportedAndForgotten) {
  dir_.WriteText("notes.txt", "not a program\n");
  ::chmod(NativePath(dir_.File("notes.txt"))->c_str(), 0644);
  // The first path names no file at all; the second names one without execute permission.
  for (std::string stored : {dir_.File("gone/lame"), dir_.File("notes.txt")}) {
    SCOPED_TRACE(stored);
    // Both rounds share one recording UI, so the count below must start from zero.
    ui_.messages.clear();
    auto settings = SettingsWithTool(stored);
    EXPECT_FALSE(DecodeMp3(dir_.File("a.mp3"), dir_.File("a.wav"), settings));
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, ENCODER_NOT_FOUND);
    EXPECT_EQ(ui_.messages[0].style, MessageStyle::SystemModal);
    EXPECT_EQ(FixedText(settings.mp3_tool_path), "");
  }
}

TEST_F(ToolRunnerTest, AToolThatWritesNothingOrFailsHalfWayFailsSilently) {
  struct Case {
    const char* name;
    const char* script;
    // Serves twice: it decides whether an old output is planted before the run, and whether a file
    // is expected there afterwards.
    bool leavesOldOutput;
  };
  const Case cases[] = {
      {"quiet", "#!/bin/sh\nexit 0\n", false},
      {"quiet-old", "#!/bin/sh\nexit 0\n", true},  // an output from before does not count
      {"half", "#!/bin/sh\nfor l in \"$@\"; do :; done\nprintf part > \"$l\"\nexit 1\n", false},
      {"crash", "#!/bin/sh\nfor l in \"$@\"; do :; done\nprintf part > \"$l\"\nkill -SEGV $$\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string tool = MakeTool(c.name, c.script);
    std::string out = std::string(c.name) + ".wav";
    if (c.leavesOldOutput) dir_.WriteText(out, "old");
    auto settings = SettingsWithTool(tool);
    EXPECT_FALSE(DecodeMp3(dir_.File("in.mp3"), dir_.File(out), settings));
    // A half-written output must be gone, while an old one the tool never touched stays even
    // though the call fails.
    EXPECT_EQ(dir_.Has(out), c.leavesOldOutput);
    // Unlike a tool that cannot be started, one that ran and failed keeps its place in the
    // settings.
    EXPECT_EQ(FixedText(settings.mp3_tool_path), tool);
  }
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(ToolRunnerTest, CancelStopsAToolThatWouldRunLong) {
  std::string started = dir_.File("started");
  // The marker file shows that the script is running. With exec, sleep takes over the shell's
  // process, so stopping that process stops the sleep too.
  std::string tool = MakeTool("slow", "#!/bin/sh\n: > " + ShellQuote(NativeOf(started)) + "\nexec sleep 30\n");
  std::atomic<bool> cancel{false};
  // Cancels only once the marker exists, so the request meets a running tool and not one yet to
  // start.
  std::jthread user = testing_support::CancelWhen([&] { return std::filesystem::exists(NativeOf(started)); }, cancel);
  auto start = std::chrono::steady_clock::now();
  bool ok = RunTool(tool, {dir_.File("x")}, dir_.File("x"), &cancel);
  user.join();
  EXPECT_FALSE(ok);
  // Well below the 30 seconds of the sleep, so passing means the tool did not run to its end.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

// lame itself, through the paths the program uses.
TEST_F(ToolRunnerTest, LameRoundTripThroughAFolderWithBlanksQuotesAndDollars) {
  std::string lame = platform::FindProgramOnPath("lame");
  ASSERT_FALSE(lame.empty()) << "lame is installed by scripts/install-deps.sh";
  std::string folderName = "my \"sounds\" $HOME 'x'";
  std::filesystem::create_directory(*NativePath(dir_.File(folderName)));
  dir_.Write(folderName + "/tone in.wav", ToneWav(44100));
  std::string wav = dir_.File(folderName + "/tone in.wav");
  std::string mp3 = dir_.File(folderName + "/tone in.mp3");
  std::string back = dir_.File(folderName + "/tone $out.wav");
  auto settings = SettingsWithTool(lame);

  ASSERT_TRUE(EncodeMp3(wav, mp3, settings));
  ASSERT_TRUE(DecodeMp3(mp3, back, settings));
  EXPECT_TRUE(ui_.messages.empty());

  auto samples = FirstChannel(dir_.Read(folderName + "/tone $out.wav"));
  // Makes sure the window measured below, up to sample 35000, lies inside the sound.
  ASSERT_GT(samples.size(), 40000u);
  // MP3 is lossy, so the pitch is compared instead of the samples. The window keeps clear of both
  // ends, where encoder delay and padding show, and spans about 299 periods, so a crossing
  // misplaced by one sample shifts the result by only about 0.015 Hz.
  EXPECT_NEAR(ZeroCrossingFrequency(samples, 5000, 35000, 44100), 440.0, 2.0);
}

}  // namespace
