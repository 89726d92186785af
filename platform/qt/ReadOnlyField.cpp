#include "platform/qt/ReadOnlyField.h"

#include <QLineEdit>
#include <QPalette>

namespace platform {

void ShowAsReadOnly(QLineEdit& field) {
  field.setReadOnly(true);
  field.setFocusPolicy(Qt::NoFocus);
  QPalette colours = field.palette();
  colours.setColor(QPalette::Base, colours.color(QPalette::Window));
  field.setPalette(colours);
  // Long paths are cut at the field's edge; the whole path is kept at hand.
  QObject::connect(&field, &QLineEdit::textChanged, &field, [&field](const QString& text) { field.setToolTip(text); });
  field.setToolTip(field.text());
}

}  // namespace platform
