// The structure record: what one file, or one data section of a file, holds. Readers fill it, the scene draws it,
// writers export it. It is a value: a copy is deep and independent.
//
// `atoms` are the atoms as shown, in Cartesian coordinates, with a position for each step. For a crystal they are
// derived from the step's `baseAtoms` (geometry/crystal.h); for a trajectory in a cell they are the cell's own atoms
// followed by their lattice images (geometry/supercell.h).
#pragma once

#include <any>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "model/atom_list.h"
#include "model/bond.h"
#include "model/cell.h"
#include "model/face.h"
#include "model/format.h"
#include "model/property_item.h"
#include "model/record_state.h"
#include "model/spectra.h"
#include "model/step.h"
#include "model/surface_page.h"
#include "model/z_matrix.h"
#include "preferences/element_table.h"

namespace osprey {

struct SourceInfo {
  Path fileName;
  std::string title;
  std::string infoText;  // the format's name, then the reader's summary; each line ends with a line break
  Format formatCode = Format::None;
  DataKind dataKind;
  int propertyCode = 0;
  std::string commentLine;
  std::any inputSettings;  // what a reader keeps for its program's input dialog
};

// Which values the atoms and steps carry, and what they are called.
struct ValueInfo {
  bool hasCharge1 = false;
  bool hasCharge2 = false;
  bool hasMagmom1 = false;
  bool hasMagmom2 = false;
  bool hasEnergy1 = false;
  bool hasEnergy2 = false;
  bool hasInfraredIntensities = false;
  std::string charge1Name;
  std::string charge2Name;
  std::string energy1Name;
  std::string energy2Name;
  std::string energyUnit;  // of both energies, as "eV"; empty where the file does not say

  bool operator==(const ValueInfo&) const = default;
};

// When bonds are made from distances: for 50 atoms at most, for 99 at most, or always.
enum class BondForce { SmallOnly = 0, Always = 1, Medium = 2 };

struct molData {
  SourceInfo source;
  DisplayState display;
  ViewState view;
  ElementTable elements;  // its own copy: a record keeps the radii and colours that it was loaded with

  std::map<int, double>
      secondRadii;  // by element: spheres that the file defines, for the modified ball-and-stick style

  AtomList atoms;
  std::optional<CellRecord> cell;  // of the step shown
  std::vector<StepData> steps;
  int stepCount = 1;  // the step SHOWN, from 1. Change it with ShowStep (geometry/steps.h) or SelectStep.

  bool bondsFromFile = false;  // no bonds are made from distances
  BondForce bondForce = BondForce::SmallOnly;
  std::vector<BondRecord> distanceMarks;
  std::vector<AngleMarkRecord> angleMarks;
  std::vector<DihedralMarkRecord> dihedralMarks;
  std::vector<TriangleRecord> triangles;
  std::vector<QuadRecord> quads;
  std::vector<TriangleRecord> planeFaces;  // of lattice planes
  std::vector<TextLabelRecord> textLabels;
  SymmetryDisplay symmetryDisplay;

  ValueInfo values;
  std::optional<Vector3> dipole;           // debye
  std::vector<double> tensorTemperatures;  // kelvin, for each of the atoms' displacement tensors
  std::string pointGroupName;
  double mdTimeStep = 0;     // picoseconds
  bool nonPeriodic = false;  // the atoms are a cluster cut from the cell

  std::vector<ZMatrix> zMatrices;
  int currentZMatrix = 0;
  std::vector<VibrationSet> vibrations;
  VibrationState vibration;
  std::vector<OrbitalSet> orbitalSets;
  OrbitalView orbitalView;
  std::vector<TriangleRecord> orbitalSurface;  // of the orbital being shown
  std::vector<std::string> moLines;  // extended-Hueckel orbitals, from which volume/orbital_lobes.h draws surfaces
  std::vector<ExcitedState> excitedStates;
  std::vector<SurfacePage> surfacePages;
  std::vector<PropertyItem> properties;  // new curves, until the property window takes them

  // The index of the step shown, with which the atoms' frames are addressed.
  int Frame() const { return stepCount - 1; }
  int NumberOfSteps() const { return static_cast<int>(steps.size()); }
  bool HasSteps() const { return steps.size() > 1; }
  bool HasVibrations() const;
  bool Is(Kind kind) const { return source.dataKind.Has(kind); }

  // Makes the step where there is none yet; the const form then gives an empty one.
  StepData& CurrentStep();
  const StepData& CurrentStep() const;
  // Appends a step and makes it the one shown.
  StepData& AddStep();
  // Sets `stepCount` (clamped) and takes the step's lattice into `cell`. Rebuilds nothing.
  void SelectStep(int number);
  // Drops the steps after the first `count`, with the atoms' frames.
  void TruncateSteps(int count);
  // `cell` with the lattice of that frame's step.
  std::optional<CellRecord> CellOfFrame(int frame) const;

  // Null when the record has no Z-matrix with lines.
  const ZMatrix* CurrentZMatrix() const;

  // Gives the atom a new id and, unless it has one, the next number.
  AtomRecord& AddAtom(AtomRecord atom);
  AtomRecord& AddAtom(int element, const Vector3& position);  // in the step shown
  // These also remove every bond, mark, face and Z-matrix that named an atom that goes.
  void RemoveAtom(AtomId id);
  void RemoveAtoms(const std::function<bool(const AtomRecord&)>& doomed);
  void ReplaceAtoms(std::vector<AtomRecord> newAtoms);
  // The atom at index order[i] becomes atom i. Ids, and so bonds and marks, stay.
  void ReorderAtoms(const std::vector<int>& order);
};

}  // namespace osprey
