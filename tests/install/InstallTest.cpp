// What cmake --install puts into a prefix, read by the desktop's own tools: the programs and
// their data where the programs look for them, desktop entries that desktop-file-validate
// passes, project files that xdg-mime knows as our types with Frameweaver as their handler,
// and icons that ffprobe and rsvg-convert read as the pictures we drew.

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/install/InstalledTree.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using install_test::InstalledTree;
using testing_support::NativeOf;
using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::TempFolder;

// Every test here shares one installed tree through a const reference, so a test only reads the
// prefix and puts files of its own into a TempFolder.
class InstallTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps gtest from running the test body, so a failed installation
  // shows up as cmake's log and not as a row of missing files.
  void SetUp() override { ASSERT_TRUE(tree_.Installed()) << tree_.Log(); }

  // A file that can't be opened gives an empty string, which then fails the caller's searches for
  // its text.
  static std::string Text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  const InstalledTree& tree_ = InstalledTree::Get();
};

TEST_F(InstallTest, ProgramsDataAndDocumentsLandWhereTheyAreLookedFor) {
  for (const char* program : {"frameweaver", "tonesmith", "frameweaver-cli", "tonesmith-cli", "reelpress", "fwservice"}) {
    auto status = std::filesystem::status(tree_.Path(std::string("bin/") + program));
    EXPECT_NE(status.permissions() & std::filesystem::perms::others_exec, std::filesystem::perms::none) << program;
  }
  // What the windows read, the demo and the documents a package must carry.
  for (const char* file : {"share/frameweaver/skin/183.bmp", "share/frameweaver/skin/129.bmp",
                           "share/frameweaver/damy.swf", "share/frameweaver/damy.jpg",
                           "share/frameweaver/Image/effect_none.jpg", "share/frameweaver/Library/dawn.jpg",
                           "share/frameweaver/Library/chime.wav", "share/frameweaver/help/index.htm",
                           "share/frameweaver/Demo/demo.fwx", "share/doc/frameweaver/copyright",
                           "share/doc/frameweaver/changelog.gz"}) {
    // A missing path gives false here, not an exception, and EXPECT goes on, so one run names
    // every absent file.
    EXPECT_TRUE(std::filesystem::is_regular_file(tree_.Path(file))) << file;
  }
}

TEST_F(InstallTest, BothDesktopEntriesPassTheValidatorAndOpenTheFileTheyAreGiven) {
  for (const char* program : {"frameweaver", "tonesmith"}) {
    SCOPED_TRACE(program);
    std::string entry = tree_.Path(std::string("share/applications/") + program + ".desktop");
    auto validated = RunCommand("desktop-file-validate " + ShellQuote(entry) + " 2>&1");
    EXPECT_EQ(validated.exitCode, 0) << validated.output;
    // The validator can print warnings and still exit with 0, so its output must be empty as well.
    EXPECT_EQ(validated.output, "");

    std::string text = Text(entry);
    // The leading newline ties each key to the start of a line, so "\nName=" is not satisfied by a
    // line such as "GenericName=". The closing newline rules out further arguments after %f.
    EXPECT_NE(text.find(std::string("\nExec=") + program + " %f\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("\nIcon=") + program + "\n"), std::string::npos) << text;
    for (const char* key : {"\nName=", "\nName[ja]=", "\nComment=", "\nComment[ja]="}) {
      EXPECT_NE(text.find(key), std::string::npos) << key;
    }
  }
}

TEST_F(InstallTest, ProjectFilesAreOurTypesAndFrameweaverOpensThem) {
  // A desktop of nobody in particular, which sees only this prefix and an empty home.
  TempFolder home, files;
  // env -i drops the caller's own desktop settings, PATH is passed on so that the tools are still
  // found, and XDG_DATA_DIRS names the prefix alone, so types and handlers installed on the
  // machine can't answer for ours.
  std::string environment = "env -i PATH=" + ShellQuote(std::getenv("PATH")) + " HOME=" +
                            ShellQuote(NativeOf(home.Path())) + " XDG_DATA_DIRS=" + ShellQuote(tree_.Path("share"));
  const struct {
    const char* file;
    const char* type;
  } cases[] = {
      {"demo.fwb", "application/x-frameweaver-project"},
      {"demo.fwx", "application/x-frameweaver-packed-project"},
  };
  for (const auto& project : cases) {
    SCOPED_TRACE(project.file);
    // The file is empty, so there is no content to recognise and the type has to come from the
    // name.
    files.WriteText(project.file, "");
    auto type = RunCommand(environment + " xdg-mime query filetype " + ShellQuote(NativeOf(files.File(project.file))) +
                           " 2>&1");
    EXPECT_EQ(type.output, std::string(project.type) + "\n");
    // This asks by the expected type and not by the file, so a wrong answer above doesn't carry
    // over into this check.
    auto handler = RunCommand(environment + " xdg-mime query default " + project.type + " 2>&1");
    EXPECT_EQ(handler.output, "frameweaver.desktop\n");
  }
}

TEST_F(InstallTest, IconsAreTransparentPicturesOfEachSizeAndTheSvgDrawsAsTheLargest) {
  for (const char* program : {"frameweaver", "tonesmith"}) {
    SCOPED_TRACE(program);
    std::string png256;
    for (int size : {48, 128, 256}) {
      std::string side = std::to_string(size);
      std::string png = tree_.Path("share/icons/hicolor/" + side + "x" + side + "/apps/" + program + ".png");
      auto probe = RunCommand("ffprobe -v error -show_entries stream=width,height,pix_fmt -of csv=p=0 " +
                              ShellQuote(png) + " 2>&1");
      // For size 48 the whole output must be "48,48,rgba". With stderr merged in, any complaint
      // from ffprobe fails the comparison too.
      EXPECT_EQ(probe.output, side + "," + side + ",rgba\n");
      // Each pass overwrites the path. The sizes ascend, so the 256 picture is the one left for
      // the pixel checks below; keep it last.
      png256 = png;
    }
    QImage ours(QString::fromStdString(png256));
    ASSERT_FALSE(ours.isNull());
    EXPECT_EQ(qAlpha(ours.pixel(0, 0)), 0) << "a corner shows what lies behind the icon";
    EXPECT_EQ(qAlpha(ours.pixel(128, 128)), 255);

    // librsvg draws our SVG; it must come out as the picture we drew ourselves.
    TempFolder drawn;
    std::string svgDrawn = NativeOf(drawn.File("svg.png"));
    std::string svg = tree_.Path(std::string("share/icons/hicolor/scalable/apps/") + program + ".svg");
    auto converted = RunCommand("rsvg-convert -w 256 -h 256 -o " + ShellQuote(svgDrawn) + " " + ShellQuote(svg) + " 2>&1");
    ASSERT_EQ(converted.exitCode, 0) << converted.output;
    QImage theirs(QString::fromStdString(svgDrawn));
    // Fatal, because the loop below takes its bounds from one picture and reads both.
    ASSERT_EQ(theirs.size(), ours.size());
    // Premultiplying makes fully transparent pixels zero in every channel, so a colour hidden
    // under zero alpha doesn't count as a difference.
    ours = ours.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    theirs = theirs.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Edges are smoothed a little differently; anything more is a different drawing.
    int unlike = 0;
    for (int y = 0; y < ours.height(); ++y) {
      for (int x = 0; x < ours.width(); ++x) {
        QRgb a = ours.pixel(x, y), b = theirs.pixel(x, y);
        // The channel that differs most decides: differences of 10, 0, 30 and 5 give 30 and count
        // the pixel once, while exactly 24 still passes.
        int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                   std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        unlike += difference > 24;
      }
    }
    // Integer division gives 655, so at most 654 of the 65536 pixels may differ, just under one
    // percent.
    EXPECT_LT(unlike, 256 * 256 / 100) << "pixels unlike librsvg's drawing";
  }
}

}  // namespace
