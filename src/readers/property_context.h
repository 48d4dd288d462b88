// What a reader of a property file (a density of states, bands, COHP curves) is given. Such a reader is one function
// and one row of loader/property_table.cpp. It throws Error when the file is not what it reads.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/text_file_reader.h"
#include "model/mol_data.h"

namespace osprey {

// Thrown by a reader that finds none of its kind's headings, in a file that only its name made of that kind (a POSCAR
// kept as "POSCAR.lobster.spin_DOS"): no damaged file of this kind, so its content is to decide what it is.
class OfAnotherKind : public Error {
 public:
  using Error::Error;
};

struct PropertyContext {
  TextFileReader& lines;  // at the first line; GetFileName() is empty for text in memory
  PropertyType type = PropertyType::Unknown;
  int variant = 0;           // 1: an LMTO file with 8-byte record markers
  const molData& structure;  // that the curves belong to; it may have no atoms
  Progress progress;

  // Says what was left out or taken in place of what the file lost, as a warning with the file's name in front
  // ("NAME: note"); with a line, "NAME, line 12: note".
  void Note(std::string_view note) const;
  void Note(std::string_view note, std::int64_t line) const;
  // For what a refusal left out: "NAME, line 12: problem", then `consequence` on a line of its own.
  void Note(const Error& problem, std::string_view consequence) const;
};

// One item a page. The loader names those that have no name.
using PropertyReader = std::vector<PropertyItem> (*)(PropertyContext&);

}  // namespace osprey
