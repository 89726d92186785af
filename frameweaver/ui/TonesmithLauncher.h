#pragma once
// Starting Tonesmith from Frameweaver: a running copy of the user's is asked to quit first,
// then a new one starts from the program folder without being waited for.

#include <string>

// False when the program could not be started (the reason is shown).
bool StartTonesmith(const std::string& programFolder);
