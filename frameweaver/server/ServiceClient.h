#pragma once
// The exchange with the service: send a file for upload or conversion, show or save what
// the server made of it, and delete the server's copy afterwards. Runs on the calling thread
// and blocks it until the server answers, the QR dialog is closed or the download ends.

#include <atomic>
#include <cstdint>
#include <string>

#include "frameweaver/server/ServiceSettings.h"

// What the main window offers the exchange.
class ServerStepWindow {
 public:
  virtual ~ServerStepWindow() = default;
  // The QR dialog with the download address and the size in bytes; returns when the user
  // has closed it. Called on the exchange's thread, which need not be the window's.
  virtual void ShowQrDialog(const std::string& address, uint32_t size) = 0;
  // Posts UM_OUTPUT_DONE to the main window (from any thread).
  virtual void PostOutputDone() = 0;
};

struct ServerExchange {
  ServiceSettings settings;
  std::string outputPath;  // a saved result goes here, with its extension replaced by the type
  std::string frameSize;   // the "s" field of a conversion, "%dx%d"
  ServerStepWindow* window = nullptr;
  const std::atomic<bool>* cancel = nullptr;  // set by the caller: the exchange stops, silently
};

// Sends the file (Base64 in the "data" field) to the endpoint path of the service host, with
// the type ("3gp" or "3g2", or nullptr for a plain upload). With saveResult 1 the server's
// file is downloaded and written to the output path with the type as its extension, and
// UM_OUTPUT_DONE is posted; with 0 the QR dialog shows the address and size. Either way the
// server's copy is then deleted. A failed exchange (also one that times out by the settings'
// time-outs), and a download larger than the size announced and 64 KiB, show the main
// window's message 2 (no file is written); a download that yields nothing, its message 0; a
// cancelled one shows nothing, and a copy already stored is still deleted. True when the
// exchange went through.
bool PostFileToServer(const ServerExchange& exchange, const std::string& filePath, const std::string& endpointPath,
                      int saveResult, const char* type);

// Asks the deletion host to delete the file at the address, with the endpoint path of the
// request that stored it. The answer is not read. False (after message 2) when the deletion
// host could not be reached in time.
bool DeleteFromServer(const ServiceSettings& settings, const std::string& address, const std::string& endpointPath);
