// The formats of the Export menu. A new format is a writer in export/writers/ and one row here.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "export/export_panel.h"
#include "workspace/command.h"

namespace osprey {

enum class FirstText { OnOpening, OnApply };

struct ExportFormat {
  Command command;
  std::string_view title;
  std::string_view defaultName;  // "*" stands for the record's name; see ExportFileName
  ExportPanel (*makePanel)(const ExportSource&);
  FirstText firstText = FirstText::OnOpening;

  std::string DefaultName(const ExportSource& source) const;
};

std::span<const ExportFormat> ExportFormats();

// The name that `pattern` makes of a record's name: "*.cif" makes "rutile.cif" of "rutile.cif", not "rutile.cif.cif",
// and "benzene.xyz.pdb" of "benzene.xyz".
std::string ExportFileName(std::string_view pattern, std::string_view name);

}  // namespace osprey
