// Opens a fixture the way a user opens a file.
#pragma once

#include "loader/load_file.h"
#include "support/test_support.h"

namespace osprey {

inline Documents OpenAll(const Path& name, std::string_view contents, const PreferenceSet& preferences = {}) {
  const TemporaryFolder folder;
  return LoadFile(folder.Write(name, contents), preferences);
}

inline molData OpenText(const Path& name, std::string_view contents) {
  return OpenAll(name, contents).at(0)->Current();
}

// Of the atoms that the step shown has, lattice images aside: "O H H".
inline std::string Symbols(const molData& record) {
  std::string symbols;
  for (const AtomRecord& atom : record.atoms) {
    if (atom.isLatticeImage || !atom.HasPosition(record.Frame())) continue;
    symbols.append(symbols.empty() ? "" : " ").append(ElementSymbol(atom.element));
  }
  return symbols;
}

}  // namespace osprey
