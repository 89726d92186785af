#include "platform/http/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <new>

#include "platform/ui/Ui.h"

namespace platform {
namespace {

void InitialiseOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

CurlHandle NewHandle(const std::string& url, const char* agent) {
  InitialiseOnce();
  CurlHandle curl(curl_easy_init());
  if (!curl) return curl;
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, agent);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  // An address from a server must not reach local files or other protocols.
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  return curl;
}

// Ends a transfer that makes no progress for longer than its time-out, or that is cancelled.
// Before the connection stands, the connect time-out (libcurl's own) applies instead.
class TransferWatch {
 public:
  TransferWatch(CURL* curl, const HttpControl& control) : curl_(curl), control_(control) {
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ToMilliseconds(control.timeouts.connect)));
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &TransferWatch::OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }

  bool Cancelled() const { return cancelled_; }

  // The end of a transfer that did not answer, with its reason.
  HttpEnd EndOf(CURLcode result, std::string& error) const {
    if (cancelled_) {
      error = "the exchange was cancelled";
      return HttpEnd::Cancelled;
    }
    if (timedOut_ || result == CURLE_OPERATION_TIMEDOUT) {
      error = timedOut_ ? reason_ : "the server could not be reached in time";
      return HttpEnd::TimedOut;
    }
    error = curl_easy_strerror(result);
    return HttpEnd::Failed;
  }

 private:
  using Clock = std::chrono::steady_clock;

  static long long ToMilliseconds(std::chrono::seconds time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
  }

  static int OnProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded) {
    return static_cast<TransferWatch*>(user)->Check(downloaded, uploadTotal, uploaded) ? 0 : 1;
  }

  bool Check(curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded) {
    if (control_.cancel != nullptr && control_.cancel->load()) {
      cancelled_ = true;
      return false;
    }
    auto now = Clock::now();
    curl_off_t connected = 0;
    curl_easy_getinfo(curl_, CURLINFO_CONNECT_TIME_T, &connected);
    if (connected == 0 || uploaded != uploaded_ || downloaded != downloaded_) {
      lastProgress_ = now;
      uploaded_ = uploaded;
      downloaded_ = downloaded;
      return true;
    }
    bool sending = uploaded < uploadTotal;
    auto limit = sending ? control_.timeouts.send : control_.timeouts.read;
    if (now - lastProgress_ <= limit) return true;
    timedOut_ = true;
    reason_ = sending ? "the server took no more of the request in time" : "the server did not answer in time";
    return false;
  }

  CURL* curl_;
  const HttpControl& control_;
  Clock::time_point lastProgress_ = Clock::now();
  curl_off_t uploaded_ = -1;
  curl_off_t downloaded_ = -1;
  bool cancelled_ = false;
  bool timedOut_ = false;
  std::string reason_;
};

// Keeps the first bytes of an answer and then stops the transfer.
struct FirstRead {
  std::vector<uint8_t>* bytes;
  bool keep;
  bool stopped = false;
};

size_t TakeFirstRead(char* data, size_t size, size_t count, void* user) {
  auto* read = static_cast<FirstRead*>(user);
  size_t incoming = size * count;
  if (!read->keep) return incoming;
  size_t room = HTTP_FIRST_READ_MAX - read->bytes->size();
  size_t taken = std::min(room, incoming);
  read->bytes->insert(read->bytes->end(), data, data + taken);
  if (read->bytes->size() == HTTP_FIRST_READ_MAX) {
    read->stopped = true;
    return 0;
  }
  return incoming;
}

}  // namespace

HttpAnswer PostForm(const std::string& url, std::string_view body, const std::string& agent, bool readAnswer,
                    const HttpControl& control) {
  HttpAnswer answer;
  CurlHandle curl = NewHandle(url, agent.c_str());
  if (!curl) {
    answer.error = "the HTTP library could not be started";
    return answer;
  }
  curl_slist* raw = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
  // libcurl would otherwise wait for a 100 Continue before large bodies.
  raw = curl_slist_append(raw, "Expect:");
  HeaderList headers(raw);
  FirstRead read{&answer.firstRead, readAnswer};
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, TakeFirstRead);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &read);
  TransferWatch watch(curl.get(), control);
  CURLcode result = curl_easy_perform(curl.get());
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  // A cancelled exchange counts as not made, whatever part of it came.
  if (status == 0 || watch.Cancelled()) {
    answer.end = watch.EndOf(result, answer.error);
    answer.firstRead.clear();
    return answer;
  }
  // Once a status came, the answer counts with whatever part of its body arrived.
  answer.sent = true;
  answer.end = HttpEnd::Answered;
  answer.status = status;
  return answer;
}

}  // namespace platform

namespace {

struct Download {
  std::vector<uint8_t>* buffer;
  size_t capacity;
  bool overflowed = false;
};

size_t TakeDownload(char* data, size_t size, size_t count, void* user) {
  auto* download = static_cast<Download*>(user);
  size_t incoming = size * count;
  // A body that fills the buffer exactly is whole; one byte more and it is not.
  if (incoming > download->capacity - download->buffer->size()) {
    download->overflowed = true;
    return 0;  // stops the transfer
  }
  try {
    // As bytes of the buffer's own type, so the copy is one block move.
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    download->buffer->insert(download->buffer->end(), bytes, bytes + incoming);
  } catch (const std::bad_alloc&) {
    return 0;  // a broken transfer: nothing counts
  }
  return incoming;
}

}  // namespace

CInternet::CInternet(size_t capacity, const platform::HttpControl& control) : capacity_(capacity), control_(control) {}

void CInternet::ErrorMsg(int code) {
  platform::CurrentUi().ShowMessage(code == 1 ? "インターネット読み込みエラー" : "CInternet::ErrorMsg",
                                    platform::MessageStyle::Ok);
}

size_t CInternet::DownloadToBuffer(const std::string& address) {
  buffer_.clear();
  overflowed_ = false;
  if (capacity_ == 0) return 0;
  platform::CurlHandle curl = platform::NewHandle(address, "GetHtml");
  if (!curl) return 0;
  Download download{&buffer_, capacity_};
  curl_easy_setopt(curl.get(), CURLOPT_PROXY, "");  // a direct connection
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, TakeDownload);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &download);
  platform::TransferWatch watch(curl.get(), control_);
  CURLcode result = curl_easy_perform(curl.get());
  if (download.overflowed) {
    ErrorMsg(1);
    overflowed_ = true;
  }
  if (download.overflowed || result != CURLE_OK) {
    buffer_.clear();
    return 0;
  }
  return buffer_.size();
}
