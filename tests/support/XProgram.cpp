/*
 * Runs a program as a child process and drives its windows through xdotool. Windows() asks X for
 * the visible titled windows of the process, and the waiting methods poll it until a window
 * appears or goes away. WaitForWindow remembers the ids it has returned, so each call yields a
 * window not yet met. The dialog helpers chain these steps: wait for the window, send the keys,
 * keep a screenshot, wait until it is gone. Start must come first, since without a running process
 * no window is found.
 */
#include "tests/support/XProgram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "tests/support/TempFolder.h"
#include "tests/support/Xdotool.h"

namespace testing_support {
namespace {

// Upper limit for a window to appear or to go away, in milliseconds.
constexpr int WAIT_MS = 60000;

}  // namespace

XProgram::XProgram(QString screenshotFolder) : screenshotFolder_(std::move(screenshotFolder)) {
  QDir().mkpath(screenshotFolder_);
}

XProgram::~XProgram() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();
  // kill() does not wait for the end, so give the process time to finish before process_ is
  // destroyed.
  process_.waitForFinished(10000);
}

void XProgram::Start(const std::string& program, const QStringList& arguments, const std::string& folder,
                     const QProcessEnvironment& environment) {
  // Folder, environment and channel mode take effect at start, so they are set before it.
  process_.setWorkingDirectory(QString::fromStdString(NativeOf(folder)));
  process_.setProcessEnvironment(environment);
  process_.setProcessChannelMode(QProcess::ForwardedChannels);
  process_.start(QString::fromStdString(NativeOf(program)), arguments);
  ASSERT_TRUE(process_.waitForStarted(10000)) << program;
}

bool XProgram::WaitForExit(int milliseconds) {
  // qWaitFor keeps handling events while it waits and returns as soon as the process has ended.
  return QTest::qWaitFor([this] { return process_.state() == QProcess::NotRunning; }, milliseconds);
}

std::vector<XWindow> XProgram::Windows() {
  std::vector<XWindow> windows;
  // An ended program has no windows, which also lets WaitUntilGone succeed when closing a window
  // ends the program.
  if (process_.state() != QProcess::Running) return windows;
  // The pattern .+ needs at least one character, so windows without a title are left out.
  QString ids = XdotoolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                               QString::number(process_.processId()), QStringLiteral("--name"), QStringLiteral(".+")});
  for (const QString& id : ids.split(u'\n', Qt::SkipEmptyParts)) {
    windows.push_back({id, XdotoolOutput({QStringLiteral("getwindowname"), id}).trimmed()});
  }
  return windows;
}

XWindow XProgram::WaitForWindow(const std::function<bool(const XWindow&)>& wanted, const char* what) {
  QElapsedTimer waited;
  waited.start();
  // Gives up early when the program ends, rather than waiting out the full time.
  while (waited.elapsed() < WAIT_MS && process_.state() == QProcess::Running) {
    for (const XWindow& window : Windows()) {
      // Ids are compared, not titles, so a second dialog with the same caption is not confused
      // with one already handled.
      if (!met_.contains(window.id) && wanted(window)) {
        met_.insert(window.id);
        QTest::qWait(700);  // mapped is not yet painted
        return window;
      }
    }
    QTest::qWait(200);
  }
  ADD_FAILURE() << "no window: " << what;
  // After the recorded failure the caller gets a window with an empty id and name.
  return {};
}

XWindow XProgram::WaitForWindow(const QString& name) {
  // The temporary std::string lives until the full call returns, so the pointer stays valid during
  // the wait.
  return WaitForWindow([&](const XWindow& window) { return window.name == name; }, name.toStdString().c_str());
}

bool XProgram::WaitUntilGone(const XWindow& window) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < WAIT_MS) {
    bool shown = false;
    // Matched by id among the visible windows, so a hidden window counts as gone even if it still
    // exists.
    for (const XWindow& now : Windows()) shown = shown || now.id == window.id;
    if (!shown) return true;
    QTest::qWait(200);
  }
  return false;
}

bool XProgram::Shows(const QString& name) {
  for (const XWindow& window : Windows()) {
    if (window.name == name) return true;
  }
  return false;
}

void XProgram::Click(const XWindow& window, QPoint at) {
  RunXdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QString::number(at.x()),
              QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

void XProgram::Drag(const XWindow& from, QPoint start, const XWindow& to, QPoint end) {
  auto moveTo = [](const XWindow& window, QPoint at) {
    RunXdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QString::number(at.x()),
                QString::number(at.y())});
  };
  moveTo(from, start);
  RunXdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
  // Past the distance at which a press becomes a drag, then over the target in a few steps:
  // the target learns of the drag from the motion.
  moveTo(from, start + QPoint(12, 12));
  moveTo(from, start + QPoint(24, 24));
  // With end at (50, 50) the pointer passes (44, 44) and (47, 47) before it stops at (50, 50).
  for (QPoint step : {QPoint(-6, -6), QPoint(-3, -3), QPoint(0, 0)}) moveTo(to, end + step);
  // Lets the target handle the motion before the button is released over it.
  QTest::qWait(300);
  RunXdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
  QTest::qWait(300);
}

void XProgram::Activate(const XWindow& window) {
  RunXdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window.id});
}

void XProgram::Keys(const XWindow& window, const QStringList& keys) {
  Activate(window);
  KeysNow(keys);
}

void XProgram::Type(const XWindow& window, const std::string& text) {
  Activate(window);
  TypeNow(text);
}

void XProgram::KeysNow(const QStringList& keys) {
  RunXdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")} + keys);
}

void XProgram::TypeNow(const std::string& text) {
  // The "--" ends the options, so text that starts with a dash is typed and not parsed.
  RunXdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("--"),
              QString::fromStdString(text)});
}

QImage XProgram::Screenshot(const XWindow& window, const char* name) {
  QImage shot = QGuiApplication::primaryScreen()->grabWindow(window.id.toULongLong()).toImage();
  EXPECT_FALSE(shot.isNull()) << name;
  EXPECT_TRUE(shot.save(screenshotFolder_ + QStringLiteral("/%1.png").arg(QString::fromUtf8(name)))) << name;
  return shot;
}

bool IsFileDialog(const XWindow& window) {
  // The programs show Qt's dialogs in Japanese; a Qt without the translations, in English.
  static const QStringList TITLES{QStringLiteral("開く"), QStringLiteral("名前を付けて保存"), QStringLiteral("Open"),
                                  QStringLiteral("Save As")};
  return TITLES.contains(window.name);
}

void XProgram::AnswerFileDialog(const char* screenshot, const std::string& path, int typeRow) {
  XWindow dialog = WaitForWindow(IsFileDialog, "file dialog");
  Activate(dialog);
  if (typeRow > 0) {
    // From the name field the type list is the next stop of Tab.
    QStringList keys{QStringLiteral("Tab")};
    // typeRow counts rows below the current one: 2 sends Tab, Down, Down, shift+Tab, and 0 skips
    // the list altogether.
    for (int i = 0; i < typeRow; ++i) keys << QStringLiteral("Down");
    keys << QStringLiteral("shift+Tab");
    KeysNow(keys);
  }
  TypeNow(NativeOf(path));
  // Taken before Return, while the dialog still shows the typed path.
  Screenshot(dialog, screenshot);
  KeysNow({QStringLiteral("Return")});
  // Waiting here keeps the next action from reaching a dialog that is still closing.
  EXPECT_TRUE(WaitUntilGone(dialog)) << screenshot;
}

void XProgram::AnswerMessage(const QString& caption, const char* screenshot, const QString& key) {
  XWindow box = WaitForWindow(caption);
  Screenshot(box, screenshot);
  Keys(box, {key});
  EXPECT_TRUE(WaitUntilGone(box)) << screenshot;
}

}  // namespace testing_support
