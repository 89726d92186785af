/*
 * Serves uploads, conversions and downloads on one port and deletions on another, over HTTP. A
 * POST to the main server streams its decoded data into a work file, and its handler has the store
 * adopt either that file or what the converter made of it, then answers with size and address.
 * Conversions and the index come from a backend that is local or part of a cluster. The handlers
 * share one State. Bind must succeed before Run, which blocks until Stop has ended both servers.
 */
#include "tools/fwservice/FwService.h"

#include <httplib.h>

#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "tools/fwservice/ExchangeLog.h"
#include "tools/fwservice/FileStore.h"
#include "tools/fwservice/FormBody.h"
#include "tools/fwservice/GuardedServer.h"
#include "tools/fwservice/ServiceBackend.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* UPLOAD_PATH = "/work/get_file.php";
constexpr const char* CONVERT_PATH = "/Cadenza/Convert/avi23gp/convert.php";
constexpr int MIN_SIDE = 16;
constexpr int MAX_SIDE = 1920;

void Answer(httplib::Response& response, int status, const std::string& text) {
  response.status = status;
  response.set_content(text, "text/plain");
}

// "WxH" with even sides the encoder takes.
bool ParseFrameSize(const std::string& text, int& width, int& height) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  auto number = [](std::string_view digits, int& value) {
    // from_chars stops at the first character that is not a digit, so its end must be the end of
    // the text: "176x144" passes, while "176x144x" or "176 x144" does not. A minus sign is read
    // but falls to the lower limit.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc{} && end == digits.data() + digits.size() && value >= MIN_SIDE &&
           value <= MAX_SIDE && value % 2 == 0;
  };
  // The width may already be written when the height fails, so both are to be used only after
  // true.
  return number(std::string_view(text).substr(0, x), width) && number(std::string_view(text).substr(x + 1), height);
}

std::string ContentType(const std::string& name) {
  // Without a dot, npos + 1 wraps to 0 and the whole name is compared.
  std::string extension = name.substr(name.rfind('.') + 1);
  if (extension == "3gp") return "video/3gpp";
  if (extension == "3g2") return "video/3gpp2";
  if (extension == "swf") return "application/x-shockwave-flash";
  if (extension == "wmv") return "video/x-ms-wmv";
  if (extension == "mp4") return "video/mp4";
  if (extension == "webm") return "video/webm";
  return "application/octet-stream";
}

std::string ExtensionOf(const std::string& name) {
  size_t dot = name.rfind('.');
  size_t slash = name.find_last_of("/\\");
  // A dot ahead of the last slash belongs to a folder: "a.b/clip" has no extension, "a/clip.avi"
  // has "avi". Both kinds of slash count, since the name comes from the client's system.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return name.substr(dot + 1);
}

using RawHandler = std::function<void(const httplib::Request&, const std::string& body, httplib::Response&)>;

// The log line of an exchange that ended with the response: its status and text.
void LogAnswer(const ExchangeTimer& timer, uint64_t bytes, const httplib::Response& response) {
  timer.Log(bytes, std::to_string(response.status) + " " + response.body);
}

// A request that announces a body larger than maxBody, answered 413 at once.
bool RefusedAsTooLarge(const httplib::Request& request, size_t maxBody, httplib::Response& response) {
  // This only spares reading a body that announces itself as too large. A request without the
  // header passes, so the readers below count the bytes that really arrive.
  if (!request.has_header("Content-Length") ||
      std::strtoull(request.get_header_value("Content-Length").c_str(), nullptr, 10) <= maxBody) {
    return false;
  }
  Answer(response, 413, "the request is larger than this service takes");
  return true;
}

// A POST whose small body the handler gets whole, up to maxBody bytes, as it was sent (the
// library's own reading would parse it as a form).
void PostRaw(httplib::Server& server, const char* path, size_t maxBody, RawHandler handler) {
  server.Post(path, [handler = std::move(handler), maxBody](const httplib::Request& request,
                                                            httplib::Response& response,
                                                            const httplib::ContentReader& read) {
    // The kind is fixed here, so each path registered through PostRaw is logged as a deletion.
    ExchangeTimer timer("delete");
    std::string body;
    if (!RefusedAsTooLarge(request, maxBody, response)) {
      bool whole = read([&body, maxBody](const char* data, size_t length) {
        // The body never grows past maxBody, so the subtraction cannot wrap, and no sum is formed
        // that could overflow.
        if (length > maxBody - body.size()) return false;
        body.append(data, length);
        return true;
      });
      if (whole) {
        handler(request, body, response);
      } else {
        Answer(response, body.size() >= maxBody ? 413 : 400, "the request did not arrive whole");
      }
    }
    LogAnswer(timer, body.size(), response);
  });
}

// Bytes of a stored file handed out a piece at a time: a download holds no more than this.
constexpr size_t DOWNLOAD_PIECE = 65536;

// The fields before "data" take at most this much of a form body.
constexpr size_t MAX_FORM_HEAD = 65536;
// A deletion's body is "del=" and an address.
constexpr size_t MAX_DELETION_BODY = 65536;

// Lets a unique_ptr own the C stream, so that it is closed on the ways out that do not close it
// themselves.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

using FormHandler = std::function<void(FormBody& form, const fs::path& dataFile, httplib::Response&)>;

// Reads the body of a streamed POST into a file of the work folder and hands it on (see
// PostStreamed); received gets the bytes of the body read.
void ReadStreamed(const httplib::Request& request, const httplib::ContentReader& read, size_t maxBody,
                  const FileStore& store, const FormHandler& handler, httplib::Response& response, size_t& received) {
  if (RefusedAsTooLarge(request, maxBody, response)) return;
  fs::path dataFile = store.WorkFolder() / (store.NewName() + ".part");
  // The "x" makes the opening fail when the file exists, so two requests can never write into the
  // same one.
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(dataFile.c_str(), "wbx"));
  if (!file) return Answer(response, 500, "the data could not be stored");
  // A short write makes the sink return false, which fails the reader and ends the upload.
  FormStreamReader reader(MAX_FORM_HEAD, [&file](const std::vector<uint8_t>& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  });
  bool tooLarge = false;
  bool whole = read([&](const char* data, size_t length) {
    // Remembered outside the callback, because a read that was broken off looks the same for a
    // body too large as for a malformed one. The piece that goes over the limit is still counted
    // in received, for the log.
    tooLarge = length > maxBody - received;
    received += length;
    return !tooLarge && reader.Feed(std::string_view(data, length));
  });
  // Closing writes out what is still buffered, so a full disk may show only here. It also has to
  // come before the handler, which moves the file. release() hands the stream over, so the
  // unique_ptr does not close it again.
  bool written = std::fclose(file.release()) == 0;
  // A broken-off read skips Finish, since the part that did arrive could happen to end on a whole
  // group.
  std::optional<FormBody> form = whole ? reader.Finish() : std::nullopt;
  std::error_code ignored;
  // The size limit is asked first, because it also leaves the form empty and would otherwise be
  // answered with 400.
  if (tooLarge) {
    Answer(response, 413, "the request is larger than this service takes");
  } else if (!form) {
    Answer(response, 400, "the form or its Base64 data is malformed, or did not arrive whole");
  } else if (!written) {
    Answer(response, 500, "the data could not be stored");
  } else {
    handler(*form, form->hasData ? dataFile : fs::path(), response);
  }
  // Reached after every answer from here on; when the handler has moved the file, there is nothing
  // left to remove and the error is ignored.
  fs::remove(dataFile, ignored);
}

// A POST whose form body is read as it arrives, up to maxBody bytes: the fields before
// "data" are kept and the data is decoded straight into a new file of the work folder, so
// no upload is ever held whole in memory. The handler gets the fields and that file (empty
// when there was no data field), which is removed afterwards unless the handler moved it.
void PostStreamed(httplib::Server& server, const char* path, const char* kind, size_t maxBody,
                  const FileStore& store, FormHandler handler) {
  // The store is held by reference and must outlive the serving of requests.
  server.Post(path, [handler = std::move(handler), kind, maxBody, &store](const httplib::Request& request,
                                                                          httplib::Response& response,
                                                                          const httplib::ContentReader& read) {
    ExchangeTimer timer(kind);
    // Filled in by reference, so the log line has the bytes read even when the request was refused
    // halfway.
    size_t received = 0;
    ReadStreamed(request, read, maxBody, store, handler, response, received);
    LogAnswer(timer, received, response);
  });
}

// Only SO_REUSEADDR: the library's default also sets SO_REUSEPORT, with which a second
// service would quietly share the port and half the requests.
void ExclusivePort(socket_t socket) {
  int yes = 1;
  ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace

// What the handlers and both servers share. The order of the members matters: the backend is given
// references to options and stopping, and the store one to the backend's index, so each stands
// after what it refers to and is destroyed before it.
struct FwService::State {
  explicit State(ServiceOptions given) : options(std::move(given)), main(options.limits), deletion(options.limits) {}

  ServiceOptions options;
  std::atomic<bool> stopping{false};
  std::string publicUrl;
  GuardedServer main;
  GuardedServer deletion;
  std::unique_ptr<ServiceBackend> backend;
  std::unique_ptr<FileStore> store;
  int port = 0;
  int deletePort = 0;

  void Upload(FormBody& form, const fs::path& dataFile, httplib::Response& response);
  void Convert(FormBody& form, const fs::path& dataFile, httplib::Response& response);
  void Download(const httplib::Request& request, httplib::Response& response);
  void Delete(const httplib::Request& request, const std::string& body, httplib::Response& response);
  void AnswerStored(httplib::Response& response, const std::string& name);
};

void FwService::State::AnswerStored(httplib::Response& response, const std::string& name) {
  std::error_code error;
  auto size = fs::file_size(options.dataFolder / name, error);
  if (error) return Answer(response, 500, "stored file lost");
  Answer(response, 200, std::to_string(size) + "," + store->AddressOf(name));
}

// A form without a name field gives an empty string here, which the store turns into the extension
// "bin".
void FwService::State::Upload(FormBody& form, const fs::path& dataFile, httplib::Response& response) {
  if (dataFile.empty()) return Answer(response, 400, "no data field");
  // The sent name is a label; only its extension is kept, and only when it is plain.
  auto name = store->Adopt(dataFile, ExtensionOf(form.fields["name"]));
  if (!name) return Answer(response, 500, "the file could not be stored");
  AnswerStored(response, *name);
}

void FwService::State::Convert(FormBody& form, const fs::path& dataFile, httplib::Response& response) {
  if (dataFile.empty()) return Answer(response, 400, "no data field");
  // The reference stays valid when the lookup of "s" below adds an entry, since a map does not
  // move its elements.
  const std::string& type = form.fields["type"];
  int width = 0, height = 0;
  // The type becomes part of a file name below, so nothing but these two words may get past this
  // line.
  if (type != "3gp" && type != "3g2") return Answer(response, 400, "type must be 3gp or 3g2");
  if (!ParseFrameSize(form.fields["s"], width, height)) return Answer(response, 400, "s must be WIDTHxHEIGHT");

  std::string work = store->NewName();
  fs::path input = store->WorkFolder() / (work + ".avi");
  fs::path output = store->WorkFolder() / (work + "." + type);
  std::error_code error;
  // Takes the file over from ReadStreamed under a name ending in ".avi"; from here on this method
  // has to remove it.
  fs::rename(dataFile, input, error);
  if (error) return Answer(response, 500, "the AVI could not be stored");
  std::string why;
  // Holds the request's thread until the conversion ends or is given up.
  ConversionEnd end = backend->Converter().Convert(input, output, width, height, why);
  std::error_code ignored;
  fs::remove(input, ignored);
  std::optional<std::string> name;
  // Adopt moves the output away, so the removal after it matters only when the conversion or the
  // storing failed.
  if (end == ConversionEnd::Done) name = store->Adopt(output, type);
  fs::remove(output, ignored);
  if (!name) {
    // A conversion that is Done but could not be adopted comes here too. Its end is neither
    // Refused nor Busy, so it is answered 500, with the general text if why is empty.
    int status = end == ConversionEnd::Refused ? 422 : end == ConversionEnd::Busy ? 503 : 500;
    return Answer(response, status, why.empty() ? "the converted file could not be stored" : why);
  }
  AnswerStored(response, *name);
}

void FwService::State::Download(const httplib::Request& request, httplib::Response& response) {
  // Shared, because the library sends the body after this method has returned and the line is
  // written only when the sending ends.
  auto timer = std::make_shared<ExchangeTimer>("download");
  std::string name = request.matches[1];
  fs::path path;
  FileStore::Found found = store->Find(name, path);
  // Both other outcomes are answered here: 404 for a name that is not stored, 503 when the index
  // gives no answer and nothing can be said about the file.
  if (found != FileStore::Found::Yes) {
    if (found == FileStore::Found::No) Answer(response, 404, "no such file");
    if (found == FileStore::Found::IndexUnreachable) Answer(response, 503, "the list of stored files cannot be reached");
    return LogAnswer(*timer, 0, response);
  }
  // Held open: a deletion meanwhile does not cut the download short.
  auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
  std::error_code error;
  auto size = fs::file_size(path, error);
  if (!*file || error) {
    Answer(response, 500, "the file could not be read");
    return LogAnswer(*timer, 0, response);
  }
  // The status is left to the library: 206 when it serves ranges.
  response.set_content_provider(
      static_cast<size_t>(size), ContentType(name),
      [file](size_t offset, size_t length, httplib::DataSink& sink) {
        // The library calls again with a new offset until the whole length is sent. A file of
        // 150000 bytes goes out as 65536, 65536 and 18928.
        std::vector<char> piece(std::min(length, DOWNLOAD_PIECE));
        // Each call seeks for itself, since a range may start anywhere in the file.
        file->seekg(static_cast<std::streamoff>(offset));
        file->read(piece.data(), static_cast<std::streamsize>(piece.size()));
        // A short read ends the download as cut short, because the length has already been
        // announced.
        return file->gcount() == static_cast<std::streamsize>(piece.size()) && sink.write(piece.data(), piece.size());
      },
      [timer, size, name](bool success) { timer->Log(size, success ? "sent " + name : "cut short " + name); });
}

void FwService::State::Delete(const httplib::Request&, const std::string& body, httplib::Response& response) {
  if (!body.starts_with("del=")) return Answer(response, 400, "no del field");
  // All that follows "del=" is taken as the address, without decoding %XX, so it must come back
  // exactly as it was given out.
  std::string_view address = std::string_view(body).substr(4);
  auto name = store->NameOfAddress(address);
  // Only addresses this service gave out, of files still stored.
  FileStore::Found removed = name ? store->Remove(*name) : FileStore::Found::No;
  if (removed == FileStore::Found::IndexUnreachable) {
    return Answer(response, 503, "the list of stored files cannot be reached");
  }
  // Foreign addresses, names no longer stored and the later of two deletions at once are all
  // answered alike.
  if (removed == FileStore::Found::No) return Answer(response, 404, "no such file");
  Answer(response, 200, "deleted");
}

FwService::FwService(ServiceOptions options) : state_(std::make_unique<State>(std::move(options))) {}

// Defined here, where State is complete, as the deletion of its pointer requires.
FwService::~FwService() = default;

// The order of the steps is needed: the backend provides the work folder and the index, the bound
// port completes the public address, the store is made from all of these, and the handlers refer
// to the store. Requests are served only from Run on, so none meets a half-built state.
bool FwService::Bind() {
  State& s = *state_;
  std::string why;
  // An empty Redis address selects the service that works on its own; otherwise it becomes a front
  // end of the cluster.
  s.backend = s.options.cluster.redis.empty() ? OpenLocalBackend(s.options, s.stopping, why)
                                              : OpenFrontEndBackend(s.options, s.stopping, why);
  if (!s.backend) {
    LogNote(why);
    return false;
  }
  auto bindOne = [&](GuardedServer& server, int wanted, int& port) {
    server.set_payload_max_length(s.options.maxBody);
    server.set_socket_options(ExclusivePort);
    // Port 0 lets the system choose a free port, which is then what Port or DeletePort returns.
    if (wanted == 0) {
      port = server.bind_to_any_port(s.options.host);
      return port > 0;
    }
    port = wanted;
    return server.bind_to_port(s.options.host, wanted);
  };
  // The numbers are written into the state as each server is bound; when the main one fails, the
  // deletion one is not tried.
  if (!bindOne(s.main, s.options.port, s.port) || !bindOne(s.deletion, s.options.deletePort, s.deletePort)) {
    LogNote("cannot listen on " + s.options.host);
    return false;
  }
  s.publicUrl = s.options.publicUrl.empty() ? "http://" + s.options.host + ":" + std::to_string(s.port)
                                            : s.options.publicUrl;
  // Must not be replaced once the handlers below are registered, because they keep a reference to
  // this very object.
  s.store = std::make_unique<FileStore>(s.options.dataFolder, s.backend->WorkFolder(), s.publicUrl,
                                        s.backend->Index());

  PostStreamed(s.main, UPLOAD_PATH, "upload", s.options.maxBody, *s.store,
               [&s](FormBody& form, const fs::path& data, httplib::Response& r) { s.Upload(form, data, r); });
  PostStreamed(s.main, CONVERT_PATH, "convert", s.options.maxBody, *s.store,
               [&s](FormBody& form, const fs::path& data, httplib::Response& r) { s.Convert(form, data, r); });
  s.main.Get(R"(/files/([^/]+))", [&s](const httplib::Request& q, httplib::Response& r) { s.Download(q, r); });
  // The deletion server answers on the same two paths as the main one; the port alone tells a
  // deletion from an upload or a conversion.
  for (const char* path : {UPLOAD_PATH, CONVERT_PATH}) {
    PostRaw(s.deletion, path, std::min(s.options.maxBody, MAX_DELETION_BODY),
            [&s](const httplib::Request& q, const std::string& body, httplib::Response& r) { s.Delete(q, body, r); });
  }
  return true;
}

// The ports and the address have their values only after Bind has succeeded.
int FwService::Port() const { return state_->port; }
int FwService::DeletePort() const { return state_->deletePort; }
const std::string& FwService::PublicUrl() const { return state_->publicUrl; }

void FwService::Run() {
  // Each server blocks its thread while it listens, so the deletion server gets one of its own.
  // The join keeps Run from returning while deletions are still being served.
  std::thread deletion([this] { state_->deletion.listen_after_bind(); });
  state_->main.listen_after_bind();
  deletion.join();
}

void FwService::Stop() {
  // Raised before the servers are told to stop, since the backend was given this flag and a
  // request may still be waiting inside a conversion.
  state_->stopping = true;
  state_->main.StopServing();
  state_->deletion.StopServing();
}
