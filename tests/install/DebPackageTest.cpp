// The .deb that CPack makes of the installation: dpkg-deb reads its control fields and the
// dependencies it declares, lintian finds no error in it (its warnings are kept beside the
// test), and dpkg installs it into a folder-root of its own, where the installed
// frameweaver-cli makes a WMV of the installed demo show with the reelpress beside it; dpkg
// then removes it again. Nothing of the machine's own installation is touched.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::NativeOf;
using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::TempFolder;

class DebPackageTest : public ::testing::Test {
 protected:
  // The package, made into the test's folder.
  std::string MakePackage() {
    std::string folder = Native("package");
    auto made = RunCommand(ShellQuote(CPACK_PROGRAM) + " --config " + ShellQuote(BUILD_FOLDER "/CPackConfig.cmake") +
                           " -G DEB -B " + ShellQuote(folder) + " 2>&1");
    EXPECT_EQ(made.exitCode, 0) << made.output;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() == ".deb") return entry.path().string();
    }
    ADD_FAILURE() << "no .deb made:\n" << made.output;
    return "";
  }

  // A folder-root whose package database is a copy of the machine's, so that the package's
  // dependencies are checked against what this machine has installed.
  std::string MakeFolderRoot() {
    std::string root = Native("root");
    for (const char* folder : {"var/lib/dpkg/info", "var/lib/dpkg/updates"}) {
      std::filesystem::create_directories(root + "/" + folder);
    }
    std::filesystem::copy_file("/var/lib/dpkg/status", root + "/var/lib/dpkg/status");
    std::ofstream(root + "/var/lib/dpkg/available");
    return root;
  }

  std::string Native(const std::string& name) { return NativeOf(work_.File(name)); }

  TempFolder work_;
};

TEST_F(DebPackageTest, ItDeclaresItsDependenciesPassesLintianAndInstallsIntoAFolderRoot) {
  std::string deb = MakePackage();
  ASSERT_FALSE(deb.empty());

  auto info = RunCommand("dpkg-deb --info " + ShellQuote(deb) + " 2>&1");
  ASSERT_EQ(info.exitCode, 0) << info.output;
  EXPECT_NE(info.output.find(" Package: frameweaver\n"), std::string::npos) << info.output;
  std::smatch depends;
  ASSERT_TRUE(std::regex_search(info.output, depends, std::regex(" Depends: ([^\n]*)\n"))) << info.output;
  for (const char* package :
       {"libqt6widgets6", "libavcodec", "libfreetype6", "fonts-ipafont-gothic", "qt6-translations-l10n"}) {
    EXPECT_NE(depends[1].str().find(package), std::string::npos) << package << " in " << depends[1];
  }

  auto lint = RunCommand("lintian --tag-display-limit 0 " + ShellQuote(deb) + " 2>&1");
  std::ofstream(LINTIAN_REPORT) << lint.output;
  std::istringstream lines(lint.output);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
  }
  std::cout << "lintian:\n" << lint.output;

  std::string root = MakeFolderRoot();
  auto installed = RunCommand("dpkg --root=" + ShellQuote(root) + " -i " + ShellQuote(deb) + " 2>&1");
  ASSERT_EQ(installed.exitCode, 0) << installed.output;

  // The installed demo, unpacked and made into a WMV in a folder of its own.
  std::string cli = root + "/usr/bin/frameweaver-cli";
  std::filesystem::create_directories(Native("out"));
  auto unpacked = RunCommand(ShellQuote(cli) + " unpack " + ShellQuote(root + "/usr/share/frameweaver/Demo/demo.fwx") +
                             " " + ShellQuote(Native("demo")) + " 2>&1");
  ASSERT_EQ(unpacked.exitCode, 0) << unpacked.output;
  auto output = RunCommand("cd " + ShellQuote(Native("out")) + " && " + ShellQuote(cli) + " output " +
                           ShellQuote(Native("demo/demo.fwb")) + " movie.wmv 2>&1");
  EXPECT_EQ(output.exitCode, 0) << output.output;
  auto probe = RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 " +
                          ShellQuote(Native("out/movie.wmv")));
  EXPECT_EQ(probe.output, "wmv2\n");

  auto removed = RunCommand("dpkg --root=" + ShellQuote(root) + " -r frameweaver 2>&1");
  EXPECT_EQ(removed.exitCode, 0) << removed.output;
  EXPECT_FALSE(std::filesystem::exists(cli));
}

}  // namespace
