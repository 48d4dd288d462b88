// Bonds from distances, and the searches and removals on a list of bonds.
#pragma once

#include <optional>
#include <vector>

#include "model/mol_data.h"

namespace osprey::inline GeometryTools {

inline constexpr double kBondScale = 1.01;

struct BondOptions {
  BondForce force = BondForce::SmallOnly;
  double scale = kBondScale;  // multiplies the SQUARED sum of the radii
  bool dynamic = true;
  std::optional<BondType> type;  // by length when absent; always single in crystals and trajectories
  bool periodic = false;         // bond to the nearest image
};

BondType ClassifyBond(const ElementTable& elements, int element1, int element2, double distance);

// Replaces the dynamic bonds of the step shown by those that the shown positions give, ordered by first and second
// atom. Other bonds stay, and keep their type unless one is given.
void BuildBonds(molData& record, const BondOptions& options = {});
// The same on a list of the caller's.
void BuildBonds(const molData& record, std::vector<BondRecord>& bonds, const BondOptions& options = {});
// For readers: builds the bonds of the step shown, and has ShowStep build every other step's the same way.
void BuildBondsAllSteps(molData& record, BondForce force = BondForce::SmallOnly);
// Bonds an atom to those before it in the list, and removes nothing.
void BuildBondsOfAtom(molData& record, AtomId atom, const BondOptions& options = {});
// Shows or hides the dynamic bonds and distance marks of the step shown by their present lengths.
void UpdateStepBondsAndMarks(molData& record, double scale = kBondScale);

// Pairs of points whose squared distance is below the cube of `limit`: the edges of a Brillouin zone.
std::vector<Segment> BondAtomsOfList(const std::vector<Vector3>& points, double limit);

// In either order; without `b`, the first bond of `a`.
BondRecord* FindBond(std::vector<BondRecord>& bonds, AtomId a, AtomId b = AtomId::None);
const BondRecord* FindBond(const std::vector<BondRecord>& bonds, AtomId a, AtomId b = AtomId::None);
void RemoveDynamicBonds(std::vector<BondRecord>& bonds);
void RemoveBondsOfAtom(std::vector<BondRecord>& bonds, AtomId atom);
void RemoveBondsOfAtomNumber(molData& record, int number);

enum class ToggleMode { Toggle = 1, AddOnly = 2, RemoveOnly = 3 };

// Adds `bond` to the step shown or removes its like; a bond of another type between its atoms takes its type, and a
// line counts as a type of its own.
void ToggleBond(molData& record, const BondRecord& bond, ToggleMode mode = ToggleMode::Toggle);

struct PairBondRequest {
  int elementA = 0;
  int elementB = 0;
  std::optional<AtomId> partner;  // bond this one atom, instead of element A, to element B
  double minDistance = 0;
  double maxDistance = 0;
  ToggleMode mode = ToggleMode::Toggle;
  BondRecord pattern;          // type, looks and dynamic flag
  bool shownToHidden = false;  // pair only a shown atom with a hidden one, the shown atom first
};
void BondElementPairsByDistance(molData& record, const PairBondRequest& request);

// Single bonds count 1, double 2, triple 3, all others nothing.
int BondOrderSum(const molData& record, AtomId atom);

}  // namespace osprey::inline GeometryTools
