#include "tools/crystal/group_transition.h"

#include <cmath>
#include <utility>

#include "base/error.h"
#include "base/neighbour_grid.h"
#include "base/text.h"
#include "geometry/crystal.h"
#include "geometry/lattice.h"
#include "geometry/reduce.h"
#include "preferences/elements.h"
#include "tools/crystal/cell_rules.h"

namespace osprey {
namespace {

constexpr double kLengthTolerance = 1e-3;  // relative
constexpr double kAngleTolerance = 0.01;   // degrees
constexpr double kFaceSnap = 1e-4;         // a coordinate this close to 1 goes to the lower face

bool Fits(const CellConstants& constants, const SpaceGroupSetting& setting) {
  const CellConstants imposed = ImposeCrystalSystem(constants, setting);
  for (int index = 0; index < std::ssize(kCellConstants); ++index) {
    const double have = constants.*kCellConstants[index];
    const double need = imposed.*kCellConstants[index];
    const double tolerance = index < 3 ? kLengthTolerance * std::abs(need) : kAngleTolerance;
    if (std::abs(have - need) > tolerance) return false;
  }
  return true;
}

double Folded(double coordinate) {
  coordinate -= std::floor(coordinate);
  return coordinate > 1 - kFaceSnap ? coordinate - 1 : coordinate;
}

// Whether a site of `atom`'s element and occupancy stands within `reach` of `place` on every axis (fractional
// coordinates of the grid's sites).
bool HasLikeSiteNear(const NeighbourGrid& places, const std::vector<AtomRecord>& sites, const AtomRecord& atom,
                     const Vector3& place, double reach) {
  bool found = false;
  places.ForEachNear(place, [&](const NeighbourGrid::Neighbour& near) {
    const AtomRecord& other = sites[near.index];
    found = found || (other.element == atom.element && other.occupancy == atom.occupancy &&
                      std::abs(near.offset.x) < reach && std::abs(near.offset.y) < reach &&
                      std::abs(near.offset.z) < reach);
  });
  return found;
}

// The atoms shown in the frame, fractional in the cell, as sites; like atoms closer than the tolerance become one.
std::vector<AtomRecord> SitesOfCell(const molData& record, const CellRecord& cell, double tolerance) {
  const int frame = record.Frame();
  std::vector<AtomRecord> sites;
  NeighbourGrid places{std::max(tolerance * std::sqrt(3.0), 1e-9), Matrix3::Identity()};
  for (const AtomRecord& atom : record.atoms) {
    if (!atom.IsShown(frame)) continue;
    const Vector3 raw = cell.ToFractional(atom.GetPosition(frame));
    const Vector3 place{Folded(raw.x), Folded(raw.y), Folded(raw.z)};
    if (HasLikeSiteNear(places, sites, atom, place, tolerance)) continue;
    places.Add(place);
    AtomRecord& site = sites.emplace_back(atom.CopyFrame(frame));
    site.SetPosition(0, place);
    site.ResetExtra(&AtomExtras::displacement);
    site.ResetExtra(&AtomExtras::animationPositions);
    site.ResetExtra(&AtomExtras::vibrationArrow);
    site.picked = false;
    site.fileIndex = -1;
    site.SetNumber(static_cast<int>(sites.size()));
  }
  return sites;
}

// The first site that an operation of the cell's group carries to where no atom of its element and occupancy
// stands: then the crystal, in this cell, lacks the group's symmetry, and filling the cell would put atoms on
// atoms. A subgroup whose conventional cell is another one (Fm-3m to I4/mmm) fails here in the old cell.
void RequireSymmetryOfGroup(const std::vector<AtomRecord>& sites, const CellRecord& cell, double tolerance) {
  const double reach = std::max(tolerance, kFaceSnap);
  NeighbourGrid places{reach * std::sqrt(3.0), Matrix3::Identity()};
  for (const AtomRecord& site : sites) places.Add(site.GetPosition(0));
  for (const SymOp& operation : AllOperations(cell.setting)) {
    for (const AtomRecord& site : sites) {
      const Vector3 image = operation.Apply(site.GetPosition(0));
      if (HasLikeSiteNear(places, sites, site, image, reach)) continue;
      const Vector3 at = site.GetPosition(0);
      const std::string element{ElementSymbol(site.element)};
      throw Error{Sprintf("The crystal in this cell does not have the symmetry of %s:\n"
                          "%s carries %s at %.4f %.4f %.4f to %.4f %.4f %.4f, where no such %s stands.\n"
                          "This step needs another cell, which is not made here.",
                          std::string{GetSpaceGroupInfo(cell.setting.number).symbol}, operation.Triplet(), element,
                          at.x, at.y, at.z, Folded(image.x), Folded(image.y), Folded(image.z), element)};
    }
  }
}

}  // namespace

SpaceGroupSetting SettingThatFits(const CellConstants& constants, int group) {
  const SpaceGroupInfo& info = GetSpaceGroupInfo(group);
  std::optional<SpaceGroupSetting> setting = ParseSpaceGroupText(info.symbol);
  if (!setting || setting->number != group) throw Error{Sprintf("Space group %d is unknown.", group)};
  for (AxisChoice axes : {AxisChoice::Standard, AxisChoice::Second}) {
    if (axes == AxisChoice::Second && info.axisSettingCount < 2) break;
    setting->axisChoice = axes;
    if (Fits(constants, *setting)) return *setting;
  }
  throw Error{Sprintf("The cell a=%.4f b=%.4f c=%.4f alpha=%.2f beta=%.2f gamma=%.2f\ndoes not fit the axes of %s.",
                      constants.a, constants.b, constants.c, constants.alpha, constants.beta, constants.gamma,
                      std::string{info.symbol})};
}

molData StructureInGroup(const molData& record, int group, std::optional<double> tolerance) {
  if (!record.cell) throw Error{"No crystallographic data found!"};
  CellRecord cell = *record.cell;
  ApplySpaceGroupSetting(cell, SettingThatFits(cell.Constants(), group));
  cell.symbolText.clear();
  cell.latticeLetters.clear();
  std::vector<AtomRecord> sites;
  if (tolerance) {
    sites = SitesOfCell(record, cell, std::abs(*tolerance));
    if (sites.empty()) throw Error{"Sorry, deleted all Atoms. So nothing left!"};
    RequireSymmetryOfGroup(sites, cell, std::abs(*tolerance));
  }

  molData crystal{.source = record.source, .display = record.display, .view = record.view, .elements = record.elements};
  crystal.source.dataKind = Kind::Crystal;
  crystal.values = record.values;
  crystal.bondForce = record.bondForce;
  StepData& step = crystal.CurrentStep();
  step.energy1 = record.CurrentStep().energy1;
  step.energy2 = record.CurrentStep().energy2;
  // The asymmetric unit where it makes the same crystal; the reduction knows no occupancies and gives up where two
  // elements share a place, and then every atom of the cell stays a site.
  std::vector<AtomRecord> reduced = sites;
  const std::size_t siteCount = sites.size();
  step.baseAtoms = std::move(sites);
  ApplyCellToStructure(crystal, cell);
  const int atomCount = crystal.atoms.size();
  if (ReduceToAsymmetricUnitForSetting(reduced, cell) && reduced.size() < siteCount) {
    std::vector<AtomRecord> all = std::exchange(crystal.CurrentStep().baseAtoms, std::move(reduced));
    ApplyCellToStructure(crystal, cell);
    if (crystal.atoms.size() != atomCount) {
      crystal.CurrentStep().baseAtoms = std::move(all);
      ApplyCellToStructure(crystal, cell);
    }
  }
  crystal.source.infoText +=
      Sprintf("%d Atoms\nSpcgrp %s\n", crystal.atoms.size(), std::string{GetSpaceGroupInfo(group).symbol});
  return crystal;
}

}  // namespace osprey
