#pragma once
// The main window's server steps, run on a thread beside the window's when the output job
// hands over:
//
//   UM_UPLOAD             -> ServerStep::Upload      the upload file, shown as a QR code
//   UM_SERVER_3GP_UPLOAD  -> ServerStep::Upload3gp   the AVI converted on the server, shown
//   UM_SERVER_3G2_UPLOAD  -> ServerStep::Upload3g2
//   UM_SERVER_3GP_SAVE    -> ServerStep::Save3gp     the AVI converted on the server, saved
//   UM_SERVER_3G2_SAVE    -> ServerStep::Save3g2       beside it, then UM_OUTPUT_DONE
//
// No widgets here: the window passes itself as a ServerStepWindow.

#include <cstdint>
#include <optional>
#include <string>

#include "frameweaver/project/MainWindowTitle.h"
#include "frameweaver/project/WindowMessages.h"
#include "frameweaver/server/ServiceClient.h"

enum class ServerStep { Upload, Upload3gp, Upload3g2, Save3gp, Save3g2 };

struct ServerStepJob {
  std::string serverPath;  // the server-path buffer: the upload file, or the job's AVI
  std::string outputPath;  // the job's output path; a saved result takes its name
  int32_t stage_width = 0;
  int32_t stage_height = 0;
  int32_t portrait = 0;
  const std::atomic<bool>* cancel = nullptr;  // the job's cancel flag: stops the exchange
};

// Title "サーバー処理中"; the exchange of the step with the service named in service.conf of
// the program folder; after a conversion the AVI is deleted; the title is set back to
// "Frameweaver W X H". True when the exchange went through.
bool RunServerStep(ServerStep step, const ServerStepJob& job, const std::string& programFolder,
                   ServerStepWindow& window);

// The same with settings the caller has already read.
bool RunServerStep(ServerStep step, const ServerStepJob& job, const ServiceSettings& settings,
                   ServerStepWindow& window);

// The step of one of the five messages above; nothing for any other message.
std::optional<ServerStep> ServerStepOfMessage(uint32_t message);
