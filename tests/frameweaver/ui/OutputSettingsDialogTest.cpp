// The output settings driven as a user would: the combos, then the skin buttons at their
// rectangles; the values given back, and nothing given back when the dialog is left.

#include <QComboBox>
#include <QTest>
#include <QTimer>

#include "frameweaver/ui/OutputSettingsDialog.h"
#include "platform/qt/QtText.h"
#include "tests/frameweaver/ui/DialogTest.h"

namespace {

// Settings go in through the constructor, the combos and buttons change them, and the outcome is
// read from the dialog once it has closed. Both buttons act with a delay, so the tests check the
// state right after a click and then wait for the effect. The last test goes through the static
// Run instead, which gives an optional that is empty when the user leaves.
constexpr QPoint OK_BUTTON{200, 115};
constexpr QPoint COLOUR_BUTTON{172, 65};

class OutputSettingsDialogTest : public testing_support::DialogTest {
 protected:
  static QComboBox* Combo(QWidget& dialog, const char* name) {
    return dialog.findChild<QComboBox*>(QString::fromLatin1(name));
  }
  // The row is found by its shown text, so a test doesn't depend on the order of the rows. A text
  // that isn't there fails the test and leaves the combo as it was.
  static void Choose(QComboBox* combo, const char* cp932) {
    int row = combo->findText(platform::ToQString(cp932));
    ASSERT_GE(row, 0) << cp932;
    combo->setCurrentIndex(row);
  }
};

TEST_F(OutputSettingsDialogTest, OpensOnTheRowsOfTheProject) {
  // The two combos are matched separately: 801×600 fits no stage row, yet carrier 1 still selects
  // docomo. Carriers 0 to 3 stand for PC, docomo, au and softbank.
  struct Case {
    int32_t width, height, carrier;
    const char* stageRow;
    const char* targetRow;
  } const cases[] = {
      {800, 600, 0, "PCｽｸﾘｰﾝｾｰﾊﾞｰ (800×600)", "PC"},
      {240, 400, 2, "携帯待受 縦長(240×400)", "au"},
      {125, 125, 3, "バナー(正方形) (125×125)", "softbank"},
      {801, 600, 1, "携帯待受 縦長(240×320)", "docomo"},  // no such row: the first
  };
  for (const Case& c : cases) {
    OutputSettings in;
    in.stage_width = c.width;
    in.stage_height = c.height;
    in.carrier = c.carrier;
    COutputSettingsDialog dialog(in);
    EXPECT_EQ(Combo(dialog, "stageSize")->count(), 18);
    EXPECT_EQ(Combo(dialog, "stageSize")->currentText(), platform::ToQString(c.stageRow)) << c.width;
    EXPECT_EQ(Combo(dialog, "targetKind")->currentText(), platform::ToQString(c.targetRow)) << c.carrier;
  }
}

TEST_F(OutputSettingsDialogTest, OkGivesTheChosenRowsAndKeepsTheColour) {
  OutputSettings in;
  // Nothing below touches the colour, so the same value must come out again.
  in.bg_color = 0x00336699;
  COutputSettingsDialog dialog(in);
  Screenshot(dialog, QStringLiteral("output-settings"));
  Choose(Combo(dialog, "stageSize"), "携帯待受 縦長(240×320)");
  Choose(Combo(dialog, "targetKind"), "softbank");
  ClickAt(dialog, OK_BUTTON);
  EXPECT_TRUE(dialog.isVisible()) << "closes only after 100 ms";
  ASSERT_TRUE(WaitUntilClosed(dialog));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const OutputSettings& out = dialog.Result();
  EXPECT_EQ(out.stage_width, 240);
  EXPECT_EQ(out.stage_height, 320);
  // The test sets neither this nor the next field itself; both are expected to follow from the
  // chosen rows.
  EXPECT_EQ(out.portrait, 1);
  EXPECT_EQ(out.server_convertible, 1);
  EXPECT_EQ(out.carrier, 3);
  EXPECT_EQ(out.bg_color, 0x00336699u);
}

TEST_F(OutputSettingsDialogTest, ColourButtonAsksForTheColourAfterAMoment) {
  OutputSettings in;
  in.bg_color = 0x00336699;
  // Two rounds: a colour is picked, then the empty optional plays a cancelled colour dialog.
  for (std::optional<uint32_t> answer : {std::optional<uint32_t>(0x00ABCDEF), std::optional<uint32_t>()}) {
    COutputSettingsDialog dialog(in);
    dialog.show();
    // The queue shows when the question is asked: one answer still waiting right after the click,
    // none once the colour dialog has taken it.
    ui_.colourAnswers = {answer};
    ClickAt(dialog, COLOUR_BUTTON);
    EXPECT_EQ(ui_.colourAnswers.size(), 1u) << "the colour dialog waits 100 ms";
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui_.colourAnswers.empty(); }, 5000));
    ClickAt(dialog, OK_BUTTON);
    ASSERT_TRUE(WaitUntilClosed(dialog));
    // A cancelled colour dialog keeps the colour the dialog had.
    EXPECT_EQ(dialog.Result().bg_color, answer.value_or(0x00336699));
  }
}

TEST_F(OutputSettingsDialogTest, EscapeLeavesEveryValue) {
  OutputSettings in;
  in.stage_width = 640;
  in.stage_height = 480;
  in.carrier = 1;
  in.bg_color = 0x00FF0000;
  // Run returns only when its dialog is done, so the timer has to be set beforehand; it fires
  // inside Run's own event loop and finds the dialog as the active modal widget.
  QTimer::singleShot(50, [] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    // Changes a value before leaving, so that Escape has something to discard.
    Combo(*dialog, "stageSize")->setCurrentIndex(0);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  EXPECT_FALSE(COutputSettingsDialog::Run(in, nullptr).has_value());
}

}  // namespace
