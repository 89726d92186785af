/*
 * Reads form bodies in two ways that share their parts. ParseFormBody takes a whole body and
 * returns "data" as raw text. FormStreamReader gathers the pieces in head_ until the data field
 * begins, has ParseFormBody read the fields from it, and sends everything after that through a
 * Base64Decoder to the sink. A failure in the streaming classes is kept, so later calls fail as
 * well.
 */
#include "tools/fwservice/FormBody.h"

#include <algorithm>

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> PercentDecode(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    // Both digits must be there: in "a%4" the sign is at 1 and 1 + 2 reaches the size 3, so the
    // value is refused.
    if (i + 2 >= value.size()) return std::nullopt;
    int high = HexValue(value[i + 1]);
    int low = HexValue(value[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<FormBody> ParseFormBody(std::string_view body) {
  FormBody form;
  while (!body.empty()) {
    size_t equals = body.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view name = body.substr(0, equals);
    // Tested before any "&" is looked for, because data runs to the end of the body whatever it
    // contains.
    if (name == "data") {
      form.data = body.substr(equals + 1);
      form.hasData = true;
      return form;
    }
    size_t end = body.find('&');
    // A "&" ahead of the "=" means that a field without "=" came first, as in "a&b=1".
    if (end != std::string_view::npos && end < equals) return std::nullopt;
    std::string_view value = body.substr(equals + 1, end == std::string_view::npos ? std::string_view::npos : end - equals - 1);
    auto decoded = PercentDecode(value);
    if (!decoded) return std::nullopt;
    form.fields[std::string(name)] = std::move(*decoded);
    body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
  }
  return form;
}

bool Base64Decoder::Feed(std::string_view text, std::vector<uint8_t>& out) {
  // Room for every group the text can close, written by index and trimmed at the end.
  size_t at = out.size();
  // With 3 characters waiting and 5 more arriving, 8 / 4 * 3 makes room for 6 bytes.
  out.resize(at + (static_cast<size_t>(count_) + text.size()) / 4 * 3);
  for (char c : text) {
    int value = Base64Value(c);
    // "=" only closes the last group, in its last one or two places.
    bool fill = value < 0 && c == '=' && count_ >= 2;
    if (failed_ || ended_ || (value < 0 && !fill) || (value >= 0 && fill_ > 0)) {
      failed_ = true;
      break;
    }
    if (fill) {
      ++fill_;
      value = 0;
    }
    // A fill shifts in six zero bits, which keeps the places of the real ones: "TQ==" gives
    // 0x4D0000, of which only the first byte, 0x4D, is written.
    group_ = group_ << 6 | static_cast<uint32_t>(value);
    if (++count_ < 4) continue;
    out[at++] = static_cast<uint8_t>(group_ >> 16);
    if (fill_ < 2) out[at++] = static_cast<uint8_t>(group_ >> 8);
    if (fill_ < 1) out[at++] = static_cast<uint8_t>(group_);
    ended_ = fill_ > 0;
    group_ = 0;
    count_ = 0;
    fill_ = 0;
  }
  out.resize(at);
  return !failed_;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
  Base64Decoder decoder;
  std::vector<uint8_t> out;
  if (!decoder.Feed(text, out) || !decoder.Finish()) return std::nullopt;
  return out;
}

FormStreamReader::FormStreamReader(size_t maxHead, DataSink sink) : maxHead_(maxHead), sink_(std::move(sink)) {}

bool FormStreamReader::Feed(std::string_view piece) {
  if (failed_) return false;
  if (form_) return FeedData(piece);
  size_t before = head_.size();
  // The mark "&data=" has six characters, so up to five of them may have come with earlier pieces.
  size_t searchFrom = before < 5 ? 0 : before - 5;
  // The head grows to at most maxHead_ + 6 bytes, which leaves room for the mark after fields that
  // fill the cap. The inner min keeps the unsigned subtraction from wrapping.
  head_.append(piece.substr(0, maxHead_ + 6 - std::min(before, maxHead_ + 6)));
  // The data field begins at the start of the body or after a "&".
  size_t data = head_.starts_with("data=") ? 0 : head_.find("&data=", searchFrom);
  if (data == std::string::npos) {
    if (head_.size() > maxHead_) failed_ = true;
    return !failed_;
  }
  size_t dataStart = data + (data == 0 ? 5 : 6);
  head_.resize(dataStart);
  form_ = ParseFormBody(head_);
  if (!form_ || !form_->hasData) {
    failed_ = true;
    return false;
  }
  form_->data = {};
  // Only the part of this piece behind the mark is data. After a head of "s=96x96&da" (10 bytes),
  // the piece "ta=QUJD" puts dataStart at 13, so 3 bytes are skipped and "QUJD" is decoded.
  return FeedData(piece.substr(dataStart - before));
}

bool FormStreamReader::FeedData(std::string_view text) {
  decoded_.clear();
  if (!decoder_.Feed(text, decoded_) || (!decoded_.empty() && !sink_(decoded_))) failed_ = true;
  return !failed_;
}

std::optional<FormBody> FormStreamReader::Finish() {
  if (failed_) return std::nullopt;
  if (!form_) {
    // No data field: the fields alone, as the whole-body reading gives them.
    auto form = ParseFormBody(head_);
    if (!form || form->hasData) return std::nullopt;
    return form;
  }
  if (!decoder_.Finish()) return std::nullopt;
  return form_;
}
