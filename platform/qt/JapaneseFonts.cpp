#include "platform/qt/JapaneseFonts.h"

#include <QFont>

namespace platform {

void InstallJapaneseFontSubstitutions() {
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
  // No Mincho face is installed; the Gothic one keeps the dialogs readable.
  QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAPGothic"));
}

}  // namespace platform
