/*
 * Serves a small page and the video's folder from a local HTTP server, points headless Chromium at
 * it and blocks until the page has answered. The file name travels in the URL's fragment; the
 * page's script posts text to /report and pixels to /frame. Those handlers run on the server's
 * threads and fill the caller's BrowserPlayback through a Collector, which locks around each
 * change and wakes the waiting caller. The browser is killed and the server's thread joined before
 * the result is returned.
 */
#include "tests/support/ChromiumPlayback.h"

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace testing_support {

namespace {

// Reports each step to the test: the duration once it can play, then the shown picture's
// pixels (RGBA) after the seek, or the element's error.
constexpr const char* PAGE = R"(<!DOCTYPE html>
<html><body style="margin:0"><video id="v" muted preload="auto"></video><script>
const v = document.getElementById('v');
const say = (path, body) => fetch(path, {method: 'POST', body: body});
v.addEventListener('error', () => say('/report', 'error ' + (v.error ? v.error.code + ' ' + v.error.message : '')));
v.addEventListener('canplay', () => {
  say('/report', 'canplay ' + v.duration);
  v.addEventListener('seeked', () => setTimeout(() => {
    const c = document.createElement('canvas');
    c.width = v.videoWidth;
    c.height = v.videoHeight;
    const g = c.getContext('2d');
    g.drawImage(v, 0, 0);
    const pixels = g.getImageData(0, 0, c.width, c.height).data;
    say('/frame?w=' + c.width + '&h=' + c.height + '&t=' + v.currentTime, pixels);
  }, 300), {once: true});
  v.currentTime = v.duration / 2;
}, {once: true});
v.src = '/media/' + decodeURIComponent(location.hash.slice(1));
</script></body></html>)";

// Waiting for the browser is no measure of anything: it only bounds a browser that hangs.
constexpr auto LONGEST_WAIT = std::chrono::seconds(120);

// Joins the server's threads to the waiting test. An error or a frame ends the wait; "canplay"
// does not, as the seek and its picture are still to come.
class Collector {
 public:
  void Report(const std::string& text, BrowserPlayback& playback) {
    std::lock_guard lock(mutex_);
    playback.report += text + "\n";
    if (text.rfind("canplay ", 0) == 0) {
      playback.canPlay = true;
      // "canplay " is 8 characters long, so "canplay 2.5" leaves "2.5".
      playback.duration = std::stod(text.substr(8));
    }
    if (text.rfind("error", 0) == 0) Done();
  }
  void Frame(int width, int height, double at, const std::string& rgba, BrowserPlayback& playback) {
    std::lock_guard lock(mutex_);
    playback.shownAt = at;
    // A picture counts only when its bytes match its size, 64 x 48 needing 12288. Otherwise middle
    // stays as it was, but the wait still ends.
    if (width > 0 && height > 0 && rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
      playback.middle = ShownFrame{width, height, {}};
      for (size_t i = 0; i < rgba.size(); i += 4) {
        // Copies red, green and blue and drops the fourth byte, the alpha.
        for (size_t k = 0; k < 3; ++k) playback.middle.rgb.push_back(static_cast<uint8_t>(rgba[i + k]));
      }
    }
    Done();
  }
  bool Wait() {
    std::unique_lock lock(mutex_);
    // Testing done_ under the lock covers an answer that came before the wait began, and wakeups
    // without one. False means that the time ran out.
    return ended_.wait_for(lock, LONGEST_WAIT, [&] { return done_; });
  }

 private:
  // Called with mutex_ already held; locking it again here would deadlock.
  void Done() {
    done_ = true;
    ended_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
};

// Gives the browser's process id, or 0 when it could not be started.
pid_t StartChromium(const std::string& url, const std::string& profileFolder) {
  std::vector<std::string> words = {"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                                    "--no-first-run", "--disable-background-networking",
                                    "--disable-component-update", "--disable-sync",
                                    "--user-data-dir=" + profileFolder, url};
  std::vector<char*> argv;
  // argv points into the strings of words, which must not change until the spawn is done.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own, so that its helper processes end with it.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group numbered like the child itself, which lets the caller kill the whole
  // group by the negated process id.
  posix_spawnattr_setpgroup(&attributes, 0);
  // Its own complaints (no D-Bus here, and the like) are no concern of the test's.
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int started = posix_spawnp(&pid, "chromium", &files, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  return started == 0 ? pid : 0;
}

}  // namespace

BrowserPlayback PlayInChromium(const std::string& video, const std::string& profileFolder) {
  BrowserPlayback playback;
  std::filesystem::path file(video);
  Collector collector;
  httplib::Server server;
  server.set_file_extension_and_mimetype_mapping("mp4", "video/mp4");
  server.set_file_extension_and_mimetype_mapping("webm", "video/webm");
  // This return comes before the thread and the browser are started, so there is nothing to stop.
  if (!server.set_mount_point("/media", file.parent_path().string())) {
    playback.report = "the video's folder cannot be served";
    return playback;
  }
  server.Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(PAGE, "text/html");
  });
  // The handlers hold references to locals of this function, which is why the server's thread must
  // be joined before it returns.
  server.Post("/report", [&](const httplib::Request& request, httplib::Response&) {
    collector.Report(request.body, playback);
  });
  server.Post("/frame", [&](const httplib::Request& request, httplib::Response&) {
    auto number = [&](const char* name) { return std::stod(request.get_param_value(name)); };
    collector.Frame(static_cast<int>(number("w")), static_cast<int>(number("h")), number("t"), request.body,
                    playback);
  });
  // The system picks a free port, and the browser's URL needs its number.
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });

  pid_t chromium = StartChromium("http://127.0.0.1:" + std::to_string(port) + "/#" + file.filename().string(),
                                 profileFolder);
  if (chromium == 0) {
    playback.report = "chromium cannot be started";
  } else if (!collector.Wait()) {
    playback.report += "no answer from the page\n";
  }
  if (chromium != 0) {
    ::kill(-chromium, SIGKILL);
    ::waitpid(chromium, nullptr, 0);
  }
  // Makes listen_after_bind return, without which the join would block.
  server.stop();
  serving.join();
  return playback;
}

}  // namespace testing_support
