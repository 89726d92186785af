// frameweaver-cli phonesound: WAV and MP3 sounds made into MFi and SMAF files.

#include <gtest/gtest.h>

#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::TempFolder;

// Runs the command-line program through the shell on sounds in a fresh temporary folder and judges
// each run from outside: by its exit code, the first bytes of what it wrote and the folder's
// listing. The first test follows two conversions that succeed, the second checks that refused
// commands create nothing. Head takes at most four bytes, so an empty or short output gives a
// shorter string and a failed comparison, not a read past the end.
std::string Head(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.begin() + static_cast<long>(std::min<size_t>(4, bytes.size())));
}

TEST(PhoneSoundCommand, MakesMfiAndSmafFromWavAndMp3WithoutTouchingFilesBesideTheOutput) {
  TempFolder dir;
  // One second of stereo CD sound by sox, and its MP3 by lame.
  ASSERT_EQ(RunCommand("sox -n -r 44100 -c 2 -b 16 " + ShellQuote(dir.File("tone.wav")) + " synth 1 sine 440").exitCode, 0);
  ASSERT_EQ(RunCommand("lame --quiet " + ShellQuote(dir.File("tone.wav")) + " " + ShellQuote(dir.File("tone.mp3"))).exitCode, 0);
  // This is the .mld output's own name with a .wav ending, so an intermediate WAV written beside
  // the output would overwrite it. The space in the name also puts the quoting to the test.
  dir.WriteText("out put.wav", "the user's own file");
  std::string cli = ShellQuote(FRAMEWEAVER_CLI) + " phonesound ";

  auto fromWav = RunCommand(cli + ShellQuote(dir.File("tone.wav")) + " " + ShellQuote(dir.File("tone.mmf")));
  ASSERT_EQ(fromWav.exitCode, 0) << fromWav.output;
  EXPECT_EQ(Head(dir.Read("tone.mmf")), "MMMD");

  auto fromMp3 = RunCommand(cli + ShellQuote(dir.File("tone.mp3")) + " " + ShellQuote(dir.File("out put.mld")) +
                            " --mp3-tool \"$(command -v lame)\"");
  ASSERT_EQ(fromMp3.exitCode, 0) << fromMp3.output;
  EXPECT_EQ(Head(dir.Read("out put.mld")), "melo");
  auto kept = dir.Read("out put.wav");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "the user's own file");
  // The whole listing is compared, in order, so a leftover temporary file fails the test too.
  EXPECT_EQ(dir.AllFiles(), (std::vector<std::string>{"out put.mld", "out put.wav", "tone.mmf", "tone.mp3", "tone.wav"}));
}

TEST(PhoneSoundCommand, RefusesWhatItCannotMake) {
  TempFolder dir;
  dir.Write("tone.mp3", {0xFF, 0xFB, 0x90, 0x00});
  std::string cli = ShellQuote(FRAMEWEAVER_CLI) + " phonesound ";
  // In order: an output ending in .txt, an .ogg input, no output at all, an encoder path that does
  // not exist, and an input that does not exist.
  const std::string commands[] = {
      cli + ShellQuote(dir.File("tone.mp3")) + " " + ShellQuote(dir.File("tone.txt")),
      cli + ShellQuote(dir.File("tone.ogg")) + " " + ShellQuote(dir.File("tone.mld")),
      cli + ShellQuote(dir.File("tone.mp3")),
      cli + ShellQuote(dir.File("tone.mp3")) + " " + ShellQuote(dir.File("tone.mld")) + " --mp3-tool " +
          ShellQuote(dir.File("no/lame")),
      cli + ShellQuote(dir.File("missing.wav")) + " " + ShellQuote(dir.File("tone.mmf")),
  };
  for (const std::string& command : commands) {
    EXPECT_EQ(RunCommand(command + " 2>/dev/null").exitCode, 1) << command;
  }
  EXPECT_EQ(dir.AllFiles(), std::vector<std::string>{"tone.mp3"});
}

}  // namespace
