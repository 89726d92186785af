#pragma once
// Readers and makers of media that nobody here wrote (ffmpeg, ffprobe), run by name with an
// argument vector, for the tests of the media decoder, reelpress and the phone converter.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

struct ToolOutput {
  int exitCode = -1;  // -1 when it could not be started or did not exit by itself
  std::string text;   // standard output and standard error together
};

inline ToolOutput RunCapture(const std::vector<std::string>& words) {
  ToolOutput result;
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  pid_t pid = 0;
  int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (started == 0) {
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeEnds[0], buffer, sizeof(buffer))) > 0) result.text.append(buffer, static_cast<size_t>(got));
  }
  ::close(pipeEnds[0]);
  if (started != 0) return result;
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

// ffmpeg -v error -y ARGS...; true when it made the file.
inline bool RunFfmpeg(const std::vector<std::string>& args) {
  std::vector<std::string> words = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
  words.insert(words.end(), args.begin(), args.end());
  return RunCapture(words).exitCode == 0;
}

// An AVI as Frameweaver writes them: uncompressed bottom-up BGR video at 12 fps and, when
// asked, PCM 44100 Hz stereo 16-bit. source is a lavfi video graph whose first filter is
// the source ("testsrc=s=64x48", "color=c=red:s=16x8,drawbox=...").
inline bool MakeFrameweaverAvi(const std::string& path, const std::string& source, double seconds,
                               bool withSound = true) {
  size_t firstEnd = source.find(',');
  if (firstEnd == std::string::npos) firstEnd = source.size();
  std::string graph = source.substr(0, firstEnd) + ":r=12:d=" + std::to_string(seconds) + source.substr(firstEnd);
  std::vector<std::string> args = {"-f", "lavfi", "-i", graph};
  if (withSound) {
    args.insert(args.end(), {"-f", "lavfi", "-i", "sine=f=440:r=44100:d=" + std::to_string(seconds)});
  }
  args.insert(args.end(), {"-c:v", "rawvideo", "-pix_fmt", "bgr24", "-r", "12"});
  if (withSound) args.insert(args.end(), {"-c:a", "pcm_s16le", "-ar", "44100", "-ac", "2"});
  args.push_back(path);
  return RunFfmpeg(args);
}

// The first bytes of an AVI, up to the chunk of its n-th picture (1-based): a file cut
// cleanly between two pictures, its index lost. Empty when it has fewer pictures.
inline std::vector<uint8_t> CutBeforePicture(const std::vector<uint8_t>& avi, int n) {
  const std::string chunk = "00dc";
  int seen = 0;
  for (size_t i = 0; i + 4 <= avi.size(); ++i) {
    if (std::equal(chunk.begin(), chunk.end(), avi.begin() + static_cast<long>(i)) && ++seen == n) {
      return std::vector<uint8_t>(avi.begin(), avi.begin() + static_cast<long>(i));
    }
  }
  return {};
}

// ffprobe's key=value lines for the entries asked (for example "stream=codec_name,width"),
// of the streams selected ("v:0"; empty for all, later streams overwrite earlier keys).
inline std::map<std::string, std::string> Probe(const std::string& path, const std::string& entries,
                                                const std::string& streams = "") {
  std::vector<std::string> words = {"ffprobe", "-v", "error"};
  if (!streams.empty()) words.insert(words.end(), {"-select_streams", streams});
  words.insert(words.end(), {"-show_entries", entries, "-of", "default=noprint_wrappers=1", path});
  std::map<std::string, std::string> values;
  std::istringstream lines(RunCapture(words).text);
  for (std::string line; std::getline(lines, line);) {
    auto equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// The presentation times of the first packets of a stream, as ffprobe reads them.
inline std::vector<double> PacketTimes(const std::string& path, const std::string& stream, int count) {
  ToolOutput output = RunCapture({"ffprobe", "-v", "error", "-select_streams", stream, "-read_intervals",
                                  "%+#" + std::to_string(count), "-show_entries", "packet=pts_time", "-of",
                                  "csv=p=0", path});
  std::vector<double> times;
  std::istringstream lines(output.text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) times.push_back(std::stod(line));
  }
  return times;
}

// The number of video frames ffprobe decodes, as it prints it.
inline std::string DecodedFrameCount(const std::string& path) {
  ToolOutput output = RunCapture({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                  "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path});
  while (!output.text.empty() && (output.text.back() == '\n' || output.text.back() == ',')) output.text.pop_back();
  return output.text;
}

// Decodes every frame with ffmpeg; the messages it gave (empty when all went well), or a
// note that it failed.
inline std::string DecodeProblems(const std::string& path) {
  ToolOutput output = RunCapture({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "null", "-"});
  if (output.exitCode != 0) return "ffmpeg failed: " + output.text;
  return output.text;
}

}  // namespace testing_support
