// The environment settings: the tool path changes in the settings block at once, the server
// switch only with OK.

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "common/FixedText.h"
#include "frameweaver/ui/EnvironmentDialog.h"
#include "platform/qt/QtText.h"
#include "tests/frameweaver/ui/DialogTest.h"

namespace {

// Opens the dialog on a settings block owned by the fixture, works it by mouse and key, then
// compares the block with what the widgets show. File choices come from answers queued in the
// recording Ui, which also keeps the requests and messages for the checks. The points are in the
// dialog's own coordinates, so they must follow its layout.
constexpr QPoint ENVIRONMENT_OK{220, 215};
constexpr QPoint CHOOSE_BUTTON{297, 70};
constexpr QPoint CLEAR_BUTTON{90, 215};

class EnvironmentDialogTest : public testing_support::DialogTest {
 protected:
  EnvironmentDialogTest() {
    // The defaults replace the whole block, so they come before the two values the tests rely on.
    settings_ = DefaultFrameweaverSettings();
    SetFixedText(settings_.mp3_tool_path, "/usr/bin/lame");
    settings_.server_convert = 1;
  }
  // Found by object name: a renamed widget gives a null pointer here, and the test crashes instead
  // of failing.
  static QString Field(QWidget& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("toolPath"))->text(); }
  static QCheckBox* Server(QWidget& dialog) { return dialog.findChild<QCheckBox*>(QStringLiteral("serverConversion")); }

  FrameweaverSettings settings_;
};

TEST_F(EnvironmentDialogTest, ShowsThePathAndTheSwitch) {
  CEnvironmentDialog dialog(settings_);
  Screenshot(dialog, QStringLiteral("environment"));
  EXPECT_EQ(Field(dialog), QStringLiteral("/usr/bin/lame"));
  EXPECT_TRUE(dialog.findChild<QLineEdit*>()->isReadOnly());
  EXPECT_TRUE(Server(dialog)->isChecked());
  settings_.server_convert = 0;
  CEnvironmentDialog off(settings_);
  EXPECT_FALSE(Server(off)->isChecked());
}

TEST_F(EnvironmentDialogTest, ChoosingOffersProgramsAndWritesThePathAtOnce) {
  CEnvironmentDialog dialog(settings_);
  dialog.show();
  // One answer for each click below: a path, then nullopt for a cancelled dialog.
  ui_.fileAnswers = {platform::FileDialogResult{"/opt/tools/lame", 1}, std::nullopt};
  ClickAt(dialog, CHOOSE_BUTTON);
  ASSERT_EQ(ui_.fileDialogs.size(), 1u);
  EXPECT_NE(ui_.fileDialogs[0].filter.find("|*|"), std::string::npos) << "programs without .exe";
  EXPECT_EQ(FixedText(settings_.mp3_tool_path), "/opt/tools/lame");
  EXPECT_EQ(Field(dialog), QStringLiteral("/opt/tools/lame"));
  ClickAt(dialog, CHOOSE_BUTTON);  // cancelled: kept
  EXPECT_EQ(FixedText(settings_.mp3_tool_path), "/opt/tools/lame");

  ui_.fileAnswers = {platform::FileDialogResult{"/" + std::string(300, 'a'), 1}};
  ClickAt(dialog, CHOOSE_BUTTON);  // too long for the field: refused, not cut
  EXPECT_EQ(FixedText(settings_.mp3_tool_path), "/opt/tools/lame");
  // Counts the whole test, so the accepted path and the cancel must have shown no message.
  EXPECT_EQ(ui_.messages.size(), 1u);
}

TEST_F(EnvironmentDialogTest, ClearedPathStaysClearedAndTheSwitchWaitsForOk) {
  {
    CEnvironmentDialog dialog(settings_);
    dialog.show();
    ClickAt(dialog, CLEAR_BUTTON);
    EXPECT_EQ(Field(dialog), QString());
    Server(dialog)->setChecked(false);
    // Escape drops the unchecked switch, but the path was already cleared in the block.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
  }
  EXPECT_EQ(FixedText(settings_.mp3_tool_path), "");
  EXPECT_EQ(settings_.server_convert, 1);

  CEnvironmentDialog dialog(settings_);
  dialog.show();
  QTest::mouseClick(Server(dialog), Qt::LeftButton, {}, QPoint(8, 12));
  EXPECT_FALSE(Server(dialog)->isChecked());
  ClickAt(dialog, ENVIRONMENT_OK);
  // Has to precede the wait, which runs the event loop and lets the delayed close happen.
  EXPECT_EQ(dialog.result(), 0) << "not closed before 100 ms";
  ASSERT_TRUE(WaitUntilClosed(dialog));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(settings_.server_convert, 0);
}

}  // namespace
