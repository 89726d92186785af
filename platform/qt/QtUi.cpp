#include "platform/qt/QtUi.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QThread>

#include <algorithm>

#include "platform/qt/QtText.h"
#include "platform/ui/FileFilter.h"

namespace platform {
namespace {

// Runs the call on the GUI thread, waiting for it when called from another thread.
template <typename F>
auto OnGuiThread(F&& call) -> decltype(call()) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() == app->thread()) return call();
  if constexpr (std::is_void_v<decltype(call())>) {
    QMetaObject::invokeMethod(app, std::forward<F>(call), Qt::BlockingQueuedConnection);
  } else {
    decltype(call()) result{};
    QMetaObject::invokeMethod(app, [&] { result = call(); }, Qt::BlockingQueuedConnection);
    return result;
  }
}

// The rows become the Qt filters "label (*.a *.b)", "label (*.c)".
QStringList QtFilters(const std::vector<FileFilterRow>& rows) {
  QStringList filters;
  for (const FileFilterRow& row : rows) {
    QStringList patterns;
    for (const std::string& extension : row.extensions) patterns << QStringLiteral("*.") + ToQString(extension);
    filters << QStringLiteral("%1 (%2)").arg(ToQString(row.label), patterns.join(u' '));
  }
  return filters;
}

// Room a window manager's title bar takes beside the caption: the icon and the buttons.
constexpr int TITLE_BAR_ROOM = 160;

// A message box is sized by its text: a short one would leave the title bar too narrow to
// show the program's name.
// A text wider than that keeps the box's own sizing: a minimum would stop its lines wrapping.
void FitCaption(QMessageBox& box) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (label == nullptr) return;
  int wanted = box.fontMetrics().horizontalAdvance(box.windowTitle()) + TITLE_BAR_ROOM;
  int widestLine = 0;
  for (const QString& line : box.text().split(u'\n')) {
    widestLine = std::max(widestLine, label->fontMetrics().horizontalAdvance(line));
  }
  if (widestLine < wanted) label->setMinimumWidth(wanted);
}

QString FirstExtension(const std::vector<FileFilterRow>& rows, qsizetype row) {
  if (row < 0 || row >= static_cast<qsizetype>(rows.size())) return {};
  const auto& extensions = rows[static_cast<size_t>(row)].extensions;
  return extensions.empty() ? QString() : ToQString(extensions.front());
}

}  // namespace

void QtUi::ShowMessage(const std::string& text, MessageStyle style) {
  OnGuiThread([&] {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), ToQString(text),
                    QMessageBox::Ok, owner_);
    FitCaption(box);
    if (style == MessageStyle::SystemModal) {
      box.setWindowModality(Qt::ApplicationModal);
      box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    box.exec();
  });
}

bool QtUi::Question(const std::string& text) {
  return OnGuiThread([&] {
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), ToQString(text),
                    QMessageBox::Ok | QMessageBox::Cancel, owner_);
    FitCaption(box);
    return box.exec() == QMessageBox::Ok;
  });
}

Answer QtUi::AskYesNoCancel(const std::string& text) {
  return OnGuiThread([&] {
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), ToQString(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner_);
    box.setEscapeButton(QMessageBox::Cancel);
    FitCaption(box);
    switch (box.exec()) {
      case QMessageBox::Yes: return Answer::Yes;
      case QMessageBox::No: return Answer::No;
      default: return Answer::Cancel;
    }
  });
}

std::optional<FileDialogResult> QtUi::RunFileDialog(const FileDialogRequest& request, bool save) {
  return OnGuiThread([&]() -> std::optional<FileDialogResult> {
    QFileDialog dialog(owner_);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    std::vector<FileFilterRow> rows = ParseFileFilter(request.filter);
    QStringList filters = QtFilters(rows);
    dialog.setNameFilters(filters);
    // A name typed without an extension gets the one of the row shown, so the overwrite
    // question and the file agree; a typed extension of another row is kept as it is.
    auto suffixOfShownRow = [&] {
      QString suffix = FirstExtension(rows, filters.indexOf(dialog.selectedNameFilter()));
      if (suffix.isEmpty()) suffix = ToQString(request.defaultExtension).remove(u'*').remove(u'.');
      dialog.setDefaultSuffix(suffix);
    };
    suffixOfShownRow();
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, suffixOfShownRow);
    if (!request.initialName.empty()) dialog.selectFile(ToQString(request.initialName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    auto path = ProgramPathOf(owner_, dialog.selectedFiles().front());
    if (!path) return std::nullopt;
    int shown = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    // The kind is that of the name the user typed; the row shown only serves a name of no kind.
    int row = FilterRowOfPath(rows, *path, shown);
    if (row == 0) row = shown > 0 ? shown : 1;
    return FileDialogResult{*path, row};
  });
}

std::optional<FileDialogResult> QtUi::OpenFileDialog(const FileDialogRequest& request) {
  return RunFileDialog(request, false);
}

std::optional<FileDialogResult> QtUi::SaveFileDialog(const FileDialogRequest& request) {
  return RunFileDialog(request, true);
}

std::optional<std::string> QtUi::BrowseFolder(const std::string& initialFolder,
                                              const std::string& title) {
  return OnGuiThread([&]() -> std::optional<std::string> {
    QString folder =
        QFileDialog::getExistingDirectory(owner_, ToQString(title), ToQString(initialFolder));
    if (folder.isEmpty()) return std::nullopt;
    return ProgramPathOf(owner_, folder);
  });
}

std::optional<uint32_t> QtUi::ChooseColour(uint32_t initial) {
  return OnGuiThread([&]() -> std::optional<uint32_t> {
    QColor start(static_cast<int>(initial & 0xFF), static_cast<int>((initial >> 8) & 0xFF),
                 static_cast<int>((initial >> 16) & 0xFF));
    QColor chosen = QColorDialog::getColor(start, owner_);
    if (!chosen.isValid()) return std::nullopt;
    return static_cast<uint32_t>(chosen.red()) | (static_cast<uint32_t>(chosen.green()) << 8) |
           (static_cast<uint32_t>(chosen.blue()) << 16);
  });
}

void QtUi::Beep(int, int) {
  OnGuiThread([] { QApplication::beep(); });
}

void QtUi::SetTitle(const std::string& title) {
  OnGuiThread([&] {
    if (owner_) owner_->setWindowTitle(ToQString(title));
  });
}

}  // namespace platform
