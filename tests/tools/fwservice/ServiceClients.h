#pragma once
// Clients of fwservice for its tests: a normal upload and download, each given up after a
// minute so that a service that hangs fails the test instead of stalling it, and a trickler.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/Base64.h"
#include "platform/http/Http.h"
#include "tests/tools/fwservice/FwServiceProcess.h"
#include "tests/tools/fwservice/RawConnection.h"

namespace testing_support {

constexpr const char* UPLOAD = "/work/get_file.php";

inline platform::HttpControl MinuteAtMost() {
  platform::HttpControl control;
  control.timeouts = {std::chrono::seconds(10), std::chrono::seconds(60), std::chrono::seconds(60)};
  return control;
}

// The address of an upload answered 200, or "" (with a failure).
inline std::string Upload(const FwServiceProcess& service, const std::vector<uint8_t>& bytes) {
  platform::HttpAnswer answer = platform::PostForm(service.ServiceUrl() + UPLOAD,
                                                   "name=a.swf&data=" + Base64Encode(bytes), "test", true, MinuteAtMost());
  EXPECT_EQ(answer.status, 200) << answer.error;
  std::string text(answer.firstRead.begin(), answer.firstRead.end());
  size_t comma = text.find(',');
  return answer.status == 200 && comma != std::string::npos ? text.substr(comma + 1) : "";
}

inline std::vector<uint8_t> Fetch(const std::string& address) {
  CInternet internet(size_t{1} << 24, MinuteAtMost());
  internet.DownloadToBuffer(address);
  return internet.Buffer();
}

// The head of an upload whose body then never comes whole.
inline std::string TrickledUploadHead() {
  return std::string("POST ") + UPLOAD +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\n\r\nname=a.swf&data=";
}

// Sends the head, then one byte every 200 ms until the service answers or closes, or the
// limit passes; what it answered.
inline std::string Trickle(int port, const std::string& head, std::chrono::seconds limit) {
  RawConnection connection(port);
  connection.Send(head);
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end && !connection.Readable(std::chrono::milliseconds(200)) &&
         connection.Send("A")) {
  }
  return connection.ReadAll(std::chrono::seconds(3));
}

}  // namespace testing_support
