/*
 * Fills a test's program folder: it copies two files from the data folder, links the skin from
 * there, and writes a settings file that is the default settings struct byte for byte.
 */
#include "tests/frameweaver/ui/ProgramFolder.h"

#include <gtest/gtest.h>

#include "common/FileUtil.h"
#include "frameweaver/project/FrameweaverSettings.h"
#include "tests/support/RunCommand.h"

namespace frameweaver_test {

using testing_support::NativeOf;
using testing_support::ShellQuote;

void AddWindowData(const testing_support::TempFolder& folder, const std::string& distData) {
  for (const char* file : {"damy.swf", "damy.jpg"}) {
    // A failed ASSERT leaves only this function, so the caller goes on.
    ASSERT_TRUE(CopyWholeFile(distData + "/" + file, folder.File(file)));
  }
  testing_support::RunCommand("ln -s " + ShellQuote(distData + "/skin") + " " + ShellQuote(NativeOf(folder.File("skin"))));
}

void WriteUsedBeforeSettings(const testing_support::TempFolder& folder) {
  FrameweaverSettings settings = DefaultFrameweaverSettings();
  const auto* bytes = reinterpret_cast<const uint8_t*>(&settings);
  folder.Write("setup.ini", std::vector<uint8_t>(bytes, bytes + sizeof settings));
}

}  // namespace frameweaver_test
