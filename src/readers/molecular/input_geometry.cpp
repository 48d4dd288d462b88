#include "readers/molecular/input_geometry.h"

#include <algorithm>
#include <map>

#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "geometry/measure.h"
#include "geometry/reduce.h"
#include "geometry/z_matrix.h"

namespace osprey {
namespace {

using Variables = std::map<std::string, ZMatrixValue>;

constexpr int kNoFlag = 2;  // for a row's last word that is no int: neither 0 nor a side

Variables ParseVariables(const std::vector<std::string>& definitions) {
  Variables variables;
  bool constant = false;
  for (const std::string& definition : definitions) {
    constant |= ContainsIgnoringCase(definition, "Constants:");
    // Other sections may follow, so a line whose value does not begin like a number is no definition.
    const std::vector<std::string_view> words = SplitWords(definition, "=,");
    if (words.size() < 2 ||
        !(IsDigit(words[1][0]) || std::string_view{"+-."}.find(words[1][0]) != std::string_view::npos))
      continue;
    const std::optional<double> value = ParseDouble(words[1]);
    if (!value) throw Error{NumberRefusal(Sprintf("The Z-matrix variable %s", words[0]), words[1]) + "."};
    variables.emplace(ToUpper(words[0]), ZMatrixValue{.value = *value, .isStatic = constant});
  }
  return variables;
}

ZMatrixValue ParseValue(std::string_view word, const Variables& variables) {
  if (const std::optional<double> number = ParseDouble(word)) return {.value = *number};
  const bool negative = word.starts_with('-');
  if (negative || word.starts_with('+')) word.remove_prefix(1);
  const auto found = variables.find(ToUpper(word));
  if (found == variables.end()) throw Error{Sprintf("The Z-matrix gives \"%s\" no value.", ToUtf8(word))};
  return {.value = negative ? -found->second.value : found->second.value,
          .variable = ToUtf8(word),
          .isStatic = found->second.isStatic};
}

ZMatrixValue DihedralOfTwoAngles(const ZMatrixLine& line, std::span<const Vector3> earlier, int side, std::size_t row) {
  const Vector3 &a = earlier[*line.distance.reference - 1], &b = earlier[*line.angle.reference - 1];
  const Vector3& c = earlier[*line.dihedral.reference - 1];
  const std::optional<Vector3> position =
      PlaceByTwoAngles(a, b, c, line.distance.value, line.angle.value, line.dihedral.value, side);
  if (!position) throw Error{Sprintf("No atom can make the two bond angles of row %d of the Z-matrix.", row)};
  return {.value = DihedralDegrees(*position, a, b, c), .reference = line.dihedral.reference};
}

// Named by its line in the file where the caller gives it.
[[noreturn]] void ZMatrixRowRefused(ReaderContext& context, std::span<const std::int64_t> rowLines, std::size_t row,
                                    const std::string& problem) {
  if (row < rowLines.size()) throw Error{context.PlaceOfLine(rowLines[row]), problem};
  throw Error{problem + "."};
}

}  // namespace

void ReadZMatrixRows(ReaderContext& context, const std::vector<std::string>& rows,
                     const std::vector<std::string>& definitions, double angstromPerUnit,
                     std::span<const std::int64_t> rowLines) {
  const Variables variables = ParseVariables(definitions);
  std::map<std::string, int> numberOfLabel;
  ZMatrix lines;
  std::vector<Vector3> positions;
  for (const std::string& row : rows) {
    Tokens tokens{row, ","};
    const std::string_view label = tokens.Next();
    ZMatrixLine line{.elementIndex = ElementOfLabel(context, label), .atomLabel = ToUtf8(label)};
    const std::array values{&line.distance, &line.angle, &line.dihedral};
    for (ZMatrixValue* value : std::span{values}.first(std::min(lines.size(), values.size()))) {
      const std::string_view atom = tokens.Next();
      const int reference = ParseInt(atom).value_or(numberOfLabel[ToUpper(atom)]);
      if (reference < 1 || reference > std::ssize(lines)) {
        throw Error{Sprintf("Row %d of the Z-matrix refers to \"%s\", which is no earlier row.", lines.size() + 1,
                            ToUtf8(atom))};
      }
      *value = ParseValue(tokens.Next(), variables);
      value->reference = reference;
    }
    // The first three rows hold no more than their references and values: a row lost or given twice above would
    // leave one where another belongs.
    if (lines.size() < 3 && !tokens.AtEnd())
      ZMatrixRowRefused(
          context, rowLines, lines.size(),
          Sprintf("Row %d of the Z-matrix holds more than its label%s", lines.size() + 1,
                  lines.empty() ? "" : Sprintf(" and %d pairs of a reference and a value", lines.size())));
    line.distance.value *= angstromPerUnit;
    // A closing 1 or -1 makes the last value a second bond angle; the row is kept with the dihedral that it implies.
    // A word that is no int is no flag either, and is not taken for 0.
    const std::string_view flag = lines.size() >= 3 ? tokens.Next() : std::string_view{};
    const int side = flag.empty() ? 0 : ParseInt(flag).value_or(kNoFlag);
    if (side != 0 && side != 1 && side != -1) {
      ZMatrixRowRefused(context, rowLines, lines.size(),
                        Sprintf("Row %d of the Z-matrix ends in %s, where only 0, 1 or -1 may stand", lines.size() + 1,
                                ToUtf8(flag)));
    }
    if (side != 0) line.dihedral = DihedralOfTwoAngles(line, positions, side, lines.size() + 1);
    positions.push_back(ZMatrixRowToCartesian(line, positions));
    lines.push_back(std::move(line));
    numberOfLabel[ToUpper(label)] = static_cast<int>(lines.size());
  }
  AddZMatrixAtoms(context.record, std::move(lines));
  context.AddInfo("Z-Matrix");
}

int ElementOfLabel(ReaderContext& context, std::string_view label) {
  if (StartsWithIgnoringCase(label, "Bq") || ContainsIgnoringCase(label, "-Bq")) return kGhostElement;
  return context.ElementOf(StripComment(label, "(-"));
}

Matrix3 CompleteLattice(std::vector<Vector3> translations, std::span<const AtomSite> sites) {
  constexpr double kVacuum = 15;  // angstrom
  while (translations.size() < 3) {
    const Vector3 a = translations.at(0).Normalized();
    const Vector3 other = translations.size() == 2 ? translations[1]
                          : std::abs(a.z) < 0.9    ? Vector3{0, 0, -1}
                                                   : Vector3{-1, 0, 0};
    const Vector3 normal = a.Cross(other).Normalized();
    const auto [low, high] =
        std::ranges::minmax(sites, {}, [&](const AtomSite& site) { return site.position.Dot(normal); });
    translations.push_back(normal * ((high.position - low.position).Dot(normal) + kVacuum));
  }
  return {translations[0], translations[1], translations[2]};
}

void MakeCrystalOfStep(ReaderContext& context) {
  molData& record = context.record;
  record.source.dataKind = record.cell ? Kind::Crystal : Kind::Molecule;
  if (record.cell)
    record.CurrentStep().baseAtoms = CopyAtomsToFractional(record, *record.cell, record.Frame(), {.keepOnes = true});
}

}  // namespace osprey
