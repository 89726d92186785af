#pragma once
// Where a window program finds its files. Its read-only data (skin/, Image/, Library/, help/,
// the damy files, Demo/) lies beside the executable in a ready program folder such as dist/,
// or in ../share/frameweaver from it when installed. The other programs it starts (the other
// window program, reelpress) lie beside it. It writes (setup.ini, work.fwb, tmp.swf, temp/)
// in its ready program folder when it is started there, as in dist/, and otherwise in a
// folder of the user's own, made on first start. In dist/ all three are that one folder.

#include <optional>
#include <string>
#include <string_view>

struct ProgramFolders {
  std::string data;      // program paths (code page 932)
  std::string programs;
  std::string writable;
};

// What the folders are decided from: native paths (UTF-8) and the environment's values,
// each empty when unknown or unset.
struct ProgramSurroundings {
  std::string executable;  // the running program, links resolved
  std::string currentFolder;
  std::string xdgDataHome;
  std::string home;
};

// The folders, or the message (code page 932) that says why there are none.
struct FoundFolders {
  std::optional<ProgramFolders> folders;
  std::string problem;
};

// The per-user folders below $XDG_DATA_HOME (default ~/.local/share). The two programs keep
// apart: each keeps its own fixed-size "setup.ini", which the other could not read.
constexpr std::string_view FRAMEWEAVER_USER_FOLDER = "frameweaver";
constexpr std::string_view TONESMITH_USER_FOLDER = "frameweaver/tonesmith";

// The decision alone: looks at the file system but makes nothing. The data is the first of
// the executable's folder and ../share/frameweaver that has a skin/ folder. The writable
// folder is the current folder when it is the executable's folder and the data lies there
// too (a ready program folder); otherwise $XDG_DATA_HOME/userFolder, where an unset or
// relative XDG_DATA_HOME stands for $HOME/.local/share.
FoundFolders DecideProgramFolders(const ProgramSurroundings& where, std::string_view userFolder);

// The running program's surroundings: /proc/self/exe, the current folder, the environment.
ProgramSurroundings RunningProgramSurroundings();

// The decision for the running program, with the writable folder made when it is missing;
// nothing, after the problem is shown through the Ui, when there are no folders.
std::optional<ProgramFolders> FindProgramFolders(std::string_view userFolder);

// The folder of the running program (a program path): the command-line programs find
// reelpress there as the windows do.
std::optional<std::string> RunningProgramFolder();
