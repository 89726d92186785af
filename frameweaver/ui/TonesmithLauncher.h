#pragma once
// Starting Tonesmith from Frameweaver: a running copy of the user's is asked to quit first,
// then a new one starts from the programs folder without being waited for, in Frameweaver's
// writable folder (where Tonesmith decides its own folders as it does when started anywhere).

#include <string>

// False when the program could not be started (the reason is shown).
bool StartTonesmith(const std::string& programsFolder, const std::string& startFolder);
