#pragma once
// One of our programs as a user runs it under an X server with a window manager: started in a
// folder of the test's, its windows found by their titles, and driven with the real pointer
// and keyboard (xdotool). Every window the test looks at can be kept as a screenshot as X
// shows it.

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

struct XWindow {
  QString id;
  QString name;
};

// Qt's open and save dialogs.
bool IsFileDialog(const XWindow& window);

class XProgram {
 public:
  // Screenshots are saved as screenshotFolder/<name>.png.
  explicit XProgram(QString screenshotFolder);
  ~XProgram();  // kills the program when it still runs
  XProgram(const XProgram&) = delete;
  XProgram& operator=(const XProgram&) = delete;

  void Start(const std::string& program, const QStringList& arguments, const std::string& folder,
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
  QProcess& Process() { return process_; }
  // Waits for the program to end by itself; false when it still runs.
  bool WaitForExit(int milliseconds = 30000);

  // The program's windows that X shows now.
  std::vector<XWindow> Windows();
  // Waits for a shown window that the test has not met before and that it wants.
  XWindow WaitForWindow(const std::function<bool(const XWindow&)>& wanted, const char* what);
  XWindow WaitForWindow(const QString& name);
  bool WaitUntilGone(const XWindow& window);
  // Whether a window of that name is shown now, met before or not.
  bool Shows(const QString& name);

  // The pointer clicks at a point of the window (the window manager gives it the focus).
  static void Click(const XWindow& window, QPoint at);
  // Brings the window to the front and gives it the focus, as a click on its frame does.
  static void Activate(const XWindow& window);
  // Presses the pointer at a point of one window, moves it in steps to a point of another and
  // releases it there: a drag and drop as the hand does it.
  static void Drag(const XWindow& from, QPoint start, const XWindow& to, QPoint end);
  // Keys and text go to the focused window; the window is activated first.
  static void Keys(const XWindow& window, const QStringList& keys);
  static void Type(const XWindow& window, const std::string& text);
  // Keys and text to whatever has the focus now, right after the previous action.
  static void KeysNow(const QStringList& keys);
  static void TypeNow(const std::string& text);

  // The window as X shows it, kept as an artefact.
  QImage Screenshot(const XWindow& window, const char* name);

  // A file dialog (IsFileDialog): optionally a later row of its type list, then the
  // path typed into its name field and Enter.
  void AnswerFileDialog(const char* screenshot, const std::string& path, int typeRow = 0);
  // A message box of the given caption: kept, then answered with the key (Return is its
  // default button).
  void AnswerMessage(const QString& caption, const char* screenshot, const QString& key = QStringLiteral("Return"));

 private:
  QString screenshotFolder_;
  QProcess process_;
  std::set<QString> met_;
};

}  // namespace testing_support
