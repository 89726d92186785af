#pragma once
// Code page 932 texts at the edge of Qt widgets.

#include <QString>

#include <optional>
#include <string>

namespace platform {

// A damaged text shows its bytes as \xNN rather than being dropped.
QString ToQString(const std::string& cp932);
// Nothing when the text holds a character code page 932 does not have.
std::optional<std::string> FromQString(const QString& text);

}  // namespace platform
