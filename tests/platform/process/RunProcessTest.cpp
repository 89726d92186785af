/*
 * Runs real /bin/sh scripts through RunProcess and checks the reported end, exit code or start
 * error against what each script did. Scripts leave their evidence in files of a temporary folder,
 * passed as the first argument after the -c text, which the shell sees as $0. Where a process must
 * not outlive its run, the script writes its pid to such a file, and HasStopped then follows that
 * pid through /proc, so the tests need Linux.
 */
#include "platform/process/RunProcess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using platform::ProcessEnd;
using platform::ProcessOptions;
using platform::RunProcess;
using testing_support::TempFolder;

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// True once the process no longer runs: gone, or a zombie waiting for whoever adopted it.
bool HasStopped(pid_t pid) {
  // Up to 200 looks 10 ms apart, about two seconds, since a killed process may take a moment to
  // disappear.
  for (int i = 0; i < 200; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The command name stands in parentheses and may itself hold spaces or ')', so the last ')' is
    // the one to count from. In "12 (sh) Z 1" it is at index 6, and the state letter at index 8.
    size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(RunProcessTest, EachArgumentArrivesWholeWithoutAShellReadingIt) {
  TempFolder dir;
  std::string record = dir.File("args.txt");
  std::vector<std::string> words = {"a b", "\"quoted\"", "$HOME", "*", "; rm -rf x", "", "tab\there"};
  // printf repeats its format for each argument, so every word gets a bracketed line of its own
  // and the empty one still shows as [].
  std::vector<std::string> args = {"-c", "printf '[%s]\\n' \"$@\" > \"$0\"", record};
  args.insert(args.end(), words.begin(), words.end());

  auto result = RunProcess("/bin/sh", args);

  EXPECT_EQ(result.end, ProcessEnd::Exited);
  EXPECT_TRUE(result.EndedNormally());
  EXPECT_EQ(ReadText(record), "[a b]\n[\"quoted\"]\n[$HOME]\n[*]\n[; rm -rf x]\n[]\n[tab\there]\n");
}

TEST(RunProcessTest, ExitStatusAndSignalAreReported) {
  auto failed = RunProcess("/bin/sh", {"-c", "exit 3"});
  EXPECT_EQ(failed.end, ProcessEnd::Exited);
  EXPECT_EQ(failed.exitCode, 3);
  EXPECT_FALSE(failed.EndedNormally());

  auto killed = RunProcess("/bin/sh", {"-c", "kill -KILL $$"});
  EXPECT_EQ(killed.end, ProcessEnd::Signalled);
  EXPECT_FALSE(killed.EndedNormally());
}

TEST(RunProcessTest, StandardInputIsEmptySoAReaderEndsAtOnce) {
  TempFolder dir;
  // Our own standard input becomes a pipe that never ends: a child that inherited it would
  // wait on it until the time limit.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  int savedInput = ::dup(0);
  ::dup2(pipeEnds[0], 0);
  ProcessOptions options;
  // Turns an endless wait for input into a TimedOut result instead of a hanging test.
  options.timeLimit = 5s;
  auto result = RunProcess("/bin/sh", {"-c", "cat > \"$0\"", dir.File("in.txt")}, options);
  ::dup2(savedInput, 0);
  ::close(savedInput);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);

  EXPECT_EQ(result.end, ProcessEnd::Exited);
  EXPECT_EQ(ReadText(dir.File("in.txt")), "");
}

TEST(RunProcessTest, AProgramThatCannotBeStartedSaysWhy) {
  TempFolder dir;
  dir.WriteText("plain.txt", "not a program\n");
  ::chmod(dir.File("plain.txt").c_str(), 0644);

  auto missing = RunProcess(dir.File("none"), {});
  EXPECT_EQ(missing.end, ProcessEnd::NotStarted);
  EXPECT_EQ(missing.startError, ENOENT);

  auto notExecutable = RunProcess(dir.File("plain.txt"), {});
  EXPECT_EQ(notExecutable.end, ProcessEnd::NotStarted);
  EXPECT_EQ(notExecutable.startError, EACCES);
}

TEST(RunProcessTest, TimeLimitStopsTheProgramAndWhatItStarted) {
  TempFolder dir;
  ProcessOptions options;
  options.timeLimit = 300ms;
  auto start = std::chrono::steady_clock::now();
  // The shell records the pid of its background sleep ($!) and then waits, so both processes are
  // alive when the limit strikes.
  auto result = RunProcess("/bin/sh", {"-c", "sleep 30 & echo $! > \"$0\"; wait", dir.File("pid")},
                           options);
  EXPECT_EQ(result.end, ProcessEnd::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  pid_t child = static_cast<pid_t>(std::stol(ReadText(dir.File("pid"))));
  EXPECT_TRUE(HasStopped(child)) << "the sleeping grandchild still runs";
}

TEST(RunProcessTest, CancelFlagStopsEvenAProgramThatIgnoresTerminate) {
  TempFolder dir;
  std::string ignoring = dir.File("ignoring");
  // Cancelled once the program ignores the polite signal, so that only the hard one stops it.
  std::atomic<bool> cancel{false};
  std::jthread user = testing_support::CancelWhen([&] { return ::access(ignoring.c_str(), F_OK) == 0; }, cancel);
  ProcessOptions options;
  options.cancel = &cancel;
  auto start = std::chrono::steady_clock::now();
  // The file is created after the trap is set, so its existence proves that TERM is already
  // ignored. The sleep inherits the ignored signal.
  auto result = RunProcess("/bin/sh", {"-c", "trap '' TERM; : > \"$0\"; sleep 30", ignoring}, options);
  user.join();
  EXPECT_EQ(result.end, ProcessEnd::Cancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(RunProcessTest, UnsetCancelFlagLetsTheProgramFinish) {
  std::atomic<bool> cancel{false};
  ProcessOptions options;
  options.cancel = &cancel;
  auto result = RunProcess("/bin/sh", {"-c", "sleep 0.2; exit 0"}, options);
  EXPECT_TRUE(result.EndedNormally());
}

// A parent killed outright cannot stop its tool: the tool must not run on without it.
TEST(RunProcessTest, AParentKilledOutrightTakesItsProgramAlong) {
  TempFolder dir;
  std::string pidFile = dir.File("pid");
  pid_t parent = ::fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    // exec replaces the shell but keeps its pid, so the number written by $$ is that of the sleep.
    RunProcess("/bin/sh", {"-c", "echo $$ > \"$0\"; exec sleep 30", pidFile});
    ::_exit(0);
  }
  std::string written;
  // Waits up to five seconds for the line break, not just for the file, so that a half-written pid
  // is never parsed.
  for (int i = 0; i < 500 && written.find('\n') == std::string::npos; ++i) {
    std::this_thread::sleep_for(10ms);
    written = ReadText(pidFile);
  }
  ::kill(parent, SIGKILL);
  int status = 0;
  ::waitpid(parent, &status, 0);
  // Checked only after the forked parent has been killed and reaped, so a failure here leaves no
  // parent behind.
  ASSERT_NE(written.find('\n'), std::string::npos) << "the program did not start";
  EXPECT_TRUE(HasStopped(static_cast<pid_t>(std::stol(written)))) << "the program outlived its parent";
}

}  // namespace
