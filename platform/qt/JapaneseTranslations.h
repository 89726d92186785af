#pragma once
// Qt's own texts (the buttons and labels of the file, colour and message dialogs) in
// Japanese, whatever the user's language setting: every text of the programs is Japanese.

namespace platform {

// Loads Qt's Japanese translations into the application; false when they are not installed,
// and the standard dialogs then stay in English.
bool InstallJapaneseQtTranslations();

}  // namespace platform
