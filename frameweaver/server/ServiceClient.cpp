#include "frameweaver/server/ServiceClient.h"

#include <vector>

#include "common/Base64.h"
#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "frameweaver/project/FrameweaverMessages.h"
#include "frameweaver/server/ServerProtocol.h"
#include "platform/http/Http.h"

namespace {

// The download buffer holds the announced size and this much more.
constexpr size_t DOWNLOAD_SLACK = 65536;

}  // namespace

bool PostFileToServer(const ServerExchange& exchange, const std::string& filePath, const std::string& endpointPath,
                      int saveResult, const char* type) {
  std::vector<uint8_t> file;
  if (!ReadWholeFile(filePath, file)) return false;
  std::string name = FileNameOf(filePath);
  std::string base64 = Base64Encode(file);
  file = {};
  std::string body = type ? ConversionBody(name, type, exchange.frameSize, base64) : UploadBody(name, base64);
  base64 = {};

  const platform::HttpControl control{exchange.settings.timeouts, exchange.cancel};
  platform::HttpAnswer reply =
      platform::PostForm(exchange.settings.serviceUrl + endpointPath, body, SERVICE_AGENT, true, control);
  body = {};
  if (reply.end == platform::HttpEnd::Cancelled) return false;
  // A server that cannot be reached or does not answer in time is reported like any other
  // failed exchange.
  if (!reply.sent || reply.status != 200 || reply.firstRead.empty() || reply.firstRead[0] == 0) {
    FrameweaverErrorMsg(FW_MSG_SERVER_FAILED);
    return false;
  }
  ServerAnswer answer = ParseServerAnswer(reply.firstRead);
  // An answer without an address names nothing to show, fetch or delete.
  if (answer.address.empty()) {
    FrameweaverErrorMsg(FW_MSG_SERVER_FAILED);
    return false;
  }

  bool done = true;
  if (saveResult == 1) {
    CInternet internet(static_cast<size_t>(answer.size) + DOWNLOAD_SLACK, control);
    size_t received = internet.DownloadToBuffer(answer.address);
    if (exchange.cancel != nullptr && exchange.cancel->load()) {
      done = false;
    } else if (received > 0) {
      std::string target = StripExtension(exchange.outputPath) + "." + (type ? type : "");
      done = WriteWholeFile(target, internet.Buffer());
      if (done && exchange.window) exchange.window->PostOutputDone();
    } else {
      // More than the server announced is a failed exchange: a file cut short is not saved.
      FrameweaverErrorMsg(internet.Overflowed() ? FW_MSG_SERVER_FAILED : 0);
      done = false;
    }
  } else if (exchange.window) {
    exchange.window->ShowQrDialog(answer.address, answer.size);
  }
  DeleteFromServer(exchange.settings, answer.address, endpointPath);
  return done;
}

bool DeleteFromServer(const ServiceSettings& settings, const std::string& address, const std::string& endpointPath) {
  // Not cancelled with the exchange: the server's copy must go all the same.
  platform::HttpAnswer reply = platform::PostForm(settings.deleteUrl + endpointPath, DeletionBody(address),
                                                  SERVICE_AGENT, false, {settings.timeouts});
  if (!reply.sent) {
    FrameweaverErrorMsg(FW_MSG_SERVER_FAILED);
    return false;
  }
  return true;
}
