#pragma once
// Where the font files that stand in for the Windows fonts lie.

#include <string>

namespace platform {

// The proportional IPA Gothic (IPAPGothic), which stands in for "ＭＳ Ｐゴシック"; empty when
// it is not installed.
std::string ProportionalGothicFontPath();

}  // namespace platform
