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
  std::string_view defaultName;  // "*" stands for the record's name
  ExportPanel (*makePanel)(const ExportSource&);
  FirstText firstText = FirstText::OnOpening;

  std::string DefaultName(const ExportSource& source) const;
};

std::span<const ExportFormat> ExportFormats();

}  // namespace osprey
