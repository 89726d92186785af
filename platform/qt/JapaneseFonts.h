#pragma once

namespace platform {

// Maps the Windows font names the programs ask for onto the IPA fonts that Linux has.
void InstallJapaneseFontSubstitutions();

}  // namespace platform
