#include "tools/trajectory/spectra.h"

#include <algorithm>
#include <array>

#include "base/error.h"
#include "base/text.h"
#include "preferences/elements.h"
#include "tools/trajectory/frames.h"

namespace osprey {
namespace {

constexpr double kFootBelow = 0.9999;  // of the wave number
constexpr double kFootAbove = 1.0001;
constexpr double kRoomRight = 1.1;
constexpr double kLeastHeight = 1.01;

struct Line {
  double wave;
  double height;
};

// The sticks are the modes' intensities, in the unit that the file gives them: "IR Intensity (km/mol)".
PropertyItem MakeSpectrum(StickKind kind, const std::string& unit, int imaginary) {
  const std::string intensity = unit.empty() ? "IR Intensity" : "IR Intensity (" + unit + ")";
  PropertyItem item =
      kind == StickKind::Vibrational
          ? MakeXyItem("VibSpectra", "Wave Number (cm-1)", "rel.Intensity", PropertyType::VibrationalSpectrum)
          : MakeXyItem("IR-Spectra", "Wave Number (cm-1)", intensity, PropertyType::VibrationalSpectrum);
  if (imaginary > 0) *item.title += Sprintf(" (%d imaginary mode%s left out)", imaginary, imaginary == 1 ? "" : "s");
  item.name = kind == StickKind::Vibrational ? "VIB" : "IR";
  item.canvasWidth = PropertyItem::kAnalysisCanvasWidth;
  item.canvasHeight = PropertyItem::kAnalysisCanvasHeight;
  return item;
}

// The shared valley of two lines within 0.01 %, or the line's own foot.
Vector3 Foot(const Line& line, const Line* neighbour, bool below, bool share) {
  const double factor = below ? kFootBelow : kFootAbove;
  const bool close =
      share && neighbour && (below ? neighbour->wave > factor * line.wave : factor * line.wave > neighbour->wave);
  if (close) return {0.5 * (line.wave + neighbour->wave), 0.5 * (line.height + neighbour->height), 0};
  return {factor * line.wave, 0, 0};
}

const std::array<std::pair<int, int>, 6> kTensorElements{{{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}}};

std::vector<int> AtomsOfChoice(const molData& record, int choice) {
  if (choice >= 0 && choice < record.atoms.size()) return {choice};
  const std::vector<int> elements = OwnElements(record);
  const int species = choice - record.atoms.size();
  if (species >= 0 && species < static_cast<int>(elements.size())) return OwnAtoms(record, elements[species]);
  return OwnAtoms(record);
}

}  // namespace

PropertyItem StickSpectrum(const molData& record, StickKind kind) {
  if (record.vibrations.empty() || record.vibrations.front().modes.empty()) throw Error{"No Data available!"};
  if (kind == StickKind::Infrared && !record.values.hasInfraredIntensities) throw Error{"No Data available!"};
  const VibrationSet& set = record.vibrations.front();
  std::vector<Line> lines;
  int imaginary = 0;
  // An imaginary mode, as of a transition state, is stored with a negative frequency: it has no place on the axis.
  for (const VibrationMode& mode : set.modes) {
    if (mode.frequency < 0)
      ++imaginary;
    else
      lines.push_back({mode.frequency * set.factors.toWavenumber, mode.intensity});
  }
  if (lines.empty()) throw Error{Sprintf("Every mode is imaginary (%d): the spectrum has no line to draw.", imaginary)};
  // Intensities relative to the strongest mode are made relative to the strongest one drawn, should that be left out.
  if (set.intensityUnit == "relative") {
    const double strongest = std::ranges::max(lines, {}, &Line::height).height;
    for (Line& line : lines) line.height /= strongest > 0 ? strongest : 1;
  }
  const bool share = kind == StickKind::Vibrational;
  if (share) std::ranges::stable_sort(lines, {}, &Line::wave);  // files list them either way
  PropertyItem item = MakeSpectrum(kind, set.intensityUnit, imaginary);
  std::vector<double> x, y;
  double low = 0, high = 1;
  for (std::size_t t = 0; t < lines.size(); ++t) {
    const Line* before = t > 0 ? &lines[t - 1] : nullptr;
    const Line* after = t + 1 < lines.size() ? &lines[t + 1] : nullptr;
    for (const Vector3& point : {Foot(lines[t], before, true, share), Vector3{lines[t].wave, lines[t].height, 0},
                                 Foot(lines[t], after, false, share)}) {
      x.push_back(point.x);
      y.push_back(point.y);
    }
    low = std::min(low, lines[t].wave);
    high = std::max(high, kRoomRight * lines[t].wave);
  }
  item.record.AddCurve(item.name, std::move(x), std::move(y));
  item.record.SetWindowFromData();
  item.record.dataMin = std::min(item.record.dataMin, 0.0);
  item.record.dataMax = std::max(item.record.dataMax, kLeastHeight);
  item.record.xRange = Interval{low, high};
  return item;
}

std::vector<std::string> TensorChoices(const molData& record) {
  std::vector<std::string> choices;
  for (const AtomRecord& atom : record.atoms)
    choices.push_back(Sprintf("%s%d", std::string{ElementSymbol(atom.element)}, atom.number));
  for (const int element : OwnElements(record)) choices.push_back("All " + std::string{ElementSymbol(element)});
  choices.push_back("All Atoms");
  return choices;
}

PropertyItem TensorSeries(const molData& record, int choice) {
  const std::vector<int> atoms = AtomsOfChoice(record, choice);
  std::size_t count = 0;
  for (const int i : atoms) count = std::max(count, record.atoms[i].Extras().tensors.size());
  if (count == 0) throw Error{"No Data available!"};
  PropertyItem item = MakeXyItem("U(An)ISO", "Temperature", "U_ISO(A)", PropertyType::Unknown);
  item.canvasWidth = PropertyItem::kAnalysisCanvasWidth;
  item.canvasHeight = PropertyItem::kAnalysisCanvasHeight;
  PropertyData& data = item.record.AddDataSet("Temp", 6, 1);
  item.record.orbitalNames = {"U11", "U12", "U13", "U22", "U23", "U33"};
  for (std::size_t k = 0; k < count; ++k) {
    const double temperature =
        k < record.tensorTemperatures.size() ? record.tensorTemperatures[k] : static_cast<double>(k);
    for (std::size_t row = 0; row < kTensorElements.size(); ++row) {
      double sum = 0;
      int n = 0;
      for (const int i : atoms) {
        if (k >= record.atoms[i].Extras().tensors.size()) continue;
        sum += record.atoms[i].Extras().tensors[k][kTensorElements[row].first][kTensorElements[row].second];
        ++n;
      }
      data.At(static_cast<int>(row), 0).x.push_back(temperature);
      data.At(static_cast<int>(row), 0).y.push_back(sum / n);
    }
  }
  item.record.SetWindowFromData();
  item.record.dataMin = std::min(item.record.dataMin, 0.0);
  item.record.dataMax = std::max(item.record.dataMax, kLeastHeight);
  return item;
}

}  // namespace osprey
