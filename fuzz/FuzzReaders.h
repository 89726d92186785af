#pragma once
// Every reader of outside bytes, each behind one entry that takes a whole input file: the
// libFuzzer targets call one entry each, the seed maker writes a corpus for each, and the
// regression test feeds the saved crash inputs back through the same entries.
//
// An entry returns Accepted when the reader took the input and Refused when it turned it
// down; anything else (a crash, a sanitizer report, a broken invariant) aborts.

#include <cstdint>
#include <span>
#include <string_view>

namespace fuzzing {

enum class FuzzOutcome { Accepted, Refused };

using FuzzReader = FuzzOutcome (*)(std::span<const uint8_t> input);

struct FuzzTarget {
  std::string_view name;  // the target's program is fuzz_<name>, its corpus folder <name>
  FuzzReader read;
};

FuzzOutcome ReadLocalProject(std::span<const uint8_t> input);
FuzzOutcome UnpackPackedProject(std::span<const uint8_t> input);
FuzzOutcome WalkWaveChunks(std::span<const uint8_t> input);
FuzzOutcome ReadPhoneSoundWave(std::span<const uint8_t> input);
FuzzOutcome DecodeBmpFile(std::span<const uint8_t> input);
FuzzOutcome DecodeGifFile(std::span<const uint8_t> input);
FuzzOutcome DecodePngFile(std::span<const uint8_t> input);
FuzzOutcome DecodeJpegFile(std::span<const uint8_t> input);
FuzzOutcome DecodeHeifFile(std::span<const uint8_t> input);
FuzzOutcome DecodeWebpFile(std::span<const uint8_t> input);
FuzzOutcome ScanMp3File(std::span<const uint8_t> input);
FuzzOutcome ReadAviFile(std::span<const uint8_t> input);
FuzzOutcome DecodeMediaFile(std::span<const uint8_t> input);
FuzzOutcome ReadSwfMovie(std::span<const uint8_t> input);
FuzzOutcome ParseServiceAnswer(std::span<const uint8_t> input);
FuzzOutcome StreamFormBody(std::span<const uint8_t> input);

// Every target, in a fixed order.
std::span<const FuzzTarget> FuzzTargets();

// Stops the process with a message on stderr: the fuzzer and the tests both see the abort.
[[noreturn]] void FuzzInvariantBroken(const char* what);

}  // namespace fuzzing
