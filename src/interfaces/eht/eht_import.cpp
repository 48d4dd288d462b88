// The report's DOS block ("### TOTAL DENSITY OF STATES") and COOP block ("# COOP (Crystal Orbital") hold curves between
// "#BEGIN CURVE" and "#END CURVE", one "value energy" line a level. The data sets written from them are read back by
// the program's own EHT DOS and EHT COOP readers.
#include "interfaces/eht/eht_import.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "loader/load_file.h"
#include "loader/load_property.h"

namespace osprey {

namespace {

constexpr double kStep = 0.01;     // eV
constexpr double kReach = 5.0;     // eV: the cut-off, and the margin of the grid
constexpr double kWidth = 8.0;     // exp(-8 dE^2)
constexpr double kNorm = 1.5957691216057308;  // sqrt(8 / pi)
// Far beyond any spectrum: levels spread wider come from a broken job, and their curve, a line every 0.01 eV, would
// hold millions of lines.
constexpr double kWidestSpan = 10000.0;  // eV

// The report as real lines: an element of the engine may be a piece of a line or several lines.
std::vector<std::string> ReportLines(const std::vector<std::string>& report) {
  std::vector<std::string> lines;
  const std::string text = Join(report, "");
  for (std::string_view line : Split(text, '\n')) lines.emplace_back(line);
  return lines;
}

using Curve = std::vector<Level>;

// From `at` (a "#BEGIN CURVE" line) to the next "#END CURVE" or the end; `at` ends on that line.
Curve ReadCurve(const std::vector<std::string>& lines, std::size_t& at) {
  Curve curve;
  for (++at; at < lines.size() && !lines[at].starts_with("#END CURVE"); ++at) {
    const std::string_view line = Trim(lines[at]);
    if (line.empty() || line.starts_with("#") || line.starts_with(";")) continue;
    const std::size_t blank = line.find_first_of(" \t");
    if (blank == line.npos) continue;
    curve.push_back({RequireDouble(line.substr(blank + 1)), RequireDouble(line.substr(0, blank))});
  }
  return curve;
}

bool SeekBegin(const std::vector<std::string>& lines, std::size_t& at) {
  while (at < lines.size() && !lines[at].starts_with("#BEGIN CURVE")) ++at;
  return at < lines.size();
}

struct Range {
  double min = 0, max = 0;
};

// The first level sets both ends, later ones raise the top; then 5 eV either side. An empty curve keeps the range.
void TakeRange(const Curve& curve, Range& range) {
  if (curve.empty()) return;
  range.min = range.max = curve.front().energy;
  for (const Level& level : curve) range.max = std::max(range.max, level.energy);
  range.min -= kReach;
  range.max += kReach;
}

// The lines of all curves together: a Walsh series of many steps has a density of states at each.
constexpr std::size_t kMostCurveLines = 4'000'000;

int Steps(const Range& range, const EhtImport& out) {
  const double span = std::abs(range.max - range.min);
  if (!(span <= kWidestSpan))
    throw Error{Sprintf("The levels span %g eV, too wide to broaden into a curve.", span)};
  const int steps = int(std::ceil(span / kStep - 1e-9));
  if (out.dos.size() + out.coop.size() + std::size_t(steps) > kMostCurveLines)
    throw Error{Sprintf("The densities of states of these results would take more than %zu lines, too many to show.",
                        kMostCurveLines)};
  return steps;
}

void Header(std::vector<std::string>& out, const char* title, const Range& range, const std::string& broadening) {
  out.push_back(title);
  out.push_back(Sprintf("#E_min: %.4f\n", range.min));
  out.push_back(Sprintf("#E_max: %.4f\n", range.max));
  out.push_back("#E_step: 0.01\n");
  out.push_back(broadening);
}

Curve Sorted(Curve curve) {
  std::stable_sort(curve.begin(), curve.end(), [](const Level& a, const Level& b) { return a.energy < b.energy; });
  return curve;
}

void DosBlock(const std::vector<std::string>& lines, std::size_t& at, Range& range, EhtImport& out) {
  if (!SeekBegin(lines, at)) return;
  std::size_t end = at;
  const Curve curve = ReadCurve(lines, end);
  TakeRange(curve, range);
  Header(out.dos, "#DOS DATA\n", range, "#Broadening: 0.01\n");
  const std::vector<double> values = BroadenLevels(Sorted(curve), range.min, Steps(range, out));
  for (std::size_t s = 0; s < values.size(); ++s)
    out.dos.push_back(Sprintf("%f %f\n", values[s], range.min + double(s) * kStep));
  out.dos.push_back("# END OF DOS\n");
  out.dos.push_back(Sprintf("#FERMI_ENERGY: %f\n  \n", out.fermiEnergy));
  at = end;
}

void CoopBlock(const std::vector<std::string>& lines, std::size_t& at, Range& range, EhtImport& out) {
  int count = 0;
  for (; at < lines.size() && !lines[at].starts_with("#BEGIN CURVE"); ++at) {
    const std::size_t found = lines[at].find("curves will be");
    if (found != std::string::npos && found > 0) count = RequireInt(Before(Trim(lines[at]), " "));
  }
  std::vector<Curve> curves;
  for (int c = 0; c < count && at < lines.size(); ++c) {
    if (c > 0) {
      ++at;
      if (!SeekBegin(lines, at)) break;
    }
    curves.push_back(ReadCurve(lines, at));
  }
  if (!curves.empty()) TakeRange(curves.front(), range);
  const int steps = Steps(range, out);
  std::vector<std::vector<double>> values;
  for (const Curve& curve : curves) values.push_back(BroadenLevels(Sorted(curve), range.min, steps));
  out.coop.clear();
  Header(out.coop, "#COOP DATA\n", range, "#Broadening: 8\n");
  for (int s = 0; s <= steps; ++s) {
    std::string line;
    for (const auto& v : values) line += Sprintf("%f ", v[s]);
    out.coop.push_back(line + Sprintf("%f\n", range.min + double(s) * kStep));
  }
  out.coop.push_back("# END OF COOP\n");
  out.coop.push_back(Sprintf("#FERMI_ENERGY: %f\n", out.fermiEnergy));
}

}  // namespace

// Along the grid, exp(-8 (x0 + s h)^2) follows from its predecessor by a factor that itself changes by exp(-16 h^2):
// two exponentials a level instead of one a grid point.
std::vector<double> BroadenLevels(std::span<const Level> levels, double eMin, int steps) {
  std::vector<double> values(std::max(steps + 1, 0), 0.0);
  const double ratioStep = std::exp(-2 * kWidth * kStep * kStep);
  for (const Level& level : levels) {
    if (!std::isfinite(level.energy))
      throw Error{Sprintf("A level of the results lies at %g eV, which is no energy.", level.energy)};
    const int first = std::max(0, int(std::ceil((level.energy - kReach - eMin) / kStep - 1e-9)));
    const int last = std::min(steps, int(std::floor((level.energy + kReach - eMin) / kStep + 1e-9)));
    if (first > last) continue;
    double x = eMin + first * kStep - level.energy;
    double g = std::exp(-kWidth * x * x);
    double ratio = std::exp(-kWidth * (2 * x * kStep + kStep * kStep));
    for (int s = first; s <= last; ++s) {
      x = eMin + s * kStep - level.energy;
      if (x * x <= kReach * kReach) values[s] += kNorm * g * level.value;
      g *= ratio;
      ratio *= ratioStep;
    }
  }
  return values;
}

EhtImport ImportResults(const EhtResult& result, bool withDos) {
  EhtImport out;
  out.reportLines = result.report;
  out.reportLines.push_back("\n");
  out.shownText = Join(result.report, "") + Join(result.walsh, "") + Join(result.fmo, "");
  out.band = result.band;
  out.moLines = result.parms;
  const std::vector<std::string> lines = ReportLines(result.report);
  for (const std::string& line : lines)
    if (Contains(line, "#Fermi_Energy:")) {
      out.fermiEnergy = RequireDouble(After(line, ":"));
      out.fermiRead = true;
    }
  if (!withDos) return out;
  Range range;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (Contains(lines[i], "# COOP (Crystal Orbital")) CoopBlock(lines, i, range, out);
    if (i < lines.size() && Contains(lines[i], "### TOTAL DENSITY OF STATES")) DosBlock(lines, i, range, out);
  }
  return out;
}

std::unique_ptr<OspreyMolecule> OpenEhtResults(const EhtImport& import, bool molecular,
                                               const PreferenceSet& preferences) {
  Documents documents = OspreyMoleculeFromText(import.reportLines, preferences, Format::Eht);
  if (documents.empty()) throw Error("The report of the run holds no structure.");
  std::unique_ptr<OspreyMolecule> document = std::move(documents.front());
  if (!import.band.empty()) LoadPropertyFromText(*document, import.band, PropertyType::EhtBands, "Hueckel-Band");
  if (!import.dos.empty()) LoadPropertyFromText(*document, import.dos, PropertyType::EhtDos, "Hueckel-DOS");
  if (!import.coop.empty()) LoadPropertyFromText(*document, import.coop, PropertyType::EhtCoop, "Hueckel-COOP");
  molData& record = document->Current();
  // The band page takes the run's Fermi energy, as the DOS and COOP do: all of them then have their energies from
  // one zero, absolute or from E_F, under the one axis label.
  if (!import.band.empty() && import.fermiRead)
    for (PropertyItem& item : record.properties)
      if (item.type == PropertyType::EhtBands) item.record.fermiEnergy = import.fermiEnergy;
  if (molecular && !import.moLines.empty()) record.moLines = import.moLines;
  else if (!molecular) record.moLines.clear();
  return document;
}

}  // namespace osprey
