// The relation file "cryst_rel_pref": for each space group its maximal subgroups and minimal supergroups. The program
// writes its default content once, at the first start; a user may edit it afterwards.
#pragma once

#include <string_view>

#include "base/files.h"

namespace osprey {

inline constexpr const char* kGroupRelationsName = "cryst_rel_pref";

// 38 legend lines, then the blocks of groups 230 down to 1; every line ends with LF.
std::string_view DefaultGroupRelations();

// Replaces the file in the preference folder. A file that cannot be written is left as it is, without a message:
// nothing but the transition dialog needs it, and that one says when it is missing.
void WriteDefaultGroupRelations(const Path& preferenceFolder);

}  // namespace osprey
