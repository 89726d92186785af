// The client's reading of the service's answer "size,address": its parts keep their limits.

#include "frameweaver/server/ServerProtocol.h"
#include "fuzz/FuzzReaders.h"

namespace fuzzing {

FuzzOutcome ParseServiceAnswer(std::span<const uint8_t> input) {
  ServerAnswer answer = ParseServerAnswer(input);
  if (answer.sizeText.size() > ANSWER_SIZE_TEXT_MAX || answer.address.size() > ANSWER_ADDRESS_MAX) {
    FuzzInvariantBroken("an answer part is longer than its limit");
  }
  return answer.sizeText.empty() ? FuzzOutcome::Refused : FuzzOutcome::Accepted;
}

}  // namespace fuzzing
