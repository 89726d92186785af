/*
 * Converts between code page 932 strings and Qt's UTF-16, and reports failure to the caller or the
 * user.
 */
#include "platform/qt/QtText.h"

#include <QMessageBox>

#include "platform/text/Cp932.h"

namespace platform {

QString ToQString(const std::string& cp932) {
  if (auto utf16 = Cp932ToUtf16(cp932)) {
    return QString::fromUtf16(utf16->data(), static_cast<qsizetype>(utf16->size()));
  }
  // This form is for showing only: FromQString would not turn it back into the damaged bytes.
  return QString::fromStdString(Cp932ForDisplay(cp932));
}

std::optional<std::string> FromQString(const QString& text) {
  // The view borrows text's buffer for this call; the explicit size keeps a null character inside
  // from ending it early.
  return Utf16ToCp932(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                          static_cast<size_t>(text.size())));
}

std::optional<std::string> ProgramPathOf(QWidget* owner, const QString& path) {
  if (auto cp932 = FromQString(path)) return cp932;
  QMessageBox::warning(owner, QStringLiteral("Frameweaver"),
                       path + QStringLiteral("\nこのパスには使えない文字が含まれています。"));
  return std::nullopt;
}

}  // namespace platform
