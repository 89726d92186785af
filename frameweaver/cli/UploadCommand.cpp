// frameweaver-cli upload: a finished file sent to the service; the download address is
// printed with its QR code, and the server's copy is deleted once the user is done. Ctrl-C
// (or SIGTERM, SIGHUP) stops a running exchange, and the program then ends by that signal;
// a service that does not answer is given up after the time-outs of service.conf.

#include <cstdio>
#include <string>

#include "common/PathUtil.h"
#include "frameweaver/cli/CliCommands.h"
#include "frameweaver/cli/TerminalQrDialog.h"
#include "frameweaver/project/FrameweaverMessages.h"
#include "frameweaver/server/ServerProtocol.h"
#include "frameweaver/server/ServiceClient.h"
#include "platform/process/CancelSignals.h"
#include "platform/text/Cp932.h"
#include "platform/ui/Ui.h"

int RunUploadCommand(const CliArgs& args) {
  bool wait = true;
  std::string word;
  for (const std::string& arg : args) {
    if (arg == "--no-wait") {
      wait = false;
    } else if (word.empty() && !arg.starts_with("--")) {
      word = arg;
    } else {
      return UsageError("upload");
    }
  }
  if (word.empty()) return UsageError("upload");
  auto path = PathArgument(word);
  if (!path) return 1;
  // The kinds of the upload dialog: an AVI is refused as there, other files are not outputs.
  std::string extension = LowerExtension(*path);
  if (extension == "avi") {
    platform::CurrentUi().ShowMessage("このフォーマットのファイルは携帯に転送できません。", platform::MessageStyle::Ok);
    return 1;
  }
  if (extension != "swf" && extension != "wmv" && extension != "3gp" && extension != "3g2") {
    FrameweaverErrorMsg(FW_MSG_WRONG_FILE_TYPE);
    return 1;
  }
  auto folder = CurrentFolder();
  if (!folder) {
    std::fprintf(stderr, "upload: the current folder cannot be read\n");
    return 1;
  }
  auto settings = LoadServiceSettings(*folder);
  if (!settings) return 1;
  TerminalQrDialog dialog(wait);
  // Ctrl-C also ends the wait at the QR code, after which the server's copy is deleted as
  // when the dialog closes.
  platform::CancelSignals signals;
  ServerExchange exchange{*settings, *path, "", &dialog, &signals.Flag()};
  bool done = PostFileToServer(exchange, *path, UPLOAD_PATH, 0, nullptr);
  if (!done && signals.Caught() != 0) {
    std::fprintf(stderr, "upload: cancelled\n");
    signals.EndLikeTheSignal();
  }
  return done ? 0 : 1;
}
