// The Qt message box and file dialog, shown off screen and answered by the test as a user
// would.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileDialog>
#include <QLineEdit>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <QTemporaryDir>
#include <thread>
#include <utility>
#include <vector>

#include "platform/qt/JapaneseFonts.h"
#include "platform/qt/LauncherProgress.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtUi.h"

// What a dock hears on the session bus.
class LauncherListener : public QObject {
  Q_OBJECT

 public:
  QList<std::pair<QString, QVariantMap>> heard;

 public slots:
  void Update(const QString& application, const QVariantMap& properties) { heard.append({application, properties}); }
};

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

  // In the next file dialog: picks the given row of its file types as a user does (the Down
  // key on the type list), types the name and presses Return.
  void AnswerNextFileDialog(int row, const QString& name) {
    QTimer::singleShot(0, this, [this, row, name] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) {
        AnswerNextFileDialog(row, name);
        return;
      }
      auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (types == nullptr || edit == nullptr) {
        dialog->reject();
        return;
      }
      for (int i = 1; i < row; ++i) QTest::keyClick(types, Qt::Key_Down);
      edit->setText(name);
      QTest::keyClick(edit, Qt::Key_Return);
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

  void yesNoCancelQuestionReportsEachButton() {
    platform::QtUi ui;
    const std::pair<QMessageBox::StandardButton, platform::Answer> cases[] = {
        {QMessageBox::Yes, platform::Answer::Yes},
        {QMessageBox::No, platform::Answer::No},
        {QMessageBox::Cancel, platform::Answer::Cancel},
    };
    for (auto [button, answer] : cases) {
      AnswerNextBox(button);
      QVERIFY(ui.AskYesNoCancel("保存しますか？") == answer);
    }
  }

  // The kind of a saved file is that of the name typed: a typed extension of another row wins
  // over the row shown, and only a name without an extension gets the shown row's.
  void savedKindFollowsTheTypedExtension() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    struct Case {
      int shownRow;
      const char* typed;
      const char* savedName;
      int kind;
    };
    const Case cases[] = {
        {1, "show2.avi", "show2.avi", 2}, {2, "show", "show.avi", 2},       {1, "show", "show.swf", 1},
        {3, "Loud.WMV", "Loud.WMV", 3},   {2, "trip.2024", "trip.2024", 2}, {3, "clip.swf", "clip.swf", 1},
    };
    platform::QtUi ui;
    for (const Case& c : cases) {
      AnswerNextFileDialog(c.shownRow, folder.filePath(QString::fromLatin1(c.typed)));
      auto chosen = ui.SaveFileDialog({"swf", "Shock Wave files|*.swf|avi files|*.avi|wmv files|*.wmv|", ""});
      QVERIFY2(chosen.has_value(), c.typed);
      QCOMPARE(QString::fromStdString(chosen->path), folder.filePath(QString::fromLatin1(c.savedName)));
      QCOMPARE(chosen->filterIndex, c.kind);
    }
  }

  // A job reports its progress, then its end, while the window may be waiting for it to end:
  // the progress reaches the window later, the job never waits.
  void workerProgressReachesTheOwnerWithoutWaitingForIt() {
    struct Window final : QWidget, platform::ProgressView {
      void ShowProgress(int done, int total) override { shown.emplace_back(done, total); }
      std::vector<std::pair<int, int>> shown;
    } window;
    platform::QtUi ui(&window);
    std::thread job([&] {
      ui.SetProgress(1, 2);
      ui.SetProgress(0, -1);
    });
    job.join();  // the window's thread takes no events meanwhile
    QTRY_COMPARE_WITH_TIMEOUT(window.shown.size(), size_t{2}, 10000);
    QVERIFY((window.shown == std::vector<std::pair<int, int>>{{1, 2}, {0, -1}}));
  }

  // The program's entry in the dock shows the progress: a session bus of the test's own
  // carries the launcher-entry signal to a listener as it would to a dock.
  void progressReachesTheDockOverTheSessionBus() {
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                             QStringLiteral("--print-address=1")});
    QVERIFY(bus.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(bus.canReadLine(), 10000);
    QString address = QString::fromUtf8(bus.readLine()).trimmed();
    {
      QDBusConnection listening = QDBusConnection::connectToBus(address, QStringLiteral("listening"));
      QDBusConnection sending = QDBusConnection::connectToBus(address, QStringLiteral("sending"));
      QVERIFY(listening.isConnected() && sending.isConnected());
      LauncherListener dock;
      QVERIFY(listening.connect(QString(), QStringLiteral("/"), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                QStringLiteral("Update"), &dock, SLOT(Update(QString, QVariantMap))));
      // The match rule goes to the bus without waiting for its answer; a call the bus answers
      // on the same connection comes after it, so the signals below are not sent too early.
      QVERIFY(listening.interface()->registeredServiceNames().isValid());
      platform::LauncherProgress progress(QStringLiteral("frameweaver.desktop"), sending);
      progress.Show(1, 4);
      progress.Show(0, 0);
      progress.Show(0, -1);
      QTRY_COMPARE_WITH_TIMEOUT(dock.heard.size(), 3, 10000);
      for (const auto& [application, properties] : dock.heard) {
        QCOMPARE(application, QStringLiteral("application://frameweaver.desktop"));
      }
      QCOMPARE(dock.heard[0].second.value(QStringLiteral("progress")).toDouble(), 0.25);
      QCOMPARE(dock.heard[0].second.value(QStringLiteral("progress-visible")).toBool(), true);
      QCOMPARE(dock.heard[1].second.value(QStringLiteral("progress")).toDouble(), 0.25);  // no end known: it stands
      QCOMPARE(dock.heard[2].second.value(QStringLiteral("progress-visible")).toBool(), false);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("listening"));
    QDBusConnection::disconnectFromBus(QStringLiteral("sending"));
    bus.terminate();
    bus.waitForFinished(5000);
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
