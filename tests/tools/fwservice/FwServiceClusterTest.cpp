// fwservice past one machine, on loopback: front ends and conversion workers over a Redis of
// the test's own share one data folder. Conversions go in through either front end and come
// back from the other; a worker killed mid-conversion, a front end restarted and Redis
// killed and started again from its append-only file lose nothing and do nothing twice; a
// front end that dies leaves nothing behind; the queue's bound, the time-out and the runs a
// failing job gets hold.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/Base64.h"
#include "platform/http/Http.h"
#include "platform/ui/RecordingUi.h"
#include "tests/platform/http/LoopbackServer.h"
#include "tests/platform/media/MediaTestTools.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"
#include "tests/tools/fwservice/RawConnection.h"
#include "tests/tools/fwservice/ServiceClients.h"
#include "tests/tools/fwservice/ServiceUnderTest.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::FwServiceProcess;
using testing_support::RedisProcess;
using testing_support::TempFolder;
using testing_support::WorkerProcess;

constexpr const char* CONVERT = "/Cadenza/Convert/avi23gp/convert.php";
// The address of the balancer in front of the front ends: the base of every address.
constexpr const char* PUBLIC_BASE = "http://fwservice.test";
// Members silent this long count as gone; their jobs are claimed by others.
constexpr const char* CLAIM_AFTER = "3";

struct Converted {
  long status = 0;
  uint64_t size = 0;
  std::string address;
};

// A conversion as Frameweaver asks for it, waiting up to five minutes for the answer (a loaded
// machine converts slowly).
Converted PostConversion(const std::string& serviceUrl, const std::string& body) {
  platform::HttpControl control;
  control.timeouts = {std::chrono::seconds(10), std::chrono::seconds(60), std::chrono::seconds(300)};
  platform::HttpAnswer answer = platform::PostForm(serviceUrl + CONVERT, body, "test", true, control);
  Converted converted{answer.status, 0, ""};
  std::string text(answer.firstRead.begin(), answer.firstRead.end());
  size_t comma = text.find(',');
  if (answer.status == 200 && comma != std::string::npos) {
    converted.size = std::stoull(text.substr(0, comma));
    converted.address = text.substr(comma + 1);
  }
  return converted;
}

// The file of an address, fetched from the front end given.
std::vector<uint8_t> FetchFrom(const FwServiceProcess& front, const std::string& address) {
  return testing_support::Fetch(front.ServiceUrl() + address.substr(std::string(PUBLIC_BASE).size()));
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  return names;
}

// The files stored in the data folder (its dot folders left out).
std::vector<std::string> StoredFiles(const TempFolder& data) {
  std::vector<std::string> stored;
  for (const std::string& name : NamesIn(data.Path())) {
    if (!name.starts_with(".")) stored.push_back(name);
  }
  return stored;
}

std::string RedisCli(const RedisProcess& redis, const std::vector<std::string>& words) {
  std::vector<std::string> command = {"redis-cli", "-s", redis.SocketPath()};
  command.insert(command.end(), words.begin(), words.end());
  std::string text = testing_support::RunCapture(command).text;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The keys of jobs and outcomes still in Redis, one a line.
std::string JobKeysLeft(const RedisProcess& redis) {
  return RedisCli(redis, {"--scan", "--pattern", "fwservice:job:*"}) +
         RedisCli(redis, {"--scan", "--pattern", "fwservice:outcome:*"});
}

std::string Status(const RedisProcess& redis) {
  return testing_support::RunCapture({FWSERVICE, "--status", "--redis", redis.Url()}).text;
}

// The processes of a worker's conversion children, with their command lines.
std::vector<std::vector<std::string>> ConversionChildren(pid_t worker) {
  std::vector<std::vector<std::string>> children;
  std::string tasks = "/proc/" + std::to_string(worker) + "/task";
  for (const std::string& task : NamesIn(tasks)) {
    std::ifstream list(tasks + "/" + task + "/children");
    for (pid_t child; list >> child;) {
      std::ifstream cmdline("/proc/" + std::to_string(child) + "/cmdline");
      std::vector<std::string> words;
      for (std::string word; std::getline(cmdline, word, '\0');) words.push_back(word);
      if (words.size() > 1 && words[1] == "--convert") children.push_back(words);
    }
  }
  return children;
}

// The AVI of a show as Frameweaver sends it (made in the folder given), as the body of a
// conversion request.
std::string ConversionBody(const TempFolder& work, const std::string& source, double seconds,
                           const std::string& type, const std::string& size) {
  std::string avi = work.File("show.avi");
  EXPECT_TRUE(testing_support::MakeFrameweaverAvi(avi, source, seconds, false));
  return "name=show.avi&type=" + type + "&s=" + size + "&data=" + Base64Encode(work.Read("show.avi"));
}

class FwServiceCluster : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::NoProxies();
    ASSERT_TRUE(redis_.Ready());
  }

  void TearDown() override {
    if (!HasFailure()) return;
    // What every member logged, for the failure's story.
    for (const std::string& name : NamesIn(logs_.Path())) {
      std::ifstream log(logs_.Path() + "/" + name);
      std::stringstream text;
      text << log.rdbuf();
      std::printf("---- %s\n%s", name.c_str(), text.str().c_str());
    }
  }

  std::unique_ptr<FwServiceProcess> StartFrontEnd(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> words = {"--redis", redis_.Url(), "--public-url", PUBLIC_BASE, "--claim-after",
                                      CLAIM_AFTER, "--convert-timeout", "280", "--exit-after", "900"};
    words.insert(words.end(), extra.begin(), extra.end());
    return std::make_unique<FwServiceProcess>(FWSERVICE, data_.Path(), words, NextLog("frontend"));
  }

  std::unique_ptr<WorkerProcess> StartWorker(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> words = {"--claim-after", CLAIM_AFTER, "--exit-after", "900"};
    words.insert(words.end(), extra.begin(), extra.end());
    return std::make_unique<WorkerProcess>(FWSERVICE, redis_.Url(), data_.Path(), words, NextLog("worker"));
  }

  std::string NextLog(const std::string& role) { return logs_.File(role + "-" + std::to_string(++logCount_) + ".log"); }


  // Waits up to a minute for the condition; whether it came. Most conditions ask Redis or
  // read /proc, so they are looked at every 20 ms.
  bool WaitFor(const std::function<bool()>& condition) { return testing_support::WaitUntil(condition, 60s, 20ms); }

  // The result as ffprobe reads it: codec, size and every frame decoded.
  void ExpectPhoneVideo(const std::vector<uint8_t>& bytes, const std::string& width, const std::string& height) {
    work_.Write("result.3gp", bytes);
    std::string file = work_.File("result.3gp");
    auto video = testing_support::Probe(file, "stream=codec_name,width,height,nb_frames", "v:0");
    EXPECT_EQ(video["codec_name"], "mpeg4");
    EXPECT_EQ(video["width"], width);
    EXPECT_EQ(video["height"], height);
    EXPECT_NE(video["nb_frames"], "0");
    EXPECT_EQ(testing_support::DecodedFrameCount(file), video["nb_frames"]);
  }

  RedisProcess redis_;
  TempFolder data_;
  TempFolder work_;
  TempFolder logs_;
  int logCount_ = 0;
};

TEST_F(FwServiceCluster, TwoFrontEndsAndThreeWorkersLoseNothingWhenAMemberOrRedisDies) {
  std::vector<std::unique_ptr<WorkerProcess>> workers;
  for (int i = 0; i < 3; ++i) workers.push_back(StartWorker());
  for (auto& worker : workers) ASSERT_TRUE(worker->Ready());
  std::unique_ptr<FwServiceProcess> fronts[2] = {StartFrontEnd(), StartFrontEnd()};
  ASSERT_TRUE(fronts[0]->Ready() && fronts[1]->Ready());

  const std::string show = ConversionBody(work_, "testsrc=s=176x144", 1, "3gp", "176x144");
  // Long enough to be caught converting: small pictures made large.
  const std::string longShow = ConversionBody(work_, "testsrc=s=32x32", 60, "3g2", "352x288");

  // Eight clients, five conversions each, through each front end in turn.
  constexpr int CLIENTS = 8, ROUNDS = 5;
  std::vector<std::future<std::vector<Converted>>> clients;
  for (int c = 0; c < CLIENTS; ++c) {
    clients.push_back(std::async(std::launch::async, [&, c] {
      std::vector<Converted> answers;
      for (int r = 0; r < ROUNDS; ++r) answers.push_back(PostConversion(fronts[(c + r) % 2]->ServiceUrl(), show));
      return answers;
    }));
  }
  auto longJob = std::async(std::launch::async, [&] { return PostConversion(fronts[0]->ServiceUrl(), longShow); });

  // The worker of the long conversion dies with it half done.
  WorkerProcess* victim = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    for (auto& worker : workers) {
      for (const auto& child : ConversionChildren(worker->Pid())) {
        if (child.size() > 4 && child[4] == "352") victim = worker.get();
      }
    }
    return victim != nullptr;
  })) << "the long conversion never ran";
  std::string victimId = victim->Id();
  victim->Kill();

  std::vector<std::pair<Converted, int>> answers;  // and the front end that answered
  for (int c = 0; c < CLIENTS; ++c) {
    std::vector<Converted> got = clients[c].get();
    for (int r = 0; r < ROUNDS; ++r) answers.emplace_back(got[static_cast<size_t>(r)], (c + r) % 2);
  }
  Converted reclaimed = longJob.get();
  ASSERT_EQ(reclaimed.status, 200) << "the job of the killed worker was lost";

  // Every result comes whole from the front end that did not answer, and plays.
  std::map<std::string, std::vector<uint8_t>> results;
  for (const auto& [answer, front] : answers) {
    ASSERT_EQ(answer.status, 200);
    ASSERT_TRUE(answer.address.starts_with(std::string(PUBLIC_BASE) + "/files/")) << answer.address;
    std::vector<uint8_t> fetched = FetchFrom(*fronts[1 - front], answer.address);
    ASSERT_EQ(fetched.size(), answer.size) << answer.address;
    ExpectPhoneVideo(fetched, "176", "144");
    results[answer.address] = fetched;
  }
  std::vector<uint8_t> longResult = FetchFrom(*fronts[1], reclaimed.address);
  ASSERT_EQ(longResult.size(), reclaimed.size);
  ExpectPhoneVideo(longResult, "352", "288");
  results[reclaimed.address] = longResult;

  // One stored file per answer: nothing lost, nothing done twice, no job left over.
  ASSERT_EQ(results.size(), size_t{CLIENTS * ROUNDS + 1});
  EXPECT_EQ(StoredFiles(data_).size(), results.size());
  EXPECT_EQ(RedisCli(redis_, {"SCARD", "fwservice:stored"}), std::to_string(results.size()));
  EXPECT_TRUE(NamesIn(data_.File(".jobs")).empty());
  EXPECT_EQ(JobKeysLeft(redis_), "");
  std::string status = Status(redis_);
  EXPECT_TRUE(status.starts_with("queue length: 0\njobs in flight: 0\n")) << status;
  // The killed worker counts as seen for a minute after its death, the others all along.
  size_t seen = status.find("workers seen in the last minute: ");
  ASSERT_NE(seen, std::string::npos) << status;
  EXPECT_GE(std::stoi(status.substr(seen + 33)), 2) << status;
  EXPECT_NE(status.find("failures: 0\n"), std::string::npos) << status;
  // The killed worker's files in the making are swept by the others.
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(data_.File(".work/" + victimId)); }));

  // A front end restarted: every address still downloads from both and deletes from it.
  fronts[0]->Stop();
  fronts[0] = StartFrontEnd();
  ASSERT_TRUE(fronts[0]->Ready());
  std::vector<std::string> addresses;
  for (const auto& [address, bytes] : results) addresses.push_back(address);
  for (const std::string& address : addresses) {
    EXPECT_EQ(FetchFrom(*fronts[0], address), results[address]) << address;
    EXPECT_EQ(FetchFrom(*fronts[1], address), results[address]) << address;
  }
  const size_t half = addresses.size() / 2;
  for (size_t i = 0; i < half; ++i) {
    EXPECT_EQ(platform::PostForm(fronts[0]->DeleteUrl() + CONVERT, "del=" + addresses[i], "test").status, 200);
    EXPECT_TRUE(FetchFrom(*fronts[1], addresses[i]).empty());
  }

  // Redis killed and started again from its append-only file: the same, and conversions go on.
  redis_.Kill();
  redis_.Start();
  ASSERT_TRUE(redis_.Ready());
  for (size_t i = half; i < addresses.size(); ++i) {
    EXPECT_EQ(FetchFrom(*fronts[0], addresses[i]), results[addresses[i]]) << addresses[i];
    EXPECT_EQ(FetchFrom(*fronts[1], addresses[i]), results[addresses[i]]) << addresses[i];
  }
  for (auto& front : fronts) {
    Converted after = PostConversion(front->ServiceUrl(), show);
    ASSERT_EQ(after.status, 200);
    addresses.push_back(after.address);
  }
  for (size_t i = half; i < addresses.size(); ++i) {
    EXPECT_EQ(platform::PostForm(fronts[1]->DeleteUrl() + CONVERT, "del=" + addresses[i], "test").status, 200);
  }
  EXPECT_TRUE(StoredFiles(data_).empty());
  EXPECT_EQ(RedisCli(redis_, {"SCARD", "fwservice:stored"}), "0");
}

// A worker that falls silent (stopped, not dead) has its job claimed by another; when it wakes
// up, the result of its own run of the job is not kept.
TEST_F(FwServiceCluster, AStalledWorkerThatWakesUpStoresNothingTwice) {
  std::string stalledLog = NextLog("stalled-worker");
  WorkerProcess stalled(FWSERVICE, redis_.Url(), data_.Path(), {"--claim-after", CLAIM_AFTER}, stalledLog);
  ASSERT_TRUE(stalled.Ready());
  std::unique_ptr<FwServiceProcess> front = StartFrontEnd();
  ASSERT_TRUE(front->Ready());
  const std::string longShow = ConversionBody(work_, "testsrc=s=32x32", 60, "3g2", "352x288");
  auto job = std::async(std::launch::async, [&] { return PostConversion(front->ServiceUrl(), longShow); });
  ASSERT_TRUE(WaitFor([&] { return !ConversionChildren(stalled.Pid()).empty(); }));
  ::kill(stalled.Pid(), SIGSTOP);  // its conversion child goes on

  std::unique_ptr<WorkerProcess> other = StartWorker();
  ASSERT_TRUE(other->Ready());
  Converted answer = job.get();
  ASSERT_EQ(answer.status, 200);
  // Its child's result is there when it wakes up.
  EXPECT_TRUE(WaitFor([&] { return ConversionChildren(stalled.Pid()).empty(); }));
  ::kill(stalled.Pid(), SIGCONT);

  auto logged = [&] {
    std::ifstream log(stalledLog);
    std::stringstream text;
    text << log.rdbuf();
    return text.str();
  };
  ASSERT_TRUE(WaitFor([&] { return logged().find(" bytes ") != std::string::npos; }));
  EXPECT_NE(logged().find(" dropped: finished elsewhere"), std::string::npos) << logged();
  EXPECT_EQ(StoredFiles(data_).size(), 1u);
  EXPECT_TRUE(NamesIn(data_.File(".jobs")).empty());
  EXPECT_EQ(JobKeysLeft(redis_), "");
  EXPECT_EQ(FetchFrom(*front, answer.address).size(), answer.size);
}

TEST_F(FwServiceCluster, AFrontEndThatDiesLeavesNoFileBehind) {
  std::unique_ptr<FwServiceProcess> doomed = StartFrontEnd();
  std::unique_ptr<FwServiceProcess> survivor = StartFrontEnd();
  ASSERT_TRUE(doomed->Ready() && survivor->Ready());

  // Open when it dies: a conversion waiting for a worker and an upload half sent.
  const std::string show = ConversionBody(work_, "testsrc=s=176x144", 1, "3gp", "176x144");
  auto conversion = std::async(std::launch::async, [&] { return PostConversion(doomed->ServiceUrl(), show); });
  testing_support::RawConnection upload(testing_support::PortOf(doomed->ServiceUrl()));
  upload.Send(testing_support::TrickledUploadHead() + "AAAA");
  std::string doomedFolder;
  ASSERT_TRUE(WaitFor([&] {
    for (const std::string& member : NamesIn(data_.File(".work"))) {
      if (!NamesIn(data_.File(".work/" + member)).empty()) doomedFolder = member;
    }
    return !doomedFolder.empty() && NamesIn(data_.File(".jobs")).size() == 1;
  }));
  doomed->Kill();
  EXPECT_NE(conversion.get().status, 200);

  // A worker comes after: it may still convert the orphaned job, but nothing of it stays.
  std::unique_ptr<WorkerProcess> worker = StartWorker();
  ASSERT_TRUE(worker->Ready());
  EXPECT_TRUE(WaitFor([&] {
    return !fs::exists(data_.File(".work/" + doomedFolder)) && NamesIn(data_.File(".jobs")).empty() &&
           JobKeysLeft(redis_).empty();
  })) << "left behind: " << NamesIn(data_.File(".jobs")).size() << " job files";
  EXPECT_TRUE(StoredFiles(data_).empty());
  EXPECT_EQ(RedisCli(redis_, {"SCARD", "fwservice:stored"}), "0");
  // The survivor goes on serving.
  const std::vector<uint8_t> file = testing_support::PatternBytes(1000, 8);
  EXPECT_EQ(FetchFrom(*survivor, testing_support::Upload(*survivor, file)), file);
}

TEST_F(FwServiceCluster, AFullQueueRefusesAtOnceAndAJobWithoutWorkerTimesOut) {
  std::unique_ptr<FwServiceProcess> front = StartFrontEnd({"--max-queue", "1", "--convert-timeout", "10"});
  ASSERT_TRUE(front->Ready());
  const std::string show = ConversionBody(work_, "testsrc=s=176x144", 1, "3gp", "176x144");
  auto waiting = std::async(std::launch::async, [&] { return PostConversion(front->ServiceUrl(), show); });
  ASSERT_TRUE(WaitFor([&] { return Status(redis_).starts_with("queue length: 1\n"); }));

  EXPECT_EQ(PostConversion(front->ServiceUrl(), show).status, 503);
  EXPECT_EQ(waiting.wait_for(0s), std::future_status::timeout) << "the refusal waited for the queue";
  EXPECT_EQ(waiting.get().status, 500);
  EXPECT_TRUE(NamesIn(data_.File(".jobs")).empty());
  EXPECT_TRUE(StoredFiles(data_).empty());
  std::string status = Status(redis_);
  EXPECT_TRUE(status.starts_with("queue length: 0\njobs in flight: 0\nworkers seen in the last minute: 0\n")) << status;
  EXPECT_NE(status.find("failures: 1\n"), std::string::npos) << status;
}

TEST_F(FwServiceCluster, AJobThatFailsEveryRunIsAnsweredAsFailedAfterItsAttempts) {
  // Every run's output passes the cap.
  std::string log = NextLog("capped-worker");
  WorkerProcess worker(FWSERVICE, redis_.Url(), data_.Path(),
                       {"--claim-after", CLAIM_AFTER, "--max-convert-output", "4096", "--max-attempts", "3"}, log);
  ASSERT_TRUE(worker.Ready());
  std::unique_ptr<FwServiceProcess> front = StartFrontEnd();
  ASSERT_TRUE(front->Ready());

  const std::string show = ConversionBody(work_, "testsrc=s=176x144", 1, "3gp", "176x144");
  EXPECT_EQ(PostConversion(front->ServiceUrl(), show).status, 500);
  std::ifstream lines(log);
  int runs = 0, requeued = 0, failed = 0;
  for (std::string line; std::getline(lines, line);) {
    // "fwservice: TIME job BYTES bytes SECONDS s ID OUTCOME"
    if (line.find(" job ") == std::string::npos || line.find(" bytes ") == std::string::npos) continue;
    ++runs;
    requeued += line.find(" queued again: ") != std::string::npos;
    failed += line.find(" failed: ") != std::string::npos;
  }
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(requeued, 2);
  EXPECT_EQ(failed, 1);
  EXPECT_TRUE(NamesIn(data_.File(".jobs")).empty());
  EXPECT_NE(Status(redis_).find("failures: 1\n"), std::string::npos);
}

// The cluster the script starts on this machine converts through both front ends, and stops
// whole: no member left listening, its temporary folder gone.
TEST(ServiceClusterScript, StartsAClusterThatWorksAndStopsItWhole) {
  testing_support::NoProxies();
  testing_support::SpawnedProcess script(
      {"bash", SERVICE_CLUSTER_SCRIPT, "--port", "0", "--workers", "2", "--fwservice", FWSERVICE}, true);
  std::vector<std::string> lines = {script.FirstLine()};
  while (!lines.back().empty() && lines.back() != "ready") lines.push_back(script.NextLine(60s));
  ASSERT_EQ(lines.back(), "ready");
  std::string socket;
  std::vector<std::pair<std::string, std::string>> fronts;  // service and deletion hosts
  int workers = 0;
  for (const std::string& line : lines) {
    std::istringstream words(line);
    std::string kind, first, deleteWord, second;
    words >> kind >> first >> deleteWord >> second;
    if (kind == "redis") socket = first.substr(5);
    if (kind == "frontend") fronts.emplace_back(first, second);
    workers += kind == "worker";
  }
  ASSERT_EQ(fronts.size(), 2u);
  EXPECT_EQ(workers, 2);

  TempFolder work;
  const std::string show = ConversionBody(work, "testsrc=s=176x144", 1, "3gp", "176x144");
  for (size_t i = 0; i < 2; ++i) {
    Converted converted = PostConversion(fronts[i].first, show);
    ASSERT_EQ(converted.status, 200);
    // Addresses of the first front end from both, as from behind one balancer.
    ASSERT_TRUE(converted.address.starts_with(fronts[0].first + "/files/")) << converted.address;
    std::string path = converted.address.substr(fronts[0].first.size());
    EXPECT_EQ(testing_support::Fetch(fronts[1 - i].first + path).size(), converted.size);
    EXPECT_EQ(platform::PostForm(fronts[1 - i].second + CONVERT, "del=" + converted.address, "test").status, 200);
  }

  script.Stop();
  EXPECT_FALSE(fs::exists(fs::path(socket).parent_path()));
  for (const auto& [service, deletion] : fronts) {
    EXPECT_FALSE(testing_support::RawConnection(testing_support::PortOf(service)).Connected()) << service;
    EXPECT_FALSE(testing_support::RawConnection(testing_support::PortOf(deletion)).Connected()) << deletion;
  }
}

}  // namespace
