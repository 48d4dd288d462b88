// What a batch run makes of a file that is taken to be sound: the outcome that damage_check starts from, and that
// real_files_check holds against a list of real files.
#pragma once

#include <string>
#include <vector>

#include "base/files.h"
#include "document/osprey_molecule.h"
#include "preferences/preference_set.h"

namespace osprey {

struct CleanOpen {
  enum Kind { Clean, Said, Refused, NoReader, Failed } kind = Clean;
  std::string format;                 // the loader's name of the format it was read as, as "Gaussian 16"
  std::string detail;                 // the first message, the refusal or the fault
  std::vector<std::string> messages;  // every message shown while it was read
  Documents documents;
};

// Opens the file as OpenAsBatch does. NoReader: no format of the loader's table that has a reader fits the file's name
// or lines, so that it is refused without any reader having tried it (a JSON or a picture, say).
CleanOpen OpenClean(const Path& path, const PreferenceSet& preferences);

// The name of the format that the loader chose for these documents of `path`, "" when they hold no record.
std::string FormatReadAs(const Path& path, const Documents& documents);

// "clean", "said", "refused", "no reader" or "fault", the words of the list of real files.
const char* KindName(CleanOpen::Kind kind);

}  // namespace osprey
