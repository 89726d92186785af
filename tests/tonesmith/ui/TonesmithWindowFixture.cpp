/*
 * Gives the window tests their click points and their input files, a sound and a settings file,
 * both written into the fixture's work folder.
 */
#include "tests/tonesmith/ui/TonesmithWindowFixture.h"

#include <algorithm>

#include "common/ByteWriter.h"
#include "tests/common/WaveFixtures.h"
#include "tonesmith/TonesmithSetup.h"

// ClickButton indexes this with CTonesmithDlg's button constants, so the order must follow them.
// Middle halves with integer division: the first entry is (501, 375).
const QPoint TonesmithWindowFixture::BUTTON_MIDDLES[13] = {
    Middle(450, 360, 553, 390), Middle(440, 60, 543, 90),   Middle(440, 30, 543, 60),
    Middle(440, 90, 543, 120),  Middle(440, 240, 543, 270), Middle(450, 320, 553, 350),
    Middle(120, 320, 223, 350), Middle(440, 180, 543, 210), Middle(230, 320, 333, 350),
    Middle(340, 360, 443, 390), Middle(230, 360, 333, 390), Middle(340, 320, 443, 350),
    Middle(10, 320, 113, 350),
};

// The rate is fixed, so 44100 samples last one second; the returned path can go straight to
// LoadThroughOpenDialog.
std::string TonesmithWindowFixture::WriteSound(const std::string& name,
                                               const std::vector<int16_t>& samples) {
  work_.Write(name, wave_fixtures::RiffBuilder().Fmt(1, 44100, 16)
                        .Chunk("data", wave_fixtures::Le16Bytes(samples)).Bytes());
  return work_.File(name);
}

// The image is resized before the path is copied in, because the copy overwrites existing bytes
// from offset 64. A longer path is cut to 195 bytes, so it ends before offset 259.
void TonesmithWindowFixture::WriteSetup(const EffectSettings& settings, const std::string& toolPath) {
  ByteWriter out;
  WriteEffectSettings(out, settings);
  std::vector<uint8_t> image = out.Take();
  image.resize(SETUP_FILE_BYTES, 0);
  std::copy_n(toolPath.begin(), std::min<size_t>(toolPath.size(), 195), image.begin() + 64);
  work_.Write("setup.ini", image);
}
