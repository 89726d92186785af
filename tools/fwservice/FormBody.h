#pragma once
// The service's own reading of a form body. The fields are taken from the raw bytes: a
// general form parser would turn '+' into a blank and lose '=' padding, corrupting the
// Base64 data. "data" is always the last field and runs to the end of the body.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FormBody {
  std::map<std::string, std::string> fields;  // values with %XX decoded ("data" excepted)
  std::string_view data;                      // the raw text of "data", when present
  bool hasData = false;
};

// Nothing for a body with a field that has no "=" or a broken %XX.
std::optional<FormBody> ParseFormBody(std::string_view body);

// Standard Base64 (RFC 4648, "=" fill, no line breaks) decoded piece by piece: any other
// character, a misplaced fill or a length that is not a multiple of four fails it.
class Base64Decoder {
 public:
  // Appends the bytes of text to out; false at the first fault (and from then on).
  bool Feed(std::string_view text, std::vector<uint8_t>& out);
  // True when the text so far ended on a whole group.
  bool Finish() const { return !failed_ && count_ == 0; }

 private:
  uint32_t group_ = 0;
  int count_ = 0;  // characters in the group so far
  int fill_ = 0;   // "=" in the group so far
  bool ended_ = false;  // a group with "=" closed the text
  bool failed_ = false;
};

// The whole text at once; nothing when Base64Decoder fails it.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

// A form body read as it arrives: the fields before "data" are kept (up to a cap), the data
// is decoded and handed on a piece at a time, so a large file is never held whole.
class FormStreamReader {
 public:
  using DataSink = std::function<bool(const std::vector<uint8_t>& bytes)>;

  // maxHead: the most bytes the fields before "data" may take.
  FormStreamReader(size_t maxHead, DataSink sink);

  // A piece of the body; false when the body is malformed or the sink refused.
  bool Feed(std::string_view piece);
  // At the end of the body: the fields (with hasData, and data left empty), or nothing when
  // the body was malformed, had no data field or its data did not end whole.
  std::optional<FormBody> Finish();

 private:
  bool FeedData(std::string_view text);

  size_t maxHead_;
  DataSink sink_;
  std::string head_;
  std::optional<FormBody> form_;  // once the data field has begun
  Base64Decoder decoder_;
  std::vector<uint8_t> decoded_;
  bool failed_ = false;
};
