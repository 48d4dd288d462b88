#include "geometry/crystal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "base/error.h"
#include "base/neighbour_grid.h"
#include "base/text.h"
#include "geometry/bonds.h"
#include "geometry/lattice.h"
#include "geometry/outline.h"
#include "geometry/steps.h"
#include "geometry/translations.h"

namespace osprey::inline GeometryTools {
namespace {

constexpr double kMergeDistance = 0.5;  // angstrom
// Disordered sites lie closer together than bonded atoms can, so their images merge only where they coincide.
constexpr double kPartialMergeDistance = 0.05;
constexpr double kFoldMargin = 0.002;
constexpr double kFaceSnap = 1e-4;

bool IsFullyOccupied(const AtomRecord& atom) { return atom.occupancy > 0.9999; }

double Fold(double x) {
  if (x > 1 + kFoldMargin) return x - std::ceil(x - 1 - kFoldMargin);
  if (x < -kFoldMargin) return x + std::ceil(-kFoldMargin - x);
  return x;
}

// Published sites have few decimals, so one on a face can miss it slightly.
Vector3 SnapToFaces(Vector3 fractional) {
  for (int axis = 0; axis < 3; ++axis) {
    const double face = std::abs(std::round(fractional[axis]));
    if (std::abs(fractional[axis] - face) < kFaceSnap) fractional[axis] = face;
  }
  return fractional;
}

// Moments are axial vectors whose images depend on the magnetic group, so they stay as they are.
void TurnTensorsAndArrows(AtomRecord& atom, const Matrix3& rotation) {
  const auto turn = [&](TensorRecord& tensor) { tensor = rotation * tensor * rotation.Transposed(); };
  for (Vector3& force : atom.forces) force = rotation * force;
  if (!atom.HasExtras()) return;
  AtomExtras& extras = atom.MutableExtras();
  std::ranges::for_each(extras.tensors, turn);
  if (extras.bornCharge) turn(*extras.bornCharge);
  if (extras.calculatedTensor) turn(*extras.calculatedTensor);
  for (EfgEntry& entry : extras.efg) {
    for (Vector3& axis : entry.axes) axis = rotation * axis;
    entry.major = rotation * entry.major;
  }
}

struct Image {
  int site;
  int operation;
  Vector3 fractional;
};

// Reckoned before any image is made, or reached while they are made.
[[noreturn]] void RefuseImages(const std::vector<AtomRecord>& sites, const std::vector<SymOp>& operations,
                               bool whileMaking) {
  const std::string_view make = whileMaking ? "make more than %.0f atoms in the range shown, where the program shows "
                                              "%.0f at most."
                                            : "make more atoms in the range shown than the %.0f that the program "
                                              "shows at most.";
  throw TooLargeToShow{Sprintf("The crystal is too large to show: %d sites and %d symmetry operations ", sites.size(),
                               operations.size()) +
                       Sprintf(make, kMostAtomsShown, kMostAtomsShown)};
}

// The images that do not fall onto an earlier one, site by site. Past `mostImages` the crystal is refused before
// any atom is made.
std::vector<Image> DistinctImages(const std::vector<AtomRecord>& sites, const CellRecord& cell,
                                  const std::vector<SymOp>& operations, bool sameElement, double mostImages) {
  std::vector<Image> images;
  NeighbourGrid grid{kMergeDistance, cell.Vectors()};
  const CellRange mergeBox{.min = {}, .max = {}};
  const double mergeFraction = kMergeDistance / cell.LongestLength();

  const auto isTaken = [&](const AtomRecord& site, const Vector3& place) {
    bool taken = false;
    grid.ForEachNear(place, [&](const NeighbourGrid::Neighbour& near) {
      const AtomRecord& other = sites[images[near.index].site];
      if (!IsFullyOccupied(site) || !IsFullyOccupied(other)) {
        taken |= &other == &site && near.offset.Length() < kPartialMergeDistance;
      } else if (site.IsGhost() == other.IsGhost() && (!sameElement || other.element == site.element)) {
        taken |= mergeBox.Holds(cell.ToFractional(near.offset), mergeFraction);
      }
    });
    return taken;
  };

  for (int site = 0; site < std::ssize(sites); ++site) {
    if (!sites[site].HasPosition(0)) continue;
    for (int operation = 0; operation < std::ssize(operations); ++operation) {
      const auto apply = operations.size() > 1 ? ApplySymmetryOperationSnapped : ApplySymmetryOperation;
      const Vector3 fractional = apply(operations[operation], sites[site].GetPosition(0));
      const Vector3 place = cell.ToCartesian(fractional);
      if (isTaken(sites[site], place)) continue;
      if (static_cast<double>(images.size()) + 1 > mostImages) RefuseImages(sites, operations, true);
      grid.Add(place);
      images.push_back({site, operation, fractional});
    }
  }
  return images;
}

AtomRecord AtomOfSite(const std::vector<AtomRecord>& sites, int site, const Vector3& position, int frame) {
  AtomRecord atom = sites[site].CopyFrame(0, frame);
  atom.SetPosition(frame, position);
  atom.parentNumber.reset();
  atom.isLatticeImage = false;
  if (atom.fileIndex < 0) atom.fileIndex = site;
  return atom;
}

void ShowCrystal(molData& record, const CellRecord& cell, std::vector<AtomRecord> atoms, BondForce force) {
  record.cell = cell;
  if (record.CurrentStep().lattice) record.CurrentStep().lattice = cell.Vectors();
  record.ReplaceAtoms(std::move(atoms));
  record.CurrentStep().bondsSetByHand = false;
  record.display.showCell = true;
  RenumberAtoms(record, {.force = force});
  BuildBonds(record, {.force = force});
  ComputeStructureExtent(record);
}

// The operations in fractional coordinates on new axes, whose rows are given in terms of the old ones.
std::optional<std::vector<SymOp>> OperationsOnAxes(const std::vector<SymOp>& operations, const Matrix3& axes) {
  const std::optional<Matrix3> inverse = Invert3x3(axes);
  if (!inverse) return std::nullopt;
  // A row of fractional coordinates x becomes x * inverse, so a column becomes q * x.
  const Matrix3 q = inverse->Transposed();
  std::vector<SymOp> changed;
  for (const SymOp& operation : operations) {
    const std::optional<SymOp> turned =
        SymOp::From(q * operation.Rotation() * axes.Transposed(), q * operation.Translation());
    if (!turned) return std::nullopt;
    changed.push_back(*turned);
  }
  std::ranges::sort(changed);
  return changed;
}

// Monoclinic cell choices share the origin and the unique axis. In the plane of the other two axes, u and w, each
// choice takes the axes (w, -u - w) of the one before; which of the two is u depends on the setting, so both
// orders are tried against the operations.
std::optional<Matrix3> CellChoiceAxes(const SpaceGroupSetting& from, const SpaceGroupSetting& to) {
  const int unique = UniqueAxis(from).value();
  const int first = (unique + 1) % 3, second = (unique + 2) % 3;
  std::vector<SymOp> wanted = AllOperations(to);
  std::ranges::sort(wanted);
  for (const auto& [u, w] : {std::pair{second, first}, std::pair{first, second}}) {
    for (const bool backwards : {false, true}) {
      Matrix3 axes = Matrix3::Identity();
      axes[u] = backwards ? (Matrix3::Identity()[u] + Matrix3::Identity()[w]) * -1 : Matrix3::Identity()[w];
      axes[w] = backwards ? Matrix3::Identity()[u] : (Matrix3::Identity()[u] + Matrix3::Identity()[w]) * -1;
      if (OperationsOnAxes(AllOperations(from), axes) == wanted) return axes;
    }
  }
  return std::nullopt;
}

// The same crystal on new axes, whose rows are given in terms of the old ones.
void ChangeAxes(molData& record, const Matrix3& axes) {
  const Matrix3 inverse = Invert3x3(axes).value();
  record.cell->SetVectors(axes * record.cell->Vectors());
  for (StepData& step : record.steps) {
    if (step.lattice) step.lattice = axes * *step.lattice;
    for (AtomRecord& site : step.baseAtoms) {
      if (site.HasPosition(0)) site.SetPosition(0, WrapIntoCell(site.GetPosition(0) * inverse));
    }
  }
}

// The sites counted so far, each filed under every bin that its merging sphere reaches, so that a place is looked up
// in its own bin alone: the count of a large crystal looks up millions of images and files only the sites they pass.
class EarlierSites {
 public:
  EarlierSites(const CellRecord& cell, std::size_t sites) : cell_{cell}, places_(sites) {
    for (int axis = 0; axis < 3; ++axis) {
      const double height = 1 / cell.Inverse().Column(axis).Length();
      bins_[axis] = static_cast<std::int64_t>(std::clamp(std::floor(height / (2 * kMergeDistance)), 1.0, 1e5));
      reach_[axis] = kMergeDistance / height;
    }
  }

  void Add(int index, const Vector3& fractional) {
    places_[index] = WrapIntoCell(fractional);
    std::array<std::int64_t, 3> low{}, high{};
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = static_cast<std::int64_t>(std::floor((places_[index][axis] - reach_[axis]) * bins_[axis]));
      high[axis] = std::min(static_cast<std::int64_t>(std::floor((places_[index][axis] + reach_[axis]) * bins_[axis])),
                            low[axis] + bins_[axis] - 1);
    }
    for (std::int64_t i = low[0]; i <= high[0]; ++i)
      for (std::int64_t j = low[1]; j <= high[1]; ++j)
        for (std::int64_t k = low[2]; k <= high[2]; ++k) {
          int& head = heads_[Key({i, j, k})];
          filed_.push_back({index, head - 1});
          head = static_cast<int>(filed_.size());
        }
  }

  // Calls `visit` with each site within the merging distance of the place.
  template <class Visit>
  void ForEachNear(const Vector3& fractional, const Visit& visit) const {
    const Vector3 place = WrapIntoCell(fractional);
    std::array<std::int64_t, 3> bin{};
    for (int axis = 0; axis < 3; ++axis) bin[axis] = static_cast<std::int64_t>(std::floor(place[axis] * bins_[axis]));
    const auto head = heads_.find(Key(bin));
    for (int entry = head == heads_.end() ? -1 : head->second - 1; entry >= 0; entry = filed_[entry].next) {
      const Vector3& other = places_[filed_[entry].index];
      if (NearestImage(cell_, cell_.ToCartesian(other - place)).Length() <= kMergeDistance) visit(filed_[entry].index);
    }
  }

 private:
  struct Entry {
    int index;
    int next;  // the entry filed before it in the same bin, or -1
  };

  std::uint64_t Key(const std::array<std::int64_t, 3>& bin) const {
    std::uint64_t key = 0;
    for (int axis = 0; axis < 3; ++axis)
      key = key * 100'003 + static_cast<std::uint64_t>((bin[axis] % bins_[axis] + bins_[axis]) % bins_[axis]);
    return key;
  }

  const CellRecord& cell_;
  std::array<std::int64_t, 3> bins_{};
  Vector3 reach_;
  std::vector<Vector3> places_;
  std::unordered_map<std::uint64_t, int> heads_;  // the last entry of each bin, from 1
  std::vector<Entry> filed_;
};

// As many images as the operations, divided by the number of them that leave the site in its place.
double OrbitSize(const AtomRecord& site, const CellRecord& cell, const std::vector<SymOp>& operations) {
  const double merge = IsFullyOccupied(site) ? kMergeDistance : kPartialMergeDistance;
  const Vector3 place = site.GetPosition(0);
  int staying = 0;
  for (const SymOp& operation : operations) {
    Vector3 shift = operation.Apply(place) - place;
    for (int axis = 0; axis < 3; ++axis) shift[axis] -= std::round(shift[axis]);
    staying += cell.ToCartesian(shift).Length() < merge ? 1 : 0;
  }
  return static_cast<double>(operations.size()) / std::max(staying, 1);
}

// The images of every site counted by itself, with no search: no fewer than ImagesWithoutMaking counts. Up to the
// first count past `mostImages`.
double OrbitsWithoutRepeats(const std::vector<AtomRecord>& sites, const CellRecord& cell,
                            const std::vector<SymOp>& operations, double mostImages) {
  double images = 0;
  for (std::size_t i = 0; i < sites.size() && images <= mostImages; ++i)
    images += sites[i].HasPosition(0) ? OrbitSize(sites[i], cell, operations) : 0;
  return images;
}

}  // namespace

double ImagesWithoutMaking(const std::vector<AtomRecord>& sites, const CellRecord& cell,
                           const std::vector<SymOp>& operations, bool sameElement, double mostImages) {
  std::vector<Vector3> places;
  for (const AtomRecord& site : sites) places.push_back(site.HasPosition(0) ? site.GetPosition(0) : Vector3{});
  // A site's images are looked up among the sites before it only: the count stops past the bound, so the search never
  // grows with the sites after that, however many and close they are.
  EarlierSites earlier{cell, sites.size()};
  const auto repeatsEarlierSite = [&](int index) {
    const AtomRecord& site = sites[index];
    if (!IsFullyOccupied(site)) return false;
    return std::ranges::any_of(operations, [&](const SymOp& operation) {
      bool repeats = false;
      earlier.ForEachNear(operation.Apply(places[index]), [&](int near) {
        const AtomRecord& other = sites[near];
        repeats |= site.IsGhost() == other.IsGhost() && (!sameElement || other.element == site.element);
      });
      return repeats;
    });
  };
  double images = 0;
  for (int index = 0; index < std::ssize(sites) && images <= mostImages; ++index) {
    if (sites[index].HasPosition(0) && !repeatsEarlierSite(index)) images += OrbitSize(sites[index], cell, operations);
    if (sites[index].HasPosition(0) && IsFullyOccupied(sites[index])) earlier.Add(index, places[index]);
  }
  return images;
}

void ReplicateIntoRange(std::vector<AtomRecord>& atoms, const CellRecord& cell, int frame, double tolerance) {
  CheckRange(cell.range, tolerance, static_cast<double>(atoms.size()));
  const std::size_t cellAtoms = atoms.size();
  for (std::size_t i = 0; i < cellAtoms; ++i) {
    const Vector3 position = atoms[i].GetPosition(frame);
    bool inRange = false;
    for (const Translation& translation : TranslationsIntoRange(cell.ToFractional(position), cell.range, tolerance)) {
      if (translation == Translation{}) {
        inRange = true;
        continue;
      }
      AtomRecord image = atoms[i];
      image.SetPosition(frame, position + cell.ToCartesian(ToVector(translation)));
      image.parentNumber = atoms[i].parentNumber.value_or(atoms[i].number);
      image.number = static_cast<int>(atoms.size()) + 1;
      image.isLatticeImage = true;
      atoms.push_back(std::move(image));
    }
    if (!inRange && atoms[i].IsShown(frame)) {
      atoms[i].SwitchFrameFlags(AtomFlag::Shown, frame, false);
      atoms[i].AddFrameFlags(AtomFlag::OutOfRange, frame);
    }
  }
}

void DetectRhombohedralAxes(CellRecord& cell) {
  constexpr int kFirstTrigonal = 143, kLastHexagonal = 194;
  constexpr double kSameAngle = 0.01;    // degrees
  constexpr double kSameLength = 0.001;  // angstrom
  if (cell.setting.number < kFirstTrigonal || cell.setting.number > kLastHexagonal) return;
  const CellConstants& k = cell.Constants();
  const auto same = [](double x, double y, double tolerance) { return std::abs(x - y) < tolerance; };
  const bool hasRhombohedralSetting = SettingExists({.number = cell.setting.number, .axisChoice = AxisChoice::Second});
  if (!hasRhombohedralSetting || (same(k.gamma, 120, kSameAngle) && same(k.alpha, 90, kSameAngle))) {
    cell.setting.axisChoice = AxisChoice::Standard;
  } else if (same(k.a, k.b, kSameLength) && same(k.a, k.c, kSameLength) && same(k.alpha, k.beta, kSameAngle) &&
             same(k.alpha, k.gamma, kSameAngle)) {
    cell.setting.axisChoice = AxisChoice::Second;
  }
}

void ApplySpaceGroupSetting(CellRecord& cell, const SpaceGroupSetting& setting) {
  CellRecord changed = cell;
  changed.setting = setting;
  DetectRhombohedralAxes(changed);
  if (!SettingExists(changed.setting)) {
    throw Error{Sprintf("Couldn't find specified spacegroup symmetries!\nPlease report the following number: %d",
                        changed.setting.Key())};
  }
  cell = std::move(changed);
}

std::vector<SymOp> CellOperations(const CellRecord& cell) {
  CellRecord applied = cell;
  ApplySpaceGroupSetting(applied, cell.setting);
  return AllOperations(applied.setting);
}

int CycleOriginChoice(molData& record, bool transformAtoms) {
  if (!record.cell) throw Error{"No crystallographic data found!"};
  const SpaceGroupSetting from = record.cell->setting;
  const SpaceGroupSetting next = NextOriginChoice(from);
  const bool wraps = next.originChoice < from.originChoice;
  if (transformAtoms && UniqueAxis(from)) {
    // Another monoclinic cell choice describes the same crystal only on other axes.
    const std::optional<Matrix3> axes = CellChoiceAxes(from, next);
    if (!axes) throw Error{"The atoms cannot be taken to the next cell choice."};
    ChangeAxes(record, *axes);
  } else if (transformAtoms) {
    const Vector3 shift = OriginShift(next) * (wraps ? -1 : 1);
    for (StepData& step : record.steps) {
      for (AtomRecord& site : step.baseAtoms) {
        if (site.HasPosition(0)) site.SetPosition(0, site.GetPosition(0) + shift);
      }
    }
  }
  record.cell->setting = next;
  return next.originChoice;
}

Vector3 ApplySymmetryOperation(const SymOp& operation, const Vector3& fractional) {
  const Vector3 image = operation.Apply(fractional);
  return {Fold(image.x), Fold(image.y), Fold(image.z)};
}

Vector3 ApplySymmetryOperationSnapped(const SymOp& operation, const Vector3& fractional) {
  return SnapToFaces(ApplySymmetryOperation(operation, fractional));
}

void AddCentringImages(std::vector<AtomRecord>& sites, AtomRecord site, const CellRecord& cell, bool sameElement) {
  const Vector3 start = site.GetPosition(0);
  site.parentNumber = site.number;
  for (const SymOp& operation : CellOperations(cell)) {
    if (operation.matrix != SymOp{}.matrix || operation == SymOp{}) continue;
    const Vector3 image = WrapIntoCell(operation.Apply(start));
    const auto takesPlace = [&](const AtomRecord& other) {
      return (!sameElement || other.element == site.element) &&
             NearestImage(cell, cell.ToCartesian(other.GetPosition(0) - image)).Length() < kMergeDistance;
    };
    if (IsFullyOccupied(site) && std::ranges::any_of(sites, takesPlace)) continue;
    site.SetPosition(0, image);
    site.number = static_cast<int>(sites.size()) + 1;
    sites.push_back(site);
  }
}

Matrix3 CartesianRotation(const CellRecord& cell, const SymOp& operation) {
  return cell.Vectors().Transposed() * operation.Rotation() * cell.Inverse().Transposed();
}

std::vector<AtomRecord> FillCellBySymmetry(const std::vector<AtomRecord>& sites, const CellRecord& cell,
                                           const FillOptions& options) {
  const std::vector<SymOp> operations = CellOperations(cell);
  const double mostImages = MostAtomsInCell(options.withRange ? cell.range : CellRange{}, options.rangeTolerance);
  // A cell of 10^5 sites in F m -3 m would take 10^7 atoms, many gigabytes and half a minute before it is refused. Only
  // where the sites' own orbits pass the bound does it take the search for sites that repeat others.
  if (OrbitsWithoutRepeats(sites, cell, operations, mostImages) > mostImages &&
      ImagesWithoutMaking(sites, cell, operations, options.sameElement, mostImages) > mostImages)
    RefuseImages(sites, operations, false);
  const std::vector<Image> images = DistinctImages(sites, cell, operations, options.sameElement, mostImages);

  std::vector<AtomRecord> atoms, others;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const Image& image = images[i];
    AtomRecord atom = AtomOfSite(sites, image.site, cell.ToCartesian(image.fractional), options.frame);
    if (image.operation > 0) TurnTensorsAndArrows(atom, CartesianRotation(cell, operations[image.operation]));
    const bool representsSite = i == 0 || images[i - 1].site != image.site;
    if (!representsSite) atom.parentNumber = static_cast<int>(atoms.size());
    (representsSite ? atoms : others).push_back(std::move(atom));
  }
  std::ranges::move(others, std::back_inserter(atoms));
  for (int number = 0; AtomRecord & atom : atoms) atom.number = ++number;

  if (options.withRange) ReplicateIntoRange(atoms, cell, options.frame, options.rangeTolerance);
  return atoms;
}

void RebuildCrystal(molData& record, bool asMolecularCrystal) {
  if (!record.cell) throw Error{"No crystallographic data found!"};
  const CellRecord cell = *record.cell;
  if (!asMolecularCrystal) return ApplyCellToStructure(record, cell);

  const std::vector<AtomRecord>& sites = record.CurrentStep().baseAtoms;
  std::vector<AtomRecord> atoms;
  for (int site = 0; site < std::ssize(sites); ++site) {
    if (!sites[site].HasPosition(0)) continue;
    atoms.push_back(AtomOfSite(sites, site, cell.ToCartesian(sites[site].GetPosition(0)), record.Frame()));
  }
  ShowCrystal(record, cell, std::move(atoms), BondForce::Always);
}

void ApplyCellToStructure(molData& record, const CellRecord& cell, double rangeTolerance) {
  CellRecord applied = cell;
  ApplySpaceGroupSetting(applied, cell.setting);
  const FillOptions options{.frame = record.Frame(), .rangeTolerance = rangeTolerance};
  ShowCrystal(record, applied, FillCellBySymmetry(record.CurrentStep().baseAtoms, applied, options), record.bondForce);
}

void ResetDisplayRange(molData& record) {
  if (!record.cell) throw Error{"No crystallographic data found!"};
  CellRecord cell = *record.cell;
  cell.range = {};
  ApplyCellToStructure(record, cell);
}

}  // namespace osprey::inline GeometryTools
