// What happens between the command line and the first click.
#pragma once

#include "workspace/command_line.h"
#include "workspace/file_opener.h"

namespace osprey {

struct UserFolders {
  Path preferences;
  Path plugIns;
};

// Makes whichever of ".wxosprey", its "prefs" and its "plugin" is missing. Throws when the first cannot be made. When
// it makes ".wxosprey", the relation file of the space groups is written into "prefs".
UserFolders MakeUserFolders(const Path& home);

// True when a script given with "-s" quits or cannot be read. Such a run shows no window, waits for nobody and ends
// after start-up, with status 1 when anything failed.
bool IsBatchRun(const CommandLine& line);

// Carries out the command line's steps, loads the plug-in folder, and runs the scripts.
void RunStartup(const CommandLine& line, const Path& plugInFolder, FileOpener& opener);

}  // namespace osprey
