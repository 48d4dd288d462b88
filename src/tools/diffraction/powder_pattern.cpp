#include "tools/diffraction/powder_pattern.h"

#include <cmath>
#include <complex>
#include <map>
#include <set>

#include <fmt/printf.h>

#include "base/constants.h"
#include "base/numbers.h"
#include "geometry/crystal.h"
#include "spacegroup/record.h"
#include "tools/diffraction/form_factors.h"
#include "tools/diffraction/reflection_conditions.h"

namespace osprey::diffract {
namespace {

using Complex = std::complex<double>;

constexpr double kDegree = kPi / 180;  // radians
constexpr double kLeastOccupancy = 0.00001;  // below it a site counts as fully occupied
constexpr double kLeastFormFactor = 0.0001;
// Beyond these the arrays would not fit into memory: a pattern keeps six numbers a point, and each atom a table of
// phases for every index.
constexpr int kMostPoints = 10'000'000;
constexpr double kMostPhases = 2e7;  // 320 MB

struct CellSite {
  int element = 0;
  double occupancy = 1;
  Vector3 fractional;
};

struct CellContents {
  CellRecord cell;
  std::vector<CellSite> sites;
};

CellSite SiteOf(const AtomRecord& atom, const CellRecord& cell, int frame) {
  const double occupancy = atom.occupancy < kLeastOccupancy ? 1 : atom.occupancy;
  return {atom.element, occupancy, cell.ToFractional(atom.GetPosition(frame))};
}

// One unit cell, each atom once, whatever part of the crystal is displayed.
CellContents ContentsOfCell(const molData& record) {
  constexpr const char* kUnsupported = "Sorry, I cant do that (yet)!";
  CellContents contents;
  const bool hasSites = !record.CurrentStep().baseAtoms.empty();
  if (record.Is(Kind::Crystal) && record.cell && hasSites) {
    contents.cell = *record.cell;
    ApplySpaceGroupSetting(contents.cell, record.cell->setting);
    const std::vector<AtomRecord> atoms =
        FillCellBySymmetry(record.CurrentStep().baseAtoms, contents.cell, {.withRange = false});
    for (const AtomRecord& atom : atoms) contents.sites.push_back(SiteOf(atom, contents.cell, 0));
  } else if ((record.Is(Kind::Dynamics) || record.Is(Kind::Crystal)) && record.CellOfFrame(record.Frame())) {
    // A run's own atoms, or a crystal that was given as the atoms of its cell.
    contents.cell = *record.CellOfFrame(record.Frame());
    for (const AtomRecord& atom : record.atoms) {
      if (atom.isLatticeImage || !atom.HasPosition(record.Frame())) continue;
      contents.sites.push_back(SiteOf(atom, contents.cell, record.Frame()));
    }
  } else {
    throw Error{kUnsupported};
  }
  return contents;
}

// The atoms of one element with their phase factors exp(2 pi i h x) for every index of the box, so that a
// reflection costs one complex product an atom.
struct ElementTerms {
  int element = 0;
  std::vector<double> occupancy;
  std::vector<Complex> alongA, alongB, alongC;  // [index + limit][atom]
};

struct IndexLimits {
  int h = 0, k = 0, l = 0;
};

std::vector<Complex> PhaseTable(const std::vector<double>& coordinates, int limit) {
  const int count = static_cast<int>(coordinates.size());
  std::vector<Complex> table(static_cast<std::size_t>(2 * limit + 1) * count);
  for (int index = -limit; index <= limit; ++index) {
    for (int atom = 0; atom < count; ++atom) {
      table[(index + limit) * count + atom] = std::polar(1.0, 2 * kPi * index * coordinates[atom]);
    }
  }
  return table;
}

std::vector<ElementTerms> GroupByElement(const std::vector<CellSite>& sites, const IndexLimits& limits) {
  std::map<int, std::vector<const CellSite*>> byElement;
  for (const CellSite& site : sites) byElement[site.element].push_back(&site);
  std::vector<ElementTerms> terms;
  for (const auto& [element, members] : byElement) {
    ElementTerms& term = terms.emplace_back(ElementTerms{.element = element});
    std::vector<double> x, y, z;
    for (const CellSite* site : members) {
      term.occupancy.push_back(site->occupancy);
      x.push_back(site->fractional.x);
      y.push_back(site->fractional.y);
      z.push_back(site->fractional.z);
    }
    term.alongA = PhaseTable(x, limits.h);
    term.alongB = PhaseTable(y, limits.k);
    term.alongC = PhaseTable(z, limits.l);
  }
  return terms;
}

// |h| <= a / d_min with 1 / d_min = 2 sin(theta_max) / lambda, in any cell: h is the projection of the reciprocal
// vector onto a.
IndexLimits LimitsOf(const CellConstants& cell, double wavelength, double maxTwoTheta) {
  const double inverseD = 2 * std::sin(maxTwoTheta / 2 * kDegree) / wavelength;
  return {static_cast<int>(cell.a * inverseD), static_cast<int>(cell.b * inverseD), static_cast<int>(cell.c * inverseD)};
}

void ResetLayer(PowderLayer& layer, int points) {
  layer.intensity.assign(points, 0);
  layer.label.assign(points, {});
  layer.angle.assign(points, 0);
}

// Says once per computation what it cannot do well: an element without a row, or one that scatters nothing.
class Warnings {
 public:
  void ScattersNothing(int element) {
    if (warned_.insert(element).second) ShowMessage(fmt::sprintf(kMissingFormFactorText, element));
  }

 private:
  std::set<int> warned_;
};

struct Reflection {
  int h, k, l;
  double sinSquared;
  double twoTheta;
  int bin;
  double lp;
  double fSquared;
};

void AddReflection(PowderPattern& pattern, const Reflection& reflection, double& maximum) {
  constexpr double kEmpty = 0.0001;
  constexpr double kSameAngle = 0.00001;
  const int bin = reflection.bin;
  const double intensity = 2 * reflection.lp * reflection.fSquared;  // with its Friedel partner
  // Of a Friedel pair the negative one comes first in the order of the box; the label names its partner.
  const std::string label = fmt::sprintf("[%d %d %d]", -reflection.h, -reflection.k, -reflection.l);
  const bool otherAngle = pattern.main.angle[bin] > kEmpty &&
                          std::abs(pattern.main.angle[bin] - reflection.twoTheta) > kSameAngle;
  PowderLayer& layer = otherAngle ? pattern.second : pattern.main;
  layer.intensity[bin] += intensity;
  if (layer.angle[bin] < kEmpty) {
    layer.label[bin] = label;
    layer.angle[bin] = reflection.twoTheta;
    if (!otherAngle) {
      pattern.lorentzPolarisation[bin] = reflection.lp;
      pattern.fSquared[bin] = reflection.fSquared;
    }
  }
  maximum = std::max(maximum, layer.intensity[bin]);
}

// Where the reflection falls, or nothing when it lies outside the pattern.
std::optional<Reflection> Place(const PowderPattern& pattern, const CellConstants& cell, int h, int k, int l) {
  const double s = SinSquaredTheta(cell, h, k, l, pattern.wavelength);
  if (s <= 0) return std::nullopt;
  const double theta = std::asin(std::sqrt(s));
  const double twoTheta = 2 * theta / kDegree;
  const int bin = static_cast<int>(twoTheta / pattern.maxTwoTheta * pattern.points);
  if (bin <= 0 || bin >= pattern.points || twoTheta > pattern.maxTwoTheta) return std::nullopt;
  const double cos2Theta = std::cos(2 * theta);
  const double lp = (1 + cos2Theta * cos2Theta) * 0.25 / (std::cos(theta) * s);
  return Reflection{h, k, l, s, twoTheta, bin, lp, 0};
}

class StructureFactors {
 public:
  StructureFactors(const std::vector<CellSite>& sites, const IndexLimits& limits, double wavelength)
      : terms_{GroupByElement(sites, limits)}, limits_{limits}, wavelength_{wavelength} {
    rows_.resize(terms_.size());
    for (const ElementTerms& term : terms_) {
      if (term.element > 1 && !HasFormFactor(term.element)) warnings_.ScattersNothing(term.element);
    }
  }

  // Takes the products along a and b for one row of the box, before its l loop.
  void StartRow(int h, int k) {
    for (std::size_t e = 0; e < terms_.size(); ++e) {
      const ElementTerms& term = terms_[e];
      const std::size_t count = term.occupancy.size();
      rows_[e].resize(count);
      for (std::size_t atom = 0; atom < count; ++atom) {
        rows_[e][atom] = term.occupancy[atom] * term.alongA[(h + limits_.h) * count + atom] *
                         term.alongB[(k + limits_.k) * count + atom];
      }
    }
  }

  double FSquared(int l, double sinSquaredTheta) {
    Complex total;
    for (std::size_t e = 0; e < terms_.size(); ++e) {
      const ElementTerms& term = terms_[e];
      if (term.element <= 1 || !HasFormFactor(term.element)) continue;
      const double f = AtomicFormFactor(term.element, wavelength_, sinSquaredTheta);
      if (f < kLeastFormFactor) warnings_.ScattersNothing(term.element);
      const std::size_t count = term.occupancy.size();
      const Complex* along = &term.alongC[(l + limits_.l) * count];
      Complex sum;
      for (std::size_t atom = 0; atom < count; ++atom) sum += rows_[e][atom] * along[atom];
      total += f * sum;
    }
    return std::norm(total);
  }

 private:
  std::vector<ElementTerms> terms_;
  std::vector<std::vector<Complex>> rows_;
  IndexLimits limits_;
  double wavelength_;
  Warnings warnings_;
};

void WarnOfUnknownCondition(const CellRecord& cell) {
  std::optional<std::string> unknown;
  ReflectionAllowed(0, 0, 0, FindSpaceGroupRecord(cell.setting.Key()), 0, 0, 0, &unknown);
  if (unknown) ShowMessage(*unknown);
}

void Normalise(PowderPattern& pattern, double maximum) {
  if (maximum <= 0) return;
  for (PowderLayer* layer : {&pattern.main, &pattern.second}) {
    for (double& value : layer->intensity) value = value / maximum * 100;
  }
}

}  // namespace

double PowderOptions::UsedMaxTwoTheta() const {
  return maxTwoTheta < 10 || maxTwoTheta > 180 || !std::isfinite(maxTwoTheta) ? 90 : maxTwoTheta;
}

int PowderOptions::UsedPoints() const { return points < 1 ? 100000 : points; }

double SinSquaredTheta(const CellConstants& cell, int h, int k, int l, double wavelength) {
  const auto cosine = [](double degrees) { return static_cast<double>(std::cos(static_cast<long double>(degrees) * kDegree)); };
  const auto sine = [](double degrees) { return static_cast<double>(std::sin(static_cast<long double>(degrees) * kDegree)); };
  const double ca = cosine(cell.alpha), cb = cosine(cell.beta), cg = cosine(cell.gamma);
  const double sa = sine(cell.alpha), sb = sine(cell.beta), sg = sine(cell.gamma);
  const double numerator = h * h * sa * sa / (cell.a * cell.a) + k * k * sb * sb / (cell.b * cell.b) +
                           l * l * sg * sg / (cell.c * cell.c) + 2.0 * k * l / (cell.b * cell.c) * (cb * cg - ca) +
                           2.0 * l * h / (cell.c * cell.a) * (cg * ca - cb) +
                           2.0 * h * k / (cell.a * cell.b) * (ca * cb - cg);
  const double denominator = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
  const double value = 0.25 * wavelength * wavelength * (numerator / denominator);
  return value > 1.0 || value < -1.0 ? 0 : value;
}

PowderPattern ComputePowderPattern(const molData& record, const PowderOptions& options, const Progress& progress) {
  if (!(options.wavelength > 0) || !std::isfinite(options.wavelength)) {
    throw Error{"The wavelength must be a positive number of angstrom."};
  }
  const CellContents contents = ContentsOfCell(record);
  if (options.UsedPoints() > kMostPoints) throw Error{fmt::sprintf("A pattern has at most %d points.", kMostPoints)};
  PowderPattern pattern{.wavelength = options.wavelength,
                        .maxTwoTheta = options.UsedMaxTwoTheta(),
                        .points = options.UsedPoints()};
  ResetLayer(pattern.main, pattern.points);
  ResetLayer(pattern.second, pattern.points);
  pattern.lorentzPolarisation.assign(pattern.points, 0);
  pattern.fSquared.assign(pattern.points, 0);
  WarnOfUnknownCondition(contents.cell);

  const CellConstants& cell = contents.cell.Constants();
  const IndexLimits limits = LimitsOf(cell, pattern.wavelength, pattern.maxTwoTheta);
  const double tableEntries = static_cast<double>(contents.sites.size()) * (2.0 * (limits.h + limits.k + limits.l) + 3);
  if (tableEntries > kMostPhases) {
    throw Error{fmt::sprintf("Reflections up to (%d %d %d) are too many to compute: choose a longer wavelength or a "
                             "smaller angle.", limits.h, limits.k, limits.l)};
  }
  StructureFactors factors{contents.sites, limits, pattern.wavelength};
  double maximum = 0;
  // Half the box, (h k l) before (0 0 0) in the order h, k, l; each reflection stands for its Friedel pair too.
  for (int h = -limits.h; h <= 0; ++h) {
    ReportProgress(progress, (h + limits.h) / (limits.h + 1.0));
    for (int k = -limits.k; k <= (h < 0 ? limits.k : 0); ++k) {
      bool rowStarted = false;
      for (int l = -limits.l; l <= (h < 0 || k < 0 ? limits.l : -1); ++l) {
        std::optional<Reflection> reflection = Place(pattern, cell, h, k, l);
        if (!reflection) continue;
        if (!rowStarted) factors.StartRow(h, k);
        rowStarted = true;
        reflection->fSquared = factors.FSquared(l, reflection->sinSquared);
        AddReflection(pattern, *reflection, maximum);
      }
    }
  }
  Normalise(pattern, maximum);
  return pattern;
}

PropertyItem PowderPatternItem(const PowderPattern& pattern, std::string name) {
  PropertyItem item{.type = PropertyType::Diffraction,
                    .name = std::move(name),
                    .title = "Diffractogramm",
                    .xLabel = "2 Theta",
                    .yLabel = "rel.Intensity",
                    .canvasWidth = PropertyItem::kAnalysisCanvasWidth,
                    .canvasHeight = PropertyItem::kAnalysisCanvasHeight};
  PropertySeries& series = item.record.AddCurve("Intensity", {0}, {0});
  series.pointLabels.emplace_back();
  const auto add = [&](double x, double y, const std::string& label) {
    series.x.push_back(x);
    series.y.push_back(y);
    series.pointLabels.push_back(label);
  };
  for (int i = 1; i < pattern.points; ++i) {
    add(pattern.AngleOfBin(i), pattern.main.intensity[i], pattern.main.label[i]);
    if (pattern.second.intensity[i] > 0.0001) add(pattern.AngleOfBin(i), pattern.second.intensity[i], pattern.second.label[i]);
  }
  item.record.SetWindowFromData();
  item.record.xRange = Interval{10, pattern.maxTwoTheta};
  item.record.yRange = Interval{0, 100};
  return item;
}

std::string PowderListing(const PowderPattern& pattern) {
  constexpr double kShown = 0.001;
  std::string text;
  for (int i = 0; i < pattern.points; ++i) {
    const double angle = pattern.AngleOfBin(i);
    if (pattern.main.intensity[i] > kShown) {
      text += fmt::sprintf("%8.3f %10.3f  %s %10.2f %10.3f\n", angle, pattern.main.intensity[i], pattern.main.label[i],
                           pattern.lorentzPolarisation[i], pattern.fSquared[i]);
    }
    if (pattern.second.intensity[i] > kShown) {
      text += fmt::sprintf("%8.3f %10.3f  %s %10.2f %10.3f\n", angle, pattern.second.intensity[i],
                           pattern.second.label[i], 0.0, 0.0);
    }
  }
  return text;
}

std::string BroadenedPowderListing(const PowderPattern& pattern) {
  constexpr double kWidth = 0.46209812037329684;  // ln 2 / 1.5, in bins
  constexpr int kReach = 100;
  std::vector<double> weights(2 * kReach);
  for (int k = 0; k < 2 * kReach; ++k) weights[k] = std::exp(-std::pow((kReach - k) * kWidth, 2)) * 1000;
  std::string text;
  for (int m = 0; m < pattern.points; ++m) {
    double sum = 0;
    for (int k = 0; k < 2 * kReach; ++k) {
      const int t = m - kReach + k;
      if (t < 0 || t >= pattern.points) continue;
      sum += weights[k] * (pattern.main.intensity[t] + pattern.second.intensity[t]);
    }
    text += fmt::sprintf("%f %f\n", pattern.AngleOfBin(m), sum);
  }
  return text;
}

double WavelengthOfEntry(std::string_view entry) {
  const std::size_t open = entry.find('(');
  if (open == std::string_view::npos) return 0;
  const std::string_view inside = entry.substr(open + 1);
  return ParseDouble(inside.substr(0, inside.find(')'))).value_or(0);  // the tubes' own entries, which read
}

}  // namespace osprey::diffract
