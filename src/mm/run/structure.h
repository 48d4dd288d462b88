// Between the structure record and the engine: a model made from the record's current frame, its energy, frames
// of the runs appended as steps, and the energy scan along one Z-matrix coordinate.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/mol_data.h"
#include "mm/model/model.h"
#include "mm/run/runs.h"

namespace osprey::mm {

struct BuiltModel {
  std::unique_ptr<model> engine_model;
  std::vector<AtomId> atoms;  // the record's atom of each model atom; ghosts have none
  int bonds_from_distances = 0;  // made by the force field because the file gives none
};

// Angstrom to nm, engine elements, formal charges (of a MOL or CML file) and bond orders. Hydrogen bonds give no
// engine bond and ghost atoms no engine atom. When the file gives no bonds, the view's bonds from distances are
// replaced by the force field's own, limited by valence (BondByDistances), which get orders from the valences
// C 4, N 3, O 2, S 2 (4 or 6 with three or four neighbours), P 3 (5 with four), moved by a formal charge, the
// shorter bond first. Aromatic rings, carboxylate, nitro and
// guanidinium groups then become conjugated (perception.h).
BuiltModel BuildModel(const molData& record, const ElementTable& elements);

struct EnergyResult {
  double energy = 0;          // kJ/mol
  std::string missing;        // atoms and terms that took default parameters
  int default_terms = 0;      // bonded terms with a default constant or no row at all
  int terms = 0;              // bonded terms
  std::string message;        // the force field's own words on its defaults, as the log has them
  bool has_engine = false;
};
EnergyResult CalcEnergy(model& m);
// What to say when the file gives no bonds and the view shows none, but the force field made its own from
// distances; empty otherwise.
std::string MadeBondsMessage(const molData& record, const BuiltModel& built);
// The energy of the model, made from the record's current frame, kept on the record's current step: Calc Energy
// does this, and so does a run before its first frame, so that its start has a true energy on the curve.
EnergyResult StoreEnergy(molData& record, model& m);

// Appends the frames as steps of the record: copies of the current step with the frame's energy (and temperature),
// the model atoms moved, ghosts where they were. Shows the last of them.
void AppendFrames(molData& record, const BuiltModel& built, const std::vector<Frame>& frames);

enum class ScanCoordinate { Distance, Angle, Dihedral };
struct ScanRequest {
  int line = 1;  // the Z-matrix line, from 0
  ScanCoordinate coordinate = ScanCoordinate::Distance;
  double start = 0, end = 0;
  int steps = 20;
  bool visualize = false;
  // Where the engines' log lines go; standard error when empty.
  std::function<void(const std::string&)> log;
};
struct ScanResult {
  std::vector<double> values, energies;
  std::string axis_label;  // "Distance (A)", "Angle (Deg)" or "Dihedral (Deg)"
};
// A cell of the scan grid holds a range "a-b" when it has a "-" that is not its first character.
std::optional<std::pair<double, double>> ParseScanRange(const std::string& cell);
// The scan grid's texts of each Z-matrix line: distance, angle, dihedral. The first range found from line 1 on,
// distance before angle before dihedral, names the coordinate; the steps and "Visualize steps" stay as given.
std::optional<ScanRequest> FindScanRange(const std::vector<std::array<std::string, 3>>& cells, ScanRequest request);
// The texts that the grid shows for a line's values: "%.4f", "%.2f", "%.2f"; empty where the line has none.
std::array<std::string, 3> ScanCells(const ZMatrixLine& line, int row);
// "Update Z-Matrix to actual geometry?": the current Z-matrix measured anew at the shown positions.
void MeasureCurrentZMatrix(molData& record);
// Moves the Z-matrix's atoms in the frame shown to the places its lines give.
void PlaceZMatrixAtoms(molData& record);
// With visualize every point is a new step carrying its energy; without it the step shown takes the last point's
// geometry and energy. Either way the scanned line keeps the end value. Each point builds an engine of its own,
// which logs the same estimates as the last: every line is logged once a scan.
ScanResult ScanEnergy(molData& record, const ElementTable& elements, const ScanRequest& request,
                      const tripos52_tables* tables = nullptr);

}  // namespace osprey::mm
