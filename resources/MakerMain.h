#pragma once
// The frame of every program that makes data files at build time: "NAME FOLDER", messages
// to the terminal, the folder made when missing and handed over as a program path.

#include <functional>
#include <string>

// The exit code: 0 when make succeeded, 1 otherwise (after saying why when it is the
// command line or the folder).
int RunMaker(int argc, char** argv, const char* name, const std::function<bool(const std::string& folder)>& make);
