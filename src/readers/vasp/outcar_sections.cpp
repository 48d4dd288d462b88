#include "readers/vasp/outcar_sections.h"

#include <algorithm>
#include <cmath>

#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"

namespace osprey {
namespace {

// Reads on to the next line with text.
bool ReadTextLine(TextFileReader& lines) {
  while (ReadWholeLine(lines)) {
    if (!IsBlank(lines.Line())) return true;
  }
  return false;
}

// "   1 f/i=    2.5 THz ...", a line of column names, then x y z dx dy dz for each atom.
std::optional<VibrationMode> ReadMode(TextFileReader& lines, const molData& record) {
  const std::string_view heading = lines.Line();
  const int number = LineNumbers{lines}.Int("The mode's number");
  LineNumbers value{lines, After(heading, "="), {}};
  const double frequency = value.Double("The frequency");
  VibrationMode mode{.number = number, .frequency = frequency, .intensity = 1, .name = std::string{value.Word()}};
  // A line cut short inside its first number would give another frequency.
  if (mode.name != "THz" && mode.name != "cm-1" && mode.name != "meV")
    value.Fail(Sprintf("The frequency of mode %d is not followed by its unit (THz)", number));
  if (mode.name == "cm-1") mode.frequency /= kFromTerahertz.toWavenumber;
  if (mode.name == "meV") mode.frequency /= kFromTerahertz.toMilliEv;
  if (Contains(heading, "f/i=")) mode.frequency = -mode.frequency;

  if (!ReadWholeLine(lines)) return std::nullopt;
  for (const AtomRecord& atom : record.atoms) {
    if (!ReadWholeLine(lines)) return std::nullopt;
    LineNumbers row{lines};
    row.Vector("A coordinate of the position");
    const Vector3 displacement = row.Vector("A displacement");
    row.End();
    const double mass = atom.GetMass(record.elements);
    mode.displacements.push_back(displacement / (mass > 0 ? std::sqrt(mass) : 1));
  }
  return mode;
}

}  // namespace

bool ReadWholeLine(TextFileReader& lines) { return lines.ReadNextLine() && lines.LineIsComplete(); }

bool IsModeHeading(std::string_view line) { return Contains(line, "f  =") || Contains(line, "f/i="); }

std::optional<std::vector<double>> ReadTotalsPerIon(TextFileReader& lines, int ionCount) {
  if (!ReadTextLine(lines)) return std::nullopt;
  if (!Contains(lines.Line(), "# of ion")) {
    lines.Unread();
    return std::nullopt;
  }
  // "# of ion  s  p  d  tot": a row cut short would give another column for the total.
  const std::size_t columns = SplitWords(After(lines.Line(), "# of ion")).size();
  if (!ReadWholeLine(lines)) return std::nullopt;
  std::vector<double> totals;
  while (std::ssize(totals) < ionCount) {
    if (!ReadWholeLine(lines)) return std::nullopt;
    // A run that stopped on an error prints the table without rows.
    if (IsBlank(lines.Line()) && totals.empty()) return std::vector<double>{};
    if (IsBlank(lines.Line())) return std::nullopt;
    LineNumbers numbers{lines};
    // The rows count the ions: one repeated or lost would give each ion after it another's value.
    if (const int ion = numbers.Int("The ion's number"); ion != std::ssize(totals) + 1)
      lines.Fail(Sprintf("The row of ion %d is numbered %d", totals.size() + 1, ion));
    const std::vector<double> row = numbers.Rest("A value of the ion");
    if (row.empty() || row.size() != columns)
      lines.Fail(Sprintf("The row of an ion holds %d values under %d columns", row.size(), columns));
    totals.push_back(row.back());
  }
  if (lines.ReadNextLine()) {
    const std::string_view next = Trim(lines.Line());
    if (!next.empty() && IsDigit(next[0])) lines.Fail(Sprintf("The table holds more rows than the %d ions", ionCount));
    lines.Unread();
  }
  return totals;
}

std::optional<std::vector<TensorRecord>> ReadBornCharges(TextFileReader& lines, int ionCount) {
  if (!ReadWholeLine(lines)) return std::nullopt;  // a rule
  std::vector<TensorRecord> tensors;
  while (std::ssize(tensors) < ionCount) {
    if (!ReadTextLine(lines) || !Contains(lines.Line(), "ion")) return std::nullopt;
    int component = 0;
    for (Vector3& row : tensors.emplace_back().rows) {
      if (!ReadWholeLine(lines)) return std::nullopt;
      LineNumbers numbers{lines};
      // The rows are numbered 1 to 3: one lost or repeated would give the ion another's row.
      if (numbers.Int("The row's number") != ++component) return std::nullopt;
      row = numbers.Vector("A component of the tensor");
      numbers.End();
    }
  }
  return tensors;
}

std::vector<Vector3> ReadIrreducibleKPoints(TextFileReader& lines) {
  const int count = LineNumbers{lines}.Skip().Int("The count of k-points");
  std::vector<Vector3> points;
  if (!ReadTextLine(lines) || !Contains(lines.Line(), "Following reciprocal coordinates") || !ReadWholeLine(lines))
    return points;
  // "x y z weight"
  while (std::ssize(points) < count && ReadWholeLine(lines)) {
    LineNumbers row{lines};
    points.push_back(row.Vector("A coordinate of the k-point"));
    row.Double("The weight of the k-point");
    row.End();
  }
  return points;
}

std::vector<double> ReadEigenvalues(TextFileReader& lines, int bandCount) {
  std::vector<double> energies;
  if (!ReadWholeLine(lines) || !Contains(lines.Line(), "band")) return energies;
  // "band energy occupation"
  while (std::ssize(energies) < bandCount && ReadWholeLine(lines)) {
    LineNumbers row{lines};
    row.Int("The band's number");
    energies.push_back(row.Double("The band energy"));
    if (!row.AtEnd()) row.Double("The occupation");
    row.End();
  }
  return energies;
}

std::vector<FermiBand> SelectFermiBands(const Eigenvalues& eigenvalues, double fermiEnergy) {
  std::vector<FermiBand> selected;
  for (int spin = 0; spin < std::ssize(eigenvalues); ++spin) {
    const std::vector<std::vector<double>>& points = eigenvalues[spin];
    if (points.size() <= 4) continue;
    const std::size_t tested = (points.size() - 1) / 4 * 4 + 1;  // in whole groups of four after the first
    for (int band = 0; band < std::ssize(points[0]); ++band) {
      FermiBand candidate{spin, band, {}};
      for (const std::vector<double>& point : points) candidate.energies.push_back(point.at(band));
      const auto [lowest, highest] = std::ranges::minmax(std::span{candidate.energies}.first(tested));
      if (lowest < fermiEnergy && highest > fermiEnergy) selected.push_back(std::move(candidate));
    }
  }
  return selected;
}

OutcarModes ReadOutcarVibrations(TextFileReader& lines, const molData& record) {
  OutcarModes modes{.set = {.factors = kFromTerahertz}};
  if (!ReadWholeLine(lines)) return modes;  // a rule
  // A heading given twice: the second one reads the modes.
  if (Trim(lines.Line()).starts_with(kModesHeading)) {
    lines.Unread();
    return modes;
  }
  while (ReadTextLine(lines)) {
    // The rule under the heading given twice.
    if (modes.set.modes.empty() && Trim(lines.Line()).starts_with("---")) continue;
    if (!IsModeHeading(lines.Line())) {
      // The table ends on a rule, or on the heading of the same modes divided by the root of the mass. A row after a
      // mode's rows may be one of them given twice, so that mode is not taken either.
      const std::string_view line = Trim(lines.Line());
      if (!line.starts_with("---") && !line.starts_with(kDividedModesHeading)) {
        modes.strayLine = lines.GetLineNumber();
        if (!modes.set.modes.empty() && !line.empty() && !IsLetter(line[0])) modes.set.modes.pop_back();
      }
      lines.Unread();
      break;
    }
    if (std::optional<VibrationMode> mode = ReadMode(lines, record)) modes.set.modes.push_back(std::move(*mode));
  }
  return modes;
}

void ComputeInfraredIntensities(molData& record) {
  for (VibrationSet& set : record.vibrations) {
    double strongest = 0;
    for (VibrationMode& mode : set.modes) {
      Vector3 dipoleChange;
      for (int i = 0; i < std::min<int>(record.atoms.size(), std::ssize(mode.displacements)); ++i) {
        dipoleChange += record.atoms[i].Extras().bornCharge.value_or(TensorRecord{}) * mode.displacements[i];
      }
      mode.intensity = dipoleChange.SquaredLength();
      strongest = std::max(strongest, mode.intensity);
    }
    for (VibrationMode& mode : set.modes) mode.intensity /= strongest > 0 ? strongest : 1;
    set.intensityUnit = "relative";
    record.values.hasInfraredIntensities = true;
  }
}

}  // namespace osprey
