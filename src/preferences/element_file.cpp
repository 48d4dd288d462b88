#include "preferences/element_file.h"

#include <optional>

#include "base/error.h"
#include "base/text.h"
#include "preferences/setting_words.h"

namespace osprey {
namespace {

constexpr int kWordsWithoutCharge = 11;
constexpr std::size_t kShortestRow = 6;

bool IsOutdated(std::string_view versionLine) {
  SettingWords words{versionLine};
  words.Next();
  const int major = ReadTypedInteger(words.Next('.')).value_or(0);
  const int minor = ReadTypedInteger(words.Next('.')).value_or(0);
  const int patch = ReadTypedInteger(words.Next('.')).value_or(0);
  if (major < 1) throw Error{"Version Missmatch in the Preference-Files!\nPlease get the actual version of them."};
  return major == 1 && (minor < 1 || (minor == 1 && patch < 0));
}

int CountWords(std::string_view line) {
  int count = 0;
  for (SettingWords words{line}; !words.AtEnd(); words.Next()) ++count;
  return count;
}

// False when a number does not read; the element keeps that value as it was.
bool ReadRow(std::string_view line, bool hasCharge, ElementData& element) {
  SettingWords words{line};
  words.Next();  // the row's place, not its symbol, says which element it is
  bool whole = true;
  const auto take = [&](double& member) {
    const std::optional<double> number = words.NextDouble();
    if (number) member = *number;
    whole &= number.has_value();
  };
  for (double* member : {&element.radius, &element.angle, &element.colour.red, &element.colour.green,
                         &element.colour.blue, &element.mass, &element.bondRadius})
    take(*member);
  if (hasCharge) take(element.charge);
  take(element.oxidation);
  take(element.electronegativity);
  if (!words.AtEnd()) element.fullName = ToUtf8(words.Next());
  return whole;
}

// "2.2" and "0.98".
std::string WithOneOrTwoDecimals(double value) {
  std::string text = Sprintf("%.2f", value);
  if (text.ends_with('0')) text.pop_back();
  return text;
}

std::string FormatNumbers(const ElementData& e, ElementFileLayout layout) {
  const auto [red, green, blue] = e.colour;
  if (layout == ElementFileLayout::BuiltIn) {
    return Sprintf(" %.4f %.2f  %.2f %.2f %.2f  %.4f %.2f %.1f %s", e.radius, e.angle, red, green, blue, e.mass,
                   e.bondRadius, e.oxidation, WithOneOrTwoDecimals(e.electronegativity));
  }
  const char* format = layout == ElementFileLayout::Upgraded ? " %.3f %.2f %.2f %.2f %.2f %.4f %.2f %.2f %.2f %.4f"
                                                             : " %.4f %.2f  %.2f %.2f %.2f  %.4f %.4f %.4f %.4f %.4f";
  return Sprintf(format, e.radius, e.angle, red, green, blue, e.mass, e.bondRadius, e.charge, e.oxidation,
                 e.electronegativity);
}

std::string Header(ElementFileLayout layout) {
  std::string text = "# Do not edit anything here! Do it over the Atompreferences Dialog\n";
  text += layout == ElementFileLayout::BuiltIn
              ? "# atom-symbol radius def.angle red green blue mass defbond charge EN fullname\n"
              : "# atom-symbol radius def.angle red green blue mass fullname\n";
  return text + Sprintf("#VERSION %d.%d.%d\n", 1, 1, 0);
}

}  // namespace

ElementFile ReadElementFile(TextFileReader& lines) {
  ElementFile file;
  std::optional<bool> hasCharge;
  std::vector<std::string> kept;  // rows with a number that did not read
  for (int element = 0; element < kElementCount && lines.ReadNextLine();) {
    const std::string_view line = lines.Line();
    if (Contains(line, "#VERSION") && IsOutdated(line)) file.isOutdated = true;
    if (line.starts_with('#') || line.size() < kShortestRow || IsBlank(line)) continue;
    if (!hasCharge) hasCharge = CountWords(line) > kWordsWithoutCharge;
    if (!ReadRow(line, *hasCharge, file.elements.Edit(element)))
      kept.push_back(Sprintf("line %d (%s)", lines.GetLineNumber(), ElementSymbol(element)));
    ++element;
  }
  if (!kept.empty()) {
    ShowMessage(Sprintf("%s: a number in these rows does not read, and its value is kept as it was: %s",
                        ToUtf8(lines.GetFileName().filename().string()), Join(kept, ", ")));
  }
  file.elements.Edit(kGhostElement).fullName = BuiltInElements()[kGhostElement].fullName;
  return file;
}

std::string FormatElementFile(std::span<const ElementFileRow> rows) {
  std::string text = Header(ElementFileLayout::Saved);
  for (const ElementFileRow& row : rows) {
    const std::string_view name = Trim(row.back());
    for (std::size_t column = 0; column + 1 < row.size(); ++column) {
      // A second blank closes the angle and the colour, as in the file written at the first start.
      text.append(Trim(row[column])).append(column == 2 || column == 5 ? "  " : " ");
    }
    text.append(name.empty() ? "none" : name).append("\n");
  }
  return text;
}

std::string FormatElementFile(const ElementTable& elements, ElementFileLayout layout) {
  std::string text = Header(layout);
  for (int element = 0; element < kElementCount; ++element) {
    // Without a name the row would be a word short, and be taken for one without a charge.
    const std::string_view name = Trim(elements[element].fullName);
    text += Sprintf("%s%s %s\n", ElementSymbol(element), FormatNumbers(elements[element], layout),
                    name.empty() ? "none" : name);
  }
  return text;
}

}  // namespace osprey
