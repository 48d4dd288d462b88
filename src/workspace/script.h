// The script language: one command a line, its words separated by single blanks. docs/guide/scripts.md lists them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/gom_entry.h"
#include "workspace/workspace.h"
#include "workspace/workspace_host.h"

namespace osprey {

struct ScriptEntry {
  Path fileName;
  std::vector<std::string> lines;

  // True when a line's first word is "quit". Such a script on the command line makes a batch run.
  bool Quits() const;
};

ScriptEntry ReadScript(TextFileReader& lines);
// Throws when the file does not open.
ScriptEntry LoadScriptFile(const Path& path);

// Takes a line apart. Two blanks in a row enclose an empty word.
struct ScriptWords {
  std::string_view rest;

  std::string_view Next();
  std::string NextLowerCase();
  // Throw, with `what` and the word, when the next word is not a whole number as people type them.
  double NextNumber(std::string_view what);
  int NextInteger(std::string_view what);
};

// Runs the lines on the current structure, and nothing while there is none. A line that means nothing is passed
// over; a failure throws, which ends the run.
void RunScript(const ScriptEntry& script, Workspace& workspace, std::span<const GomEntry> modules, WorkspaceHost& host);
// As above; `linesDone` counts the lines that have run, so that after a failure it is the index of the line that failed.
void RunScript(const ScriptEntry& script, Workspace& workspace, std::span<const GomEntry> modules, WorkspaceHost& host,
               std::size_t& linesDone);

}  // namespace osprey
