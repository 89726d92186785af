// The Qt message box, shown off screen and answered by the test as a user would.

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <thread>

#include "platform/qt/JapaneseFonts.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtUi.h"

class QtUiTest : public QObject {
  Q_OBJECT

 private:
  // Clicks the given button of the next message box that opens and records its text.
  void AnswerNextBox(QMessageBox::StandardButton button) {
    QTimer::singleShot(0, this, [this, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) {
        AnswerNextBox(button);  // not shown yet; look again
        return;
      }
      seenText_ = box->text();
      box->button(button)->click();
    });
  }

  QString seenText_;

 private slots:
  void initTestCase() { platform::InstallJapaneseFontSubstitutions(); }

  void messageBoxShowsJapaneseTextAndReturnsWhenAnswered() {
    platform::QtUi ui;
    AnswerNextBox(QMessageBox::Ok);
    ui.ShowMessage("シーンが選択されていません。", platform::MessageStyle::Ok);
    QCOMPARE(seenText_, QStringLiteral("シーンが選択されていません。"));
  }

  void questionReportsWhichButtonWasPressed() {
    platform::QtUi ui;
    AnswerNextBox(QMessageBox::Cancel);
    QVERIFY(!ui.Question("上書きしますか？"));
    AnswerNextBox(QMessageBox::Ok);
    QVERIFY(ui.Question("上書きしますか？"));
  }

  void workerThreadMessageIsShownOnTheGuiThread() {
    platform::QtUi ui;
    AnswerNextBox(QMessageBox::Ok);
    bool returned = false;
    std::thread worker([&] {
      ui.ShowMessage("変換中です。", platform::MessageStyle::SystemModal);
      returned = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(returned, 10000);
    worker.join();
    QCOMPARE(seenText_, QStringLiteral("変換中です。"));
  }

  void windowsFontNameResolvesToTheIpaGothic() {
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("IPAPGothic"));
  }
};

QTEST_MAIN(QtUiTest)
#include "QtUiTest.moc"
