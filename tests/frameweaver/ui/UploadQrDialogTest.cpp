// The upload dialog and the QR dialog on their own: their texts and sizes, the kinds the
// upload dialog gives back (and the AVI it refuses), and a QR code that zbarimg reads as the
// address the dialog shows.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <string>

#include "frameweaver/ui/QrDialog.h"
#include "frameweaver/ui/UploadDialog.h"
#include "tests/frameweaver/ui/DialogTest.h"
#include "tests/support/QrCodeReader.h"

namespace {

using testing_support::DialogTest;

// Where the OK buttons are clicked, in each dialog's own coordinates.
constexpr QPoint UPLOAD_OK{150, 105};
constexpr QPoint QR_OK{200, 210};

// Runs the answer on the next modal dialog once it shows.
void WhenModalOpens(std::function<void(QDialog&)> answer) {
  // A modal dialog holds up its caller until it closes, so this has to be called before the dialog
  // is opened. The timer lives on the heap because it outlasts this function.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, answer = std::move(answer)] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    // Stopped before the answer runs, since the answer may turn the event loop itself and would
    // then be started a second time. deleteLater, not delete, because the lambda being run, and
    // the answer in it, belong to the timer's connection.
    poll->stop();
    poll->deleteLater();
    answer(*dialog);
  });
  poll->start(20);
}

// Null when the dialog has no such combo box.
QComboBox* Kinds(QDialog& dialog) { return dialog.findChild<QComboBox*>(QStringLiteral("c1037")); }

class UploadQrDialogTest : public DialogTest {};

TEST_F(UploadQrDialogTest, UploadDialogListsTheKindsAndGivesBackTheChosenRow) {
  // Row 1, the AVI, is left out: it is refused, and the next test covers it.
  for (int row : {0, 2, 3, 4, 5, 6}) {
    QStringList shown;
    QString title;
    // The locals are captured by reference; they are still alive because the answer runs inside
    // ChooseUploadKind.
    WhenModalOpens([&](QDialog& dialog) {
      title = dialog.windowTitle();
      QComboBox* kinds = Kinds(dialog);
      ASSERT_NE(kinds, nullptr);
      EXPECT_EQ(kinds->currentIndex(), 0);
      for (int i = 0; i < kinds->count(); ++i) shown << kinds->itemText(i);
      kinds->setCurrentIndex(row);
      if (row == 0) Screenshot(dialog, QStringLiteral("upload"));
      ClickAt(dialog, UPLOAD_OK);
    });
    EXPECT_EQ(ChooseUploadKind(nullptr), row);
    EXPECT_EQ(title, QStringLiteral("アップロード"));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Shock Wave files (swf)"), QStringLiteral("avi files (avi)"),
                                  QStringLiteral("wmv files (wmv)"), QStringLiteral("3gp files (3gp)"),
                                  QStringLiteral("3g2 files (3g2)"), QStringLiteral("mp4 files (mp4)"),
                                  QStringLiteral("webm files (webm)")}));
  }
  // None of the six accepted kinds may bring up a message.
  EXPECT_TRUE(ui_.MessageTexts().empty());
}

TEST_F(UploadQrDialogTest, UploadDialogRefusesAviAndStaysOpenUntilClosed) {
  bool stayedOpen = false;
  WhenModalOpens([&](QDialog& dialog) {
    Kinds(dialog)->setCurrentIndex(1);
    ClickAt(dialog, UPLOAD_OK);
    // Gives a wrongly accepted click time to close the dialog, so that being visible afterwards
    // means a refusal and not a delay.
    Settle(300);
    stayedOpen = dialog.isVisible();
    // Ends the modal dialog, which OK has left open; closing it this way makes ChooseUploadKind
    // give -1.
    dialog.reject();
  });
  EXPECT_EQ(ChooseUploadKind(nullptr), -1);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"このフォーマットのファイルは携帯に転送できません。"});
}

TEST_F(UploadQrDialogTest, QrDialogShowsTheAddressItsSizeAndACodeOfTheAddress) {
  const std::string address = "http://127.0.0.1:8080/files/0123456789abcdef.3gp";
  CQrDialog dialog(address, 111018);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("QR CODE"));
  EXPECT_EQ(dialog.size(), QSize(433, 234));
  auto* shownAddress = dialog.findChild<QLineEdit*>(QStringLiteral("c1040"));
  auto* shownSize = dialog.findChild<QLineEdit*>(QStringLiteral("c1041"));
  ASSERT_TRUE(shownAddress && shownSize);
  EXPECT_EQ(shownAddress->text().toStdString(), address);
  EXPECT_TRUE(shownAddress->isReadOnly());
  EXPECT_EQ(shownSize->text(), QStringLiteral("111018 byte"));
  auto* code = dialog.findChild<QWidget*>(QStringLiteral("c1039"));
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->geometry(), QRect(140, 10, 100, 100));

  // The code as a phone camera sees it on the screen.
  EXPECT_EQ(testing_support::ReadQrCode(Screenshot(dialog, QStringLiteral("qr"))), address);

  ClickAt(dialog, QR_OK);
  EXPECT_TRUE(WaitUntilClosed(dialog));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(UploadQrDialogTest, QrDialogCutsAnOverlongAddress) {
  // The address has 17 + 400 = 417 characters, of which the field shows the first 259 at most.
  CQrDialog dialog("http://127.0.0.1/" + std::string(400, 'a'), 1);
  auto* shownAddress = dialog.findChild<QLineEdit*>(QStringLiteral("c1040"));
  ASSERT_NE(shownAddress, nullptr);
  EXPECT_EQ(shownAddress->text().size(), 259);
}

}  // namespace
