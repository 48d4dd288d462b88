#include "export/symmetric_contents.h"

#include <algorithm>

#include "base/neighbour_grid.h"
#include "geometry/crystal.h"

namespace osprey {
namespace {

constexpr double kSameImage = 0.05;  // angstrom: two images of a site are one
constexpr double kSameAtom = 0.01;   // an atom that is shown lies on an image

// From `from` to the lattice image of `to` with the nearest fractions.
Vector3 FractionalOffset(const Vector3& from, const Vector3& to) { return to - from - Round(to - from); }

bool Coincide(const CellRecord& cell, const Vector3& a, const Vector3& b) {
  return cell.ToCartesian(FractionalOffset(a, b)).Length() < kSameImage;
}

bool FitsMetric(const CellRecord& cell, const SymOp& operation) {
  const Matrix3 rotation = CartesianRotation(cell, operation);
  const Matrix3 error = rotation * rotation.Transposed() - Matrix3::Identity();
  return std::ranges::all_of(error.rows, [](const Vector3& row) { return row.Length() < 2e-3; });
}

bool HaveSameOperations(const SpaceGroupSetting& a, const SpaceGroupSetting& b) {
  return std::ranges::is_permutation(AllOperations(a), AllOperations(b));
}

// The images of all sites, to be compared with the atoms shown.
class Expansion {
 public:
  explicit Expansion(SymmetricContents& contents) : contents_{contents}, places_{kSameAtom, contents.cell.Vectors()} {}

  // Passes over a site that only repeats an earlier one.
  void AddSite(const AtomRecord& site) {
    const Vector3 fractional = site.GetPosition(0);
    const Vector3 position = contents_.cell.ToCartesian(fractional);
    if (site.occupancy >= 1 && ImageAt(position, site.element)) return;
    bool isSiteItself = true;
    for (const Vector3& image : contents_.Orbit(fractional)) {
      places_.Add(contents_.cell.ToCartesian(image));
      images_.push_back({contents_.sites.size(), std::exchange(isSiteItself, false)});
    }
    contents_.sites.push_back({&site, position, fractional});
  }

  // False for an atom that lies on no image. A site takes its values from the atom shown in its place.
  bool Count(const ExportAtom& atom) {
    Image* image = ImageAt(atom.position, atom.element());
    if (!image || atom.atom->Extras().displacement != Vector3{}) return false;
    if (++image->count == 1 && image->isSiteItself) contents_.sites[image->site].atom = atom.atom;
    return true;
  }

  bool EachImageCounts(long count) const {
    return std::ranges::all_of(images_, [&](const Image& image) { return image.count == count; });
  }

 private:
  struct Image {
    std::size_t site;
    bool isSiteItself;
    long count = 0;
  };

  Image* ImageAt(const Vector3& position, int element) {
    const auto isLike = [&](int index) { return contents_.sites[images_[index].site].element() == element; };
    const auto found = places_.FindNearest(position, isLike);
    return found ? &images_[found->index] : nullptr;
  }

  SymmetricContents& contents_;
  NeighbourGrid places_;
  std::vector<Image> images_;
};

// Fills in the sites; false when they do not give the atoms shown.
bool FindSites(const molData& record, SymmetricContents& contents) {
  Expansion expansion{contents};
  for (const AtomRecord& site : record.CurrentStep().baseAtoms) {
    if (!site.IsGhost() && site.IsShown(0)) expansion.AddSite(site);
  }
  const auto isImage = [&](const ExportAtom& atom) { return atom.atom->IsGhost() || expansion.Count(atom); };
  if (!HasWholeCells(record.cell->range)) return std::ranges::all_of(ShownAtoms(record), isImage);
  const Vector3 cells = Round(record.cell->range.Width());
  return std::ranges::all_of(CollectPeriodicContents(record).atoms, isImage) &&
         expansion.EachImageCounts(std::lround(cells.x * cells.y * cells.z));
}

}  // namespace

std::vector<Vector3> SymmetricContents::Orbit(const Vector3& fractional) const {
  std::vector<Vector3> orbit;
  for (const SymOp& operation : operations) {
    const Vector3 image = operation.Apply(fractional);
    if (std::ranges::none_of(orbit, [&](const Vector3& other) { return Coincide(cell, image, other); })) {
      orbit.push_back(image);
    }
  }
  return orbit;
}

Vector3 SymmetricContents::OnSpecialPosition(const Vector3& fractional) const {
  Vector3 sum;
  int count = 0;
  for (const SymOp& operation : operations) {
    const Vector3 image = operation.Apply(fractional);
    if (!Coincide(cell, fractional, image)) continue;
    sum += FractionalOffset(fractional, image);
    ++count;
  }
  return Snapped(fractional + sum / count);
}

SymmetricContents CollectP1Contents(const molData& record) {
  PeriodicContents contents = MadeRightHanded(CollectPeriodicContents(record));
  for (ExportAtom& atom : contents.atoms) atom.fractional = Snapped(atom.fractional);
  return {contents.cell, {SymOp{}}, std::move(contents.atoms)};
}

SymmetricContents CollectSymmetricContents(const molData& record, SettingTest canWrite) {
  const CellRecord& cell = RequireCell(record);
  const bool hasSites = !record.CurrentStep().baseAtoms.empty() && !record.vibration.shown;
  const bool isGroup =
      cell.setting.number >= 1 && cell.setting.number <= kSpaceGroupCount && SettingExists(cell.setting);
  if (hasSites && isGroup && cell.Vectors().Determinant() > 0 && (!canWrite || canWrite(cell.setting))) {
    SymmetricContents contents{cell, AllOperations(cell.setting)};
    const auto fits = [&](const SymOp& operation) { return FitsMetric(cell, operation); };
    if (std::ranges::all_of(contents.operations, fits) && FindSites(record, contents)) return contents;
  }
  return CollectP1Contents(record);
}

SymmetricContents InSecondOrigin(SymmetricContents contents) {
  SpaceGroupSetting& setting = contents.cell.setting;
  if (!HasTwoOrigins(setting) || setting.originChoice != 1) return contents;
  for (ExportAtom& site : contents.sites) {
    site.fractional += OriginShift(setting);
    site.position = contents.cell.ToCartesian(site.fractional);
  }
  setting.originChoice = 2;
  contents.operations = AllOperations(setting);
  return contents;
}

bool HasStandardAxes(const SpaceGroupSetting& setting) {
  return HaveSameOperations(setting, {setting.number, HasTwoOrigins(setting) ? setting.originChoice : 1});
}

bool IsToldBySymbol(const SpaceGroupSetting& setting) {
  if (IsRhombohedralGroup(setting.number)) return true;
  SpaceGroupSetting written = setting;
  if (HasTwoOrigins(setting)) written.originChoice = 2;
  const std::optional<SpaceGroupSetting> read = ParseSpaceGroupText(SettingSymbol(written));
  return read && HaveSameOperations(*read, written);
}

}  // namespace osprey
