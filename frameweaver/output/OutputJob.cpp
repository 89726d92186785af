#include "frameweaver/output/OutputJob.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "common/FileUtil.h"
#include "common/FixedText.h"
#include "common/PathUtil.h"
#include "frameweaver/output/AviFrameWriter.h"
#include "frameweaver/output/AviSoundMerge.h"
#include "frameweaver/output/JobTempFiles.h"
#include "frameweaver/output/ModernVideoWriter.h"
#include "frameweaver/output/SceneFrameRenderer.h"
#include "frameweaver/output/SceneFrameStream.h"
#include "frameweaver/output/SilentScenes.h"
#include "frameweaver/output/SoundTrackBuilder.h"
#include "frameweaver/output/ToolRunner.h"
#include "frameweaver/output/UnfinishedFiles.h"
#include "frameweaver/output/WmvBeingWritten.h"
#include "frameweaver/phonevideo/PhoneVideoConverter.h"
#include "frameweaver/picture/PicturePreparation.h"
#include "frameweaver/project/FrameweaverMessages.h"
#include "frameweaver/project/MainWindowTitle.h"
#include "frameweaver/swf/SwfMovie.h"
#include "platform/ui/Ui.h"

namespace {

constexpr size_t JOB_PICTURE_BYTES = size_t{32} << 20;

constexpr int FRAMES_PER_SECOND = 12;

bool IsPhoneVideo(int32_t kind) { return kind == OUTPUT_3GP || kind == OUTPUT_3G2; }
bool IsModernVideo(int32_t kind) { return kind == OUTPUT_MP4 || kind == OUTPUT_WEBM; }

void SetTitle(const std::string& title) { platform::CurrentUi().SetTitle(title); }

// A step whose end cannot be told: the progress shows work going on.
void SetStepTitle(const std::string& title) {
  SetTitle(title);
  platform::CurrentUi().SetProgress(0, 0);
}

// Copies an existing file of the work file's name to name + ".bak", and says so.
void BackUpExisting(const std::string& path) {
  if (!FileExists(path)) return;
  std::string backup = path + ".bak";
  CopyWholeFile(path, backup);
  platform::CurrentUi().ShowMessage("作業ファイルと同名のファイルがあったので" + backup + "でバックアップを作成しました。",
                                    platform::MessageStyle::Notice);
}

// Clears the busy flag and the progress when the job ends, however it ends.
class BusyGuard {
 public:
  explicit BusyGuard(std::atomic<bool>& busy) : busy_(busy) {}
  ~BusyGuard() {
    platform::CurrentUi().SetProgress(0, -1);
    busy_.store(false);
  }

 private:
  std::atomic<bool>& busy_;
};

// Adds the seconds a step took to its counter when the step ends.
class StepTimer {
 public:
  explicit StepTimer(double* seconds) : seconds_(seconds), start_(std::chrono::steady_clock::now()) {}
  ~StepTimer() {
    if (seconds_ != nullptr) {
      *seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
  }
  StepTimer(const StepTimer&) = delete;
  StepTimer& operator=(const StepTimer&) = delete;

 private:
  double* seconds_;
  std::chrono::steady_clock::time_point start_;
};

class Job {
 public:
  Job(const ProjectData& project, const OutputJobParam& param, const OutputJobEnvironment& env)
      : project_(project), env_(env), path_(param.path), kind_(param.kind), message_(param.doneMessage),
        temp_(JoinPath(env.programFolder, "temp")), unfinished_(temp_.UnfinishedList()) {}

  int Run();

 private:
  bool Cancelled() const { return env_.cancel != nullptr && env_.cancel->load(); }
  int Cancel();
  int Fail();
  double* StepTime(double OutputStepTimes::*step) const {
    return env_.stepTimes != nullptr ? &(env_.stepTimes->*step) : nullptr;
  }
  void RemoveLeftovers();
  bool ForServer() const;
  AviRepeats AviRepeatsFor() const;
  void ServerOrLocal();
  void ConvertLocally();
  bool MakeWmv(const std::string& wmv, const PhoneVideoFrame& frame);
  void ReportSilentScenes(const std::vector<int>& scenes);
  int MakeModernVideo(const FrameRenderRequest& render, SoundTrackThread& sound);
  int Done(const SoundTrackResult& track);

  const ProjectData& project_;
  const OutputJobEnvironment& env_;
  std::string path_;
  int32_t kind_;
  uint32_t message_;
  JobTempFiles temp_;
  UnfinishedFiles unfinished_;
};

int Job::Cancel() {
  unfinished_.RemoveAll();
  temp_.CleanUp();
  env_.owner->PostMessage(UM_OUTPUT_CANCELLED);
  return 0;
}

int Job::Fail() {
  unfinished_.RemoveAll();
  temp_.CleanUp();
  FrameweaverErrorMsg(0);
  return 0;
}

// What an earlier job killed outright left: its half-made files beside its output and its work
// files in the temp folder.
void Job::RemoveLeftovers() {
  unfinished_.RemoveLeftovers();
  temp_.SweepLeftovers();
}

// A phone video whose AVI goes to the conversion server instead of being converted here.
bool Job::ForServer() const {
  return IsPhoneVideo(kind_) && env_.settings->server_convert == 1 &&
         (message_ == UM_UPLOAD || message_ == UM_OUTPUT_DONE);
}

// An AVI that only reelpress reads here leaves repeated frames empty; one the user or the
// server gets holds every frame whole.
AviRepeats Job::AviRepeatsFor() const {
  bool convertedHere = kind_ == OUTPUT_WMV || (IsPhoneVideo(kind_) && !ForServer());
  return convertedHere ? AviRepeats::Empty : AviRepeats::Whole;
}

// The AVI goes to the conversion server, or is converted here.
void Job::ServerOrLocal() {
  if (!ForServer()) {
    ConvertLocally();
    return;
  }
  if (project_.server_convertible == 0) {
    FrameweaverErrorMsg(FW_MSG_SIZE_NOT_CONVERTIBLE);
    unfinished_.Keep(path_);  // the AVI made so far stays
    message_ = 0;
    return;
  }
  SetStepTitle("サーバー通信中");
  env_.owner->SetServerPath(path_);
  bool upload = message_ == UM_UPLOAD;
  if (kind_ == OUTPUT_3GP) message_ = upload ? UM_SERVER_3GP_UPLOAD : UM_SERVER_3GP_SAVE;
  if (kind_ == OUTPUT_3G2) message_ = upload ? UM_SERVER_3G2_UPLOAD : UM_SERVER_3G2_SAVE;
}

void Job::ConvertLocally() {
  SetStepTitle("合成処理中");
  std::string base = StripExtension(path_);
  std::string wmv = base + ".wmv";
  PhoneVideoFrame frame = IsPhoneVideo(kind_) ? PhoneVideoFrameOf(project_)
                                               : PhoneVideoFrame{project_.stage_width, project_.stage_height};
  if (IsPhoneVideo(kind_)) BackUpExisting(wmv);
  unfinished_.Add(wmv);
  auto nativeWmv = NativePath(wmv);
  if (!IsPhoneVideo(kind_) || !nativeWmv) {
    MakeWmv(wmv, frame);
    // Freeing the blocks of a large AVI takes a while; it is done before this returns.
    RemoveFile(path_);
    return;
  }

  // The converter writes under a name of its own, so that no earlier file is in the way.
  auto tick = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now().time_since_epoch()).count();
  std::string tickBase = base + std::to_string(tick);
  std::string extension = kind_ == OUTPUT_3GP ? ".3gp" : ".3g2";
  unfinished_.Add(tickBase + extension);
  // The phone converter reads the WMV while reelpress writes it: the two encoders run side
  // by side.
  WmvBeingWritten growing(*nativeWmv, env_.cancel);
  {
    platform::Ui& ui = platform::CurrentUi();
    std::jthread writer([&] {
      platform::ScopedThreadUi sameUi(ui);
      growing.WriterEnded(MakeWmv(wmv, frame));
      RemoveFile(path_);  // the AVI, while the conversion goes on
    });
    StepTimer timer(StepTime(&OutputStepTimes::phoneVideo));
    VideoBeingWritten input{[&growing](uint8_t* buffer, int size) { return growing.Read(buffer, size); },
                            &growing.WriterFailed()};
    ConvertToPhoneVideo(kind_, wmv, input, tickBase + extension, PHONE_VIDEO_TITLE, frame, env_.cancel);
  }
  RemoveFile(wmv);
  if (Cancelled()) return;
  unfinished_.Add(base + extension);
  CopyWholeFile(tickBase + extension, base + extension);
  RemoveFile(tickBase + extension);
}

bool Job::MakeWmv(const std::string& wmv, const PhoneVideoFrame& frame) {
  StepTimer timer(StepTime(&OutputStepTimes::wmv));
  return ConvertAviToWmv(env_.toolFolder, path_, wmv, frame.width, frame.height, env_.cancel);
}

// A movie that lacks scene sounds is never reported as plainly done: its one message names
// those scenes and takes the place of the done message. A server step still gets the movie,
// the user told beforehand.
void Job::ReportSilentScenes(const std::vector<int>& scenes) {
  platform::CurrentUi().ShowMessage(SilentScenesMessage(scenes), platform::MessageStyle::Ok);
  if (message_ != UM_OUTPUT_DONE) return;
  message_ = 0;
  SetTitle(MainWindowTitle(project_.stage_width, project_.stage_height));
}

int Job::Run() {
  if (kind_ == OUTPUT_SWF) {
    RemoveLeftovers();
    SwfMovieOptions options;
    options.creditAddress = env_.creditAddress;
    options.cancel = env_.cancel;
    if (!BuildSwfMovie(project_, path_, true, env_.programFolder, *env_.settings, options)) {
      if (Cancelled()) return Cancel();
      FrameweaverErrorMsg(0);
      return 0;
    }
    env_.owner->PostMessage(message_);
    return 1;
  }
  if (kind_ == OUTPUT_WMV || IsPhoneVideo(kind_)) path_ = StripExtension(path_) + ".avi";
  if (!temp_.Create()) return Fail();
  RemoveLeftovers();

  FrameRenderRequest render;
  render.basePath = temp_.FrameBase();
  // A portrait stage is stored turned in a phone video. The frames are turned here for a
  // conversion here; the server gets the show upright, with the turned size, and turns it
  // itself.
  render.turn = IsPhoneVideo(kind_) && project_.portrait == 1 && !ForServer();
  // A picture shown in several scenes is prepared once for the job; a few dozen stage JPEGs
  // are kept at most, so that a long show does not hold all of them.
  PreparedPictureCache pictures(MakeStagePicture, JOB_PICTURE_BYTES);
  render.pictures = &pictures;
  render.creditAddress = env_.creditAddress;
  render.cancel = env_.cancel;
  render.frameProgress = IsModernVideo(kind_);

  // The sound track is built while the frames render; both are done before the merge.
  SoundTrackThread sound([&](const std::atomic<bool>& abandon) {
    StepTimer timer(StepTime(&OutputStepTimes::sound));
    return BuildSoundTrack(project_, *env_.settings, temp_, env_.cancel, abandon);
  });
  if (IsModernVideo(kind_)) return MakeModernVideo(render, sound);
  std::optional<int> frames;
  {
    StepTimer timer(StepTime(&OutputStepTimes::frames));
    frames = RenderFramesToAvi(project_, render, temp_.Avi(), FRAMES_PER_SECOND, AviRepeatsFor());
  }
  bool framesWritten = frames.value_or(0) > 0;
  if (!framesWritten || Cancelled()) sound.Abandon();
  const SoundTrackResult& track = sound.Join();
  if (Cancelled()) return Cancel();
  if (!framesWritten || !track.written) return Fail();

  BackUpExisting(path_);
  unfinished_.Add(path_);
  // temp.avi would be deleted at the end anyway; moving it saves copying every frame.
  if (!MergeSoundIntoMovedAvi(path_, temp_.Avi(), temp_.Track())) return Fail();
  if (Cancelled()) return Cancel();
  if (kind_ != OUTPUT_AVI) ServerOrLocal();
  // A signal or the user may stop the tools too; what they made is then no result.
  if (Cancelled()) return Cancel();
  return Done(track);
}

// The frames go straight into the encoder, the sound track joins them once it is written,
// and the file takes its name when it is complete.
int Job::MakeModernVideo(const FrameRenderRequest& render, SoundTrackThread& sound) {
  ModernVideoFormat format{kind_, project_.stage_width, project_.stage_height, FRAMES_PER_SECOND,
                           ModernVideoOptionsFor(kind_, env_.videoCrf, env_.videoPreset)};
  auto target = NativePath(path_);
  auto track = NativePath(temp_.Track());
  std::string problem;
  auto listPart = [&](const std::string& part) { unfinished_.Add(path_ + part.substr(target->size())); };
  auto writer = target && track ? ModernVideoWriter::Create(*target, format, listPart, problem) : nullptr;

  int frames = 0;
  if (writer) {
    StepTimer timer(StepTime(&OutputStepTimes::frames));
    frames = StreamSceneFrames(project_, render, [&](const FrameBuffer& frame) {
      // A track that could not be made ends the job; there is no use in coding on.
      const SoundTrackResult* built = writer->HasSoundTrack() ? nullptr : sound.Finished();
      if (built != nullptr && (!built->written || !writer->AttachSoundTrack(*track))) return false;
      return writer->AddFrame(frame);
    });
  }
  bool framesWritten = writer && frames > 0 && writer->Problem().empty();
  if (!framesWritten || Cancelled()) sound.Abandon();
  const SoundTrackResult& built = sound.Join();
  if (Cancelled()) {
    writer.reset();
    return Cancel();
  }
  bool finished = framesWritten && built.written && (writer->HasSoundTrack() || writer->AttachSoundTrack(*track)) &&
                  writer->Finish();
  if (!finished) {
    writer.reset();
    return Fail();
  }
  return Done(built);
}

// The result is there: the work files go, and the owner hears of it.
int Job::Done(const SoundTrackResult& track) {
  temp_.CleanUp();

  // A result that was not made is not reported as done; the tool has said why.
  bool resultIsPath = kind_ == OUTPUT_AVI || IsModernVideo(kind_) || message_ == UM_SERVER_3GP_UPLOAD ||
                      message_ == UM_SERVER_3G2_UPLOAD || message_ == UM_SERVER_3GP_SAVE ||
                      message_ == UM_SERVER_3G2_SAVE;
  std::string result = resultIsPath ? path_ : StripExtension(path_) + OutputKindRowOf(kind_)->extension;
  if (message_ != 0 && !FileExists(result)) message_ = 0;
  // The result stays; the work files it was made from are gone.
  if (message_ != 0) unfinished_.Keep(result);
  unfinished_.RemoveAll();
  if (message_ != 0 && !track.silentScenes.empty()) ReportSilentScenes(track.silentScenes);
  if (message_ != 0) env_.owner->PostMessage(message_);
  return 1;
}

}  // namespace

int RunOutputJob(const ProjectData& project, const OutputJobParam& param, const OutputJobEnvironment& environment) {
  if (environment.busy->exchange(true)) return 0;
  BusyGuard guard(*environment.busy);
  if (OutputKindRowOf(param.kind) == nullptr) return 0;
  platform::CurrentUi().SetProgress(0, 0);
  return Job(project, param, environment).Run();
}

bool OutputJobThread::Start(const ProjectData& project, OutputJobParam param, const OutputJobEnvironment& environment) {
  if (environment.busy->load()) return false;
  Join();
  project_ = std::make_unique<ProjectData>(project);
  thread_ = std::thread([this, param = std::move(param), &environment] {
    result_.store(RunOutputJob(*project_, param, environment));
  });
  return true;
}

void OutputJobThread::Join() {
  if (thread_.joinable()) thread_.join();
}
