// fw-make-icons FOLDER: draws the icons of both programs into FOLDER as a freedesktop icon
// theme tree: hicolor/NxN/apps/NAME.png for 48, 128 and 256 pixels (with transparency) and
// hicolor/scalable/apps/NAME.svg. The build runs it for the installation.

#include <filesystem>
#include <string>
#include <vector>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "platform/image/ImageCodec.h"
#include "resources/MakerMain.h"
#include "resources/icons/IconRaster.h"
#include "resources/icons/IconSvg.h"

namespace {

constexpr int32_t SIZES[] = {48, 128, 256};

// The folder made below the output folder; the path of the file in it.
std::string ThemeFile(const std::string& folder, const std::string& size, const std::string& file) {
  std::string apps = JoinPath(JoinPath(JoinPath(folder, "hicolor"), size), "apps");
  if (auto native = NativePath(apps)) {
    std::error_code error;
    std::filesystem::create_directories(*native, error);
  }
  return JoinPath(apps, file);
}

bool WriteIcon(const std::string& folder, const std::string& name, const std::vector<IconShape>& icon) {
  bool written = true;
  for (int32_t size : SIZES) {
    std::vector<uint32_t> pixels = IconPicture(icon, size).ToRgba();
    auto png = platform::EncodePngWithAlpha(pixels, size, size);
    std::string side = std::to_string(size);
    written = png && WriteWholeFile(ThemeFile(folder, side + "x" + side, name + ".png"), *png) && written;
  }
  std::string svg = IconSvg(icon);
  return WriteWholeFile(ThemeFile(folder, "scalable", name + ".svg"), std::vector<uint8_t>(svg.begin(), svg.end())) &&
         written;
}

bool MakeIcons(const std::string& folder) {
  bool frameweaver = WriteIcon(folder, "frameweaver", FrameweaverIcon());
  return WriteIcon(folder, "tonesmith", TonesmithIcon()) && frameweaver;
}

}  // namespace

int main(int argc, char** argv) { return RunMaker(argc, argv, "fw-make-icons", MakeIcons); }
