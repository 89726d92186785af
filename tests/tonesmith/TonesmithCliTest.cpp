// Runs the built tonesmith-cli and reads what it writes with sox, a reader nobody here wrote.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "tests/common/WaveFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

// The console writes UTF-8, while narrow literals here are code page 932.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

using testing_support::TempFolder;
using wave_fixtures::Le16Bytes;
using wave_fixtures::RiffBuilder;
using wave_fixtures::Tones;

class TonesmithCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two seconds of 330 Hz, 16-bit mono at 44100 Hz: the working format, so the range and
    // the expected lengths are in the input's own frames.
    dir_.Write("in.wav", RiffBuilder().Fmt(1, 44100, 16).Chunk("data", Le16Bytes(Tones({330}, 44100, 88200))).Bytes());
  }

  // Exit code of tonesmith-cli with these arguments; its standard error in errors_.
  int Run(const std::string& arguments) {
    std::string command = "\"" TONESMITH_CLI "\" " + arguments + " 2> \"" + dir_.File("errors.txt") + "\"";
    int status = std::system(command.c_str());
    auto bytes = dir_.Read("errors.txt");
    errors_.assign(bytes.begin(), bytes.end());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  struct SoxInfo {
    int channels = 0, rate = 0, bits = 0;
    long samples = -1;
  };
  SoxInfo Info(const std::string& name) {
    std::string command = "sox --i \"" + dir_.File(name) + "\" > \"" + dir_.File("info.txt") + "\" 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    auto bytes = dir_.Read("info.txt");
    std::string text(bytes.begin(), bytes.end());
    SoxInfo info;
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"(Channels\s*:\s*(\d+))"))) info.channels = std::stoi(m[1]);
    if (std::regex_search(text, m, std::regex(R"(Sample Rate\s*:\s*(\d+))"))) info.rate = std::stoi(m[1]);
    if (std::regex_search(text, m, std::regex(R"(Precision\s*:\s*(\d+)-bit)"))) info.bits = std::stoi(m[1]);
    if (std::regex_search(text, m, std::regex(R"(= (\d+) samples)"))) info.samples = std::stol(m[1]);
    return info;
  }

  std::string In() const { return "\"" + dir_.File("in.wav") + "\""; }
  std::string Out() const { return "\"" + dir_.File("out.wav") + "\""; }

  TempFolder dir_;
  std::string errors_;
};

TEST_F(TonesmithCliTest, EveryWrittenFileIsReadBySoxWithTheExpectedFormatAndLength) {
  struct Case {
    const char* flags;
    long samples;
    long tolerance;  // the time stretch may overshoot by a period
  };
  const Case cases[] = {
      {"", 88200, 0},
      {"--reverse --eq mid", 88200, 0},
      {"--range 1000:45100", 44100, 0},
      {"--range 88000:0 --eq low", 200, 0},
      {"--reverb weak", 88200 + 4410, 0},
      {"--reverb strong --repeat 2 --pattern 3", 2 * 88200 + 8820, 0},
      {"--repeat 6 --pattern 1 --eq high", 6 * 88200, 0},
      {"--pitch 1200", 88200, 250},
      {"--pitch -700 --length 50", 44100, 250},
      {"--length 200 --repeat 3 --pattern 0 --reverb strong", 3 * 176400 + 8820, 3 * 900},
      {"--pitch 300 --length 120 --repeat 3 --pattern 4 --eq mid --reverb weak", 3 * 105840 + 4410, 3 * 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    ASSERT_EQ(Run(In() + " " + Out() + " " + c.flags), 0) << errors_;
    EXPECT_EQ(errors_, "");
    SoxInfo info = Info("out.wav");
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.rate, 44100);
    EXPECT_EQ(info.bits, 16);
    EXPECT_NEAR(info.samples, c.samples, c.tolerance);
  }
}

TEST_F(TonesmithCliTest, OutOfRangeFlagsAreRefusedNamingTheAllowedRange) {
  struct Case {
    const char* flags;
    const char* allowed;
  };
  const Case cases[] = {
      {"--pitch 1201", "from -1200 to 1200"},     {"--pitch -1201", "from -1200 to 1200"},
      {"--pitch 1.5", "from -1200 to 1200"},      {"--length 49", "from 50 to 200"},
      {"--length 201", "from 50 to 200"},         {"--repeat 0", "from 1 to 6"},
      {"--repeat 7", "from 1 to 6"},              {"--pattern 5", "from 0 to 4"},
      {"--pattern -1", "from 0 to 4"},            {"--eq loud", "none, low, mid or high"},
      {"--reverb wet", "none, weak or strong"},   {"--range 5:5", "0 <= START < END"},
      {"--range 7", "0 <= START < END"},          {"--range 0:88201", "0 <= START < END <= 88200"},
      {"--range 88200:0", "0 <= START < END <= 88200"}, {"--pitch", "needs a value"},
      {"--louder 3", "unknown flag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(Run(In() + " " + Out() + " " + c.flags), 1);
    EXPECT_NE(errors_.find(c.allowed), std::string::npos) << errors_;
    EXPECT_FALSE(dir_.Has("out.wav"));
  }
}

TEST_F(TonesmithCliTest, AnUnusableSoundIsRefusedWithTheEditorsMessageAndNothingIsWritten) {
  dir_.Write("wide.wav", RiffBuilder().Fmt(1, 44100, 24).Chunk("data", std::vector<uint8_t>(300, 1)).Bytes());
  EXPECT_EQ(Run("\"" + dir_.File("wide.wav") + "\" " + Out()), 1);
  EXPECT_EQ(errors_, Utf8(u8"wide.wav\n処理できないＷＡＶファイルです。\n"));
  EXPECT_FALSE(dir_.Has("out.wav"));

  EXPECT_EQ(Run(In() + " \"" + dir_.File("no/folder/out.wav") + "\""), 1);
  EXPECT_NE(errors_.find(Utf8(u8"ファイルが開けませんでした。")), std::string::npos);
}

}  // namespace

namespace {

// MP3 out through lame, read by ffprobe; that MP3 in again, read back by sox; no work file is
// left and a user's file of a work file's old name is not touched.
TEST_F(TonesmithCliTest, Mp3GoesOutAndComesBackThroughLame) {
  if (std::system("command -v lame > /dev/null") != 0) GTEST_SKIP() << "lame is not installed";
  const auto usersFile = testing_support::PatternBytes(64, 5);
  dir_.Write("out.tmp.wav", usersFile);
  ASSERT_EQ(Run(In() + " \"" + dir_.File("out.mp3") + "\" --mp3-tool /usr/bin/lame"), 0) << errors_;
  std::string probe = "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of default=nw=1 \"" +
                      dir_.File("out.mp3") + "\" > \"" + dir_.File("probe.txt") + "\"";
  ASSERT_EQ(std::system(probe.c_str()), 0);
  auto bytes = dir_.Read("probe.txt");
  const std::string streams(bytes.begin(), bytes.end());
  for (const char* field : {"codec_name=mp3\n", "sample_rate=44100\n", "channels=1\n"}) {
    EXPECT_NE(streams.find(field), std::string::npos) << streams;
  }
  EXPECT_EQ(dir_.Read("out.tmp.wav"), usersFile);

  // Back in, found on the search path this time.
  ASSERT_EQ(Run("\"" + dir_.File("out.mp3") + "\" " + Out()), 0) << errors_;
  SoxInfo info = Info("out.wav");
  EXPECT_EQ(info.rate, 44100);
  EXPECT_EQ(info.channels, 1);
  // The encoder's padding makes the decoded sound a little longer, never shorter.
  EXPECT_GE(info.samples, 88200);
  EXPECT_LE(info.samples, 88200 + 3000);
  EXPECT_EQ(dir_.AllFiles(), (std::vector<std::string>{"errors.txt", "in.wav", "info.txt", "out.mp3",
                                                         "out.tmp.wav", "out.wav", "probe.txt"}));
}

TEST_F(TonesmithCliTest, AnMp3WithoutAToolIsRefusedWithTheEncoderMessage) {
  dir_.Write("in.mp3", {0xFF, 0xFB, 0x90, 0x00});
  EXPECT_EQ(Run("\"" + dir_.File("in.mp3") + "\" " + Out() + " --mp3-tool /nonexistent/lame"), 1);
  EXPECT_NE(errors_.find(Utf8(u8"エンコーダが見つかりませんでした。")), std::string::npos) << errors_;
  EXPECT_FALSE(dir_.Has("out.wav"));
}

// Ended by SIGTERM while the MP3 tool runs: the tool is stopped and neither the half-written
// MP3 nor the work WAV is left; the program ends by that signal.
TEST_F(TonesmithCliTest, ASignalDuringTheMp3ToolStopsItAndLeavesNothing) {
  // Writes a little of the MP3, says it runs, then never ends.
  dir_.WriteText("tool.sh", "#!/bin/sh\nprintf half > \"$3\"\ntouch started\nexec tail -f \"$2\"\n");
  ASSERT_EQ(std::system(("chmod +x \"" + dir_.File("tool.sh") + "\"").c_str()), 0);
  // The work files go to the temporary folder, here one inside the test's folder.
  std::string script =
      "cd \"" + dir_.Path() + "\" && mkdir tmp && TMPDIR=\"" + dir_.File("tmp") + "\" \"" TONESMITH_CLI
      "\" in.wav out.mp3 --mp3-tool ./tool.sh 2>/dev/null & pid=$!; "
      "i=0; while [ ! -e \"" + dir_.File("started") + "\" ] && [ $i -lt 3000 ]; do sleep 0.01; i=$((i+1)); done; "
      "kill -TERM $pid; wait $pid; echo $? > \"" + dir_.File("status.txt") + "\"; "
      // The bracket keeps this very command line from matching.
      "i=0; while pgrep -f \"[t]ail -f " + dir_.Path() + "\" > /dev/null && [ $i -lt 300 ]; do sleep 0.01; i=$((i+1)); done; "
      "! pgrep -f \"[t]ail -f " + dir_.Path() + "\" > /dev/null";
  EXPECT_EQ(std::system(("sh -c '" + script + "'").c_str()), 0) << "the tool runs on";
  auto status = dir_.Read("status.txt");
  EXPECT_EQ(std::string(status.begin(), status.end()), "143\n");  // 128 + SIGTERM
  EXPECT_EQ(dir_.AllFiles(), (std::vector<std::string>{"in.wav", "started", "status.txt", "tool.sh"}));
  EXPECT_TRUE(std::filesystem::is_empty(testing_support::NativeOf(dir_.File("tmp"))));
}

}  // namespace
