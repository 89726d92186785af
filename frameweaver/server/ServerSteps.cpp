/*
 * Turns a window message into one exchange with the service. ServerStepOfMessage picks the step,
 * and RunServerStep maps it to an endpoint path, a save flag and a type for PostFileToServer,
 * which blocks until the exchange is over. The overload that takes a program folder reads the
 * settings first and then hands over to the other one.
 */
#include "frameweaver/server/ServerSteps.h"

#include <filesystem>
#include <system_error>

#include "common/PathUtil.h"
#include "frameweaver/server/ServerProtocol.h"
#include "platform/ui/Ui.h"

namespace {

// Takes the error code form of remove, so a file that is missing or cannot be deleted raises no
// exception and leaves the step's result alone.
void DeleteQuietly(const std::string& path) {
  auto native = NativePath(path);
  std::error_code error;
  if (native) std::filesystem::remove(*native, error);
}

}  // namespace

std::optional<ServerStep> ServerStepOfMessage(uint32_t message) {
  switch (message) {
    case UM_UPLOAD: return ServerStep::Upload;
    case UM_SERVER_3GP_UPLOAD: return ServerStep::Upload3gp;
    case UM_SERVER_3G2_UPLOAD: return ServerStep::Upload3g2;
    case UM_SERVER_3GP_SAVE: return ServerStep::Save3gp;
    case UM_SERVER_3G2_SAVE: return ServerStep::Save3g2;
    default: return std::nullopt;
  }
}

bool RunServerStep(ServerStep step, const ServerStepJob& job, const ServiceSettings& settings,
                   ServerStepWindow& window) {
  platform::Ui& ui = platform::CurrentUi();
  ui.SetTitle("サーバー処理中");
  ServerExchange exchange{settings, job.outputPath, FrameSizeText(job.stage_width, job.stage_height, job.portrait),
                          &window, job.cancel};
  bool done = false;
  switch (step) {
    case ServerStep::Upload:
      done = PostFileToServer(exchange, job.serverPath, UPLOAD_PATH, 0, nullptr);
      break;
    case ServerStep::Upload3gp:
    case ServerStep::Upload3g2:
    case ServerStep::Save3gp:
    case ServerStep::Save3g2: {
      // Two choices come out of one step: Save3g2 gives save true and "3g2", Upload3gp gives save
      // false and "3gp".
      bool save = step == ServerStep::Save3gp || step == ServerStep::Save3g2;
      const char* type = step == ServerStep::Upload3gp || step == ServerStep::Save3gp ? "3gp" : "3g2";
      done = PostFileToServer(exchange, job.serverPath, CONVERT_PATH, save ? 1 : 0, type);
      // Runs whatever done says, unlike the plain upload above, which keeps its file.
      DeleteQuietly(job.serverPath);
      break;
    }
  }
  ui.SetTitle(MainWindowTitle(job.stage_width, job.stage_height));
  return done;
}

bool RunServerStep(ServerStep step, const ServerStepJob& job, const std::string& programFolder,
                   ServerStepWindow& window) {
  auto settings = LoadServiceSettings(programFolder);
  if (!settings) {
    // Nothing was sent; the AVI stays for another try.
    platform::CurrentUi().SetTitle(MainWindowTitle(job.stage_width, job.stage_height));
    return false;
  }
  return RunServerStep(step, job, *settings, window);
}
