#include "platform/qt/QtUi.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QThread>

#include "platform/qt/QtText.h"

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

// "label|*.a;*.b|label|*.c|" becomes the Qt filters "label (*.a *.b)", "label (*.c)".
QStringList QtFilters(const std::string& filter) {
  QStringList parts = ToQString(filter).split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) continue;
    QString patterns = parts[i + 1];
    patterns.replace(u';', u' ');
    filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
  }
  return filters;
}

}  // namespace

void QtUi::ShowMessage(const std::string& text, MessageStyle style) {
  OnGuiThread([&] {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), ToQString(text),
                    QMessageBox::Ok, owner_);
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
    return box.exec() == QMessageBox::Ok;
  });
}

std::optional<FileDialogResult> QtUi::RunFileDialog(const FileDialogRequest& request, bool save) {
  return OnGuiThread([&]() -> std::optional<FileDialogResult> {
    QFileDialog dialog(owner_);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters = QtFilters(request.filter);
    dialog.setNameFilters(filters);
    QString suffix = ToQString(request.defaultExtension);
    suffix.remove(u'*').remove(u'.');
    dialog.setDefaultSuffix(suffix);
    if (!request.initialName.empty()) dialog.selectFile(ToQString(request.initialName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    auto path = ProgramPathOf(owner_, dialog.selectedFiles().front());
    if (!path) return std::nullopt;
    int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return FileDialogResult{*path, index > 0 ? index : 1};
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
