// frameweaver-cli output ended from outside at its different steps. Killed outright, it
// leaves work files that the next output removes before it runs, and its tool dies with it;
// asked to end by SIGINT, SIGTERM or SIGHUP, it stops its tool or its exchange with the
// service, removes its work files and half-made results itself, then ends by that signal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <thread>

#include "common/FixedText.h"
#include "frameweaver/server/ServerProtocol.h"
#include "frameweaver/project/ProjectFiles.h"
#include "platform/image/ImageCodec.h"
#include "tests/platform/http/LoopbackServer.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using testing_support::NativeOf;
using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::TempFolder;

// What a file of /proc (or another small file) holds; "" when its process has gone meanwhile.
std::string ReadProcFile(const std::string& path) {
  std::string text;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  ::close(fd);
  return text;
}

// The processes whose command line holds the text (NULs between the words read as blanks);
// the test's folders have unique names, so this finds every process working on them.
std::vector<pid_t> ProcessesMentioning(const std::string& text, pid_t parent = 0) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = ReadProcFile(entry.path() / "stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z') continue;
    if (parent != 0 && std::atol(stat.c_str() + close + 4) != parent) continue;
    std::string line = ReadProcFile(entry.path() / "cmdline");
    std::replace(line.begin(), line.end(), '\0', ' ');
    if (line.find(text) != std::string::npos) found.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return found;
}

// Waits until the condition holds; false when it never did.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 120s) {
  return testing_support::WaitUntil(condition, limit);
}

enum class Step { Frames, Reelpress, PhoneConversion };

const char* NameOf(Step step) {
  switch (step) {
    case Step::Frames: return "frames";
    case Step::Reelpress: return "reelpress";
    case Step::PhoneConversion: return "phone conversion";
  }
  return "";
}

class OutputInterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("p.jpg", platform::EncodeJpeg(std::vector<uint32_t>(240 * 320, 0x3060A0), 240, 320, 90).value());
    auto project = std::make_unique<ProjectData>();
    project->stage_width = 240;
    project->stage_height = 320;
    // Long enough that each step can be caught while it runs.
    project->server_convertible = 1;
    for (int32_t effect : {0, 3, 12}) {
      SceneData& scene = project->Scene(project->scene_count++);
      SetSceneDefaults(scene);
      SetFixedText(scene.image_file, dir_.File("p.jpg"));
      scene.effect = effect;
      scene.duration_ms = 10000;
    }
    ASSERT_TRUE(SaveLocalProject(dir_.File("show.fwb"), *project));
    // One short scene, when the step to catch comes after the frames.
    project->scene_count = 1;
    project->Scene(0).duration_ms = 1000;
    ASSERT_TRUE(SaveLocalProject(dir_.File("short.fwb"), *project));
    std::filesystem::create_symlink(REELPRESS, NativeOf(program_.File("reelpress")));
  }

  // Starts the output in the program folder, its output thrown away; its process id.
  pid_t Start(const std::string& out, const char* serverConversion = "off", const char* project = "show.fwb") {
    std::vector<std::string> words = {FRAMEWEAVER_CLI, "output", NativeOf(dir_.File(project)),
                                      NativeOf(dir_.File(out)), "--server-conversion", serverConversion};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, NativeOf(program_.Path()).c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  // The reelpress that this output started, while it runs.
  std::optional<pid_t> Reelpress(pid_t cli) {
    auto found = ProcessesMentioning(NativeOf(dir_.Path()), cli);
    for (pid_t pid : found) {
      if (ReadProcFile("/proc/" + std::to_string(pid) + "/comm").starts_with("reelpress")) return pid;
    }
    return std::nullopt;
  }

  // Waits until the output is in the step; the reelpress seen then, if any.
  std::optional<pid_t> WaitUntilIn(Step step, pid_t cli) {
    std::optional<pid_t> tool;
    bool reached = WaitFor([&] {
      switch (step) {
        case Step::Frames: {
          // The AVI's frames go to temp.avi; an MP4's or WebM's to the video's part file.
          if (std::filesystem::exists(NativeOf(program_.File("temp/temp.avi")))) return true;
          std::regex part("movie\\.(mp4|webm)\\.part.{6}");
          for (const std::string& file : dir_.AllFiles()) {
            if (std::regex_match(file, part)) return true;
          }
          return false;
        }
        case Step::Reelpress: return (tool = Reelpress(cli)).has_value();
        case Step::PhoneConversion: {
          // The converter's result, named with the tick count, is listed as unfinished as the
          // conversion starts beside reelpress; reelpress's WMV is then being read.
          std::string listed = ReadProcFile(NativeOf(program_.File("temp/unfinished.lst")));
          return std::regex_search(listed, std::regex("movie[0-9]+\\.3g[p2]")) && Reelpress(cli).has_value();
        }
      }
      return false;
    });
    EXPECT_TRUE(reached) << "the output never reached the " << NameOf(step) << " step";
    return tool;
  }

  static int WaitForEnd(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }

  // Nothing of the output remains but the project, its picture and what is listed; the
  // temp folder holds no file and no process works on the folders.
  void ExpectOnlyLeft(const std::vector<std::string>& results, const std::string& when) {
    std::vector<std::string> expected = {"p.jpg", "short.fwb", "show.fwb"};
    expected.insert(expected.end(), results.begin(), results.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir_.AllFiles(), expected) << when;
    std::vector<std::string> program = program_.AllFiles();
    std::erase_if(program, [](const std::string& file) { return !file.starts_with("temp/"); });
    EXPECT_EQ(program, std::vector<std::string>{}) << when;
    EXPECT_TRUE(WaitFor([&] { return ProcessesMentioning(NativeOf(dir_.Path())).empty(); }, 10s))
        << when << ": a process of the output still runs";
  }

  std::string Probe(const std::string& name) {
    return RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 " +
                      ShellQuote(NativeOf(dir_.File(name))))
        .output;
  }

  TempFolder dir_, program_;
};

struct Interruption {
  int signal;
  Step step;
  const char* output;
  const char* codec;  // of the finished output, as ffprobe names it
};

TEST_F(OutputInterruptTest, KilledOutrightTheToolDiesAndTheNextRunCleansUpAndSucceeds) {
  const Interruption cases[] = {
      {SIGKILL, Step::Frames, "movie.wmv", "wmv2\n"},
      {SIGKILL, Step::Reelpress, "movie.3gp", "mpeg4\n"},
      {SIGKILL, Step::PhoneConversion, "movie.3gp", "mpeg4\n"},
      {SIGKILL, Step::Frames, "movie.mp4", "h264\n"},
  };
  for (const Interruption& kill : cases) {
    std::string when = std::string(kill.output) + ", killed during the " + NameOf(kill.step);
    pid_t cli = Start(kill.output);
    std::optional<pid_t> tool = WaitUntilIn(kill.step, cli);
    ASSERT_EQ(::kill(cli, SIGKILL), 0);
    WaitForEnd(cli);
    // Far sooner than reelpress could finish its work (seconds) on its own.
    if (tool) {
      EXPECT_TRUE(WaitFor([&] { return !Reelpress(0).has_value(); }, 1s)) << when << ": reelpress runs on";
    }

    int status = WaitForEnd(Start(kill.output));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << when << ": the second run failed";
    EXPECT_EQ(Probe(kill.output), kill.codec) << when;
    ExpectOnlyLeft({kill.output}, when);
    std::filesystem::remove(NativeOf(dir_.File(kill.output)));
  }
}

TEST_F(OutputInterruptTest, AskedToEndItStopsItsToolAndLeavesNothing) {
  const Interruption cases[] = {
      {SIGINT, Step::Frames, "movie.3gp", ""},
      {SIGTERM, Step::Reelpress, "movie.wmv", ""},
      {SIGHUP, Step::PhoneConversion, "movie.3g2", ""},
      {SIGINT, Step::Frames, "movie.webm", ""},
  };
  for (const Interruption& ask : cases) {
    std::string when = std::string(ask.output) + ", " + strsignal(ask.signal) + " during the " + NameOf(ask.step);
    pid_t cli = Start(ask.output);
    WaitUntilIn(ask.step, cli);
    ASSERT_EQ(::kill(cli, ask.signal), 0);
    int status = WaitForEnd(cli);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ask.signal) << when << ": status " << status;
    ExpectOnlyLeft({}, when);
  }
}

// The service takes the AVI and then keeps the client waiting, far past the signal.
TEST_F(OutputInterruptTest, ASignalStopsAServerConversionThatIsWaitedFor) {
  testing_support::LoopbackServer service;
  std::atomic<bool> received{false}, release{false};
  service.PostBody(CONVERT_PATH, [&](const httplib::Request&, const std::string&, httplib::Response& response) {
    received = true;
    WaitFor([&] { return release.load(); });
    response.set_content("", "text/plain");
  });
  service.Start();
  program_.WriteText("service.conf", "service = " + service.Base() + "\ndelete = " + service.Base() + "\n");

  pid_t cli = Start("movie.3gp", "on", "short.fwb");
  ASSERT_TRUE(WaitFor([&] { return received.load(); })) << "the conversion never reached the service";
  auto asked = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(cli, SIGTERM), 0);
  int status = WaitForEnd(cli);
  release = true;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  // Its read time-out is minutes.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 30s);
  ExpectOnlyLeft({}, "server conversion");
}

}  // namespace
