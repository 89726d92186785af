// The service's form-body reader as uploads feed it, a piece at a time. The first byte of
// the input sets the piece size; the rest is the body. Whatever the pieces, a body the
// streaming reader takes must read the same as the whole-body reader reads it.

#include <string_view>
#include <vector>

#include "fuzz/FuzzReaders.h"
#include "tools/fwservice/FormBody.h"

namespace fuzzing {
namespace {

// Larger than any input the fuzzer makes, so the cap on the fields never decides.
constexpr size_t MAX_HEAD = size_t{1} << 24;

}  // namespace

FuzzOutcome StreamFormBody(std::span<const uint8_t> input) {
  if (input.empty()) return FuzzOutcome::Refused;
  size_t pieceSize = 1 + input[0] % 64;
  std::string_view body(reinterpret_cast<const char*>(input.data()) + 1, input.size() - 1);

  std::vector<uint8_t> streamed;
  FormStreamReader reader(MAX_HEAD, [&streamed](const std::vector<uint8_t>& bytes) {
    streamed.insert(streamed.end(), bytes.begin(), bytes.end());
    return true;
  });
  bool fed = true;
  for (size_t at = 0; at < body.size() && fed; at += pieceSize) fed = reader.Feed(body.substr(at, pieceSize));
  auto form = fed ? reader.Finish() : std::nullopt;

  auto whole = ParseFormBody(body);
  auto wholeData = whole && whole->hasData ? Base64Decode(whole->data) : std::nullopt;
  bool wholeTakes = whole && (!whole->hasData || wholeData);
  if (form.has_value() != wholeTakes) FuzzInvariantBroken("the streamed and the whole reading disagree");
  if (!form) return FuzzOutcome::Refused;
  if (form->fields != whole->fields || form->hasData != whole->hasData) {
    FuzzInvariantBroken("the streamed fields differ from the whole reading");
  }
  if (form->hasData && streamed != *wholeData) FuzzInvariantBroken("the streamed data differ from the whole reading");
  return FuzzOutcome::Accepted;
}

}  // namespace fuzzing
