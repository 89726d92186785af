#pragma once
// Code page 932 texts at the edge of Qt widgets.

#include <QString>

class QWidget;

#include <optional>
#include <string>

namespace platform {

// A damaged text shows its bytes as \xNN rather than being dropped.
QString ToQString(const std::string& cp932);
// Nothing when the text holds a character code page 932 does not have.
std::optional<std::string> FromQString(const QString& text);
// A path the user chose or dropped, as code page 932; a message over the owner and nothing
// when it cannot be held.
std::optional<std::string> ProgramPathOf(QWidget* owner, const QString& path);

}  // namespace platform
