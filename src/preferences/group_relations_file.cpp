#include "preferences/group_relations_file.h"

#include "base/error.h"

namespace osprey {

std::string_view DefaultGroupRelations() {
  static constexpr std::string_view kText =
#include "space_group_relations.inc"
      ;
  return kText;
}

void WriteDefaultGroupRelations(const Path& preferenceFolder) {
  try {
    WriteFileSafely(preferenceFolder / kGroupRelationsName, DefaultGroupRelations());
  } catch (const Error&) {
  }
}

}  // namespace osprey
