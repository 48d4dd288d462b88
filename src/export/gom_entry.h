// A generic output module: a template, written by the user, that turns a structure into text.
// Its file ("*.gom") holds the title and then the template lines; docs/guide/export.md describes the language.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/text_file_reader.h"
#include "model/mol_data.h"

namespace osprey {

struct GomEntry {
  std::string title;
  std::vector<std::string> lines;
  DataKind kinds;  // those it is meant for, from the letters c, m and s of its "i(" line

  // Whether its menu entry is enabled: for a record of one of its kinds, whatever else the record is, and a record
  // with a cell counts as a crystal. A POSCAR's crystal is read as a run; a module for crystals is offered to it,
  // as WriteGomFile expands it for it.
  bool Accepts(const molData& record) const {
    DataKind kind = record.source.dataKind;
    if (record.cell) kind.Set(Kind::Crystal);
    return std::ranges::any_of(std::array{Kind::Molecule, Kind::Crystal, Kind::Dynamics},
                               [&](Kind one) { return kind.Has(one) && kinds.Has(one); });
  }
};

// Nothing for a module without template lines.
std::optional<GomEntry> ReadGomEntry(TextFileReader& lines);
// Throws when the file does not open.
std::optional<GomEntry> LoadGomFile(const Path& path);

// Throws when the module wants a cell and the record has none.
std::string WriteGomFile(const molData& record, const GomEntry& module);

}  // namespace osprey
