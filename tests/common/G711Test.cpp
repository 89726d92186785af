// Our G.711 expansion against sox's, a decoder nobody here wrote, for every one of the 256
// codes of both laws.

#include "common/G711.h"

#include <gtest/gtest.h>

#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::NativeOf;
using testing_support::RunCommand;
using testing_support::ShellQuote;

TEST(G711Test, EveryCodeExpandsAsSoxExpandsIt) {
  testing_support::TempFolder dir;
  std::vector<uint8_t> codes(256);
  // Each byte value sits at its own index, so sample n of sox's output is the expansion of code n.
  for (size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<uint8_t>(i);
  dir.Write("codes.raw", codes);
  struct Law {
    const char* encoding;
    int16_t (*expand)(uint8_t);
  };
  for (const Law& law : {Law{"a-law", ExpandALaw}, Law{"u-law", ExpandMuLaw}}) {
    SCOPED_TRACE(law.encoding);
    auto sox = RunCommand("sox -t raw -e " + std::string(law.encoding) + " -b 8 -r 8000 -c 1 " +
                          ShellQuote(NativeOf(dir.File("codes.raw"))) + " -t raw -e signed -b 16 -L -");
    ASSERT_EQ(sox.exitCode, 0);
    // One 8-bit code becomes one 16-bit sample, 256 * 2 = 512 bytes. Stopping here on any other
    // length keeps the indexing below in range.
    ASSERT_EQ(sox.output.size(), 512u);
    for (size_t code = 0; code < 256; ++code) {
      auto low = static_cast<uint8_t>(sox.output[2 * code]);
      auto high = static_cast<uint8_t>(sox.output[2 * code + 1]);
      // sox's -L puts the low byte first. Bytes 84 82 join to 0x8284 = 33412, which the cast turns
      // into the negative sample -32124.
      EXPECT_EQ(law.expand(static_cast<uint8_t>(code)), static_cast<int16_t>(low | (high << 8))) << code;
    }
  }
}

}  // namespace
