// The settings of one run of the Corvid molecular-dynamics program, as its set-up dialog and the four windows beside
// it (pair potentials, temperature, charges, radial distributions) show them. The dialog edits this record, the input
// writer reads only this record, and the read-back of a Corvid output fills it.
//
// Typed values are kept as the texts the user typed, and written as they stand but for a decimal comma. Atom sorts are
// element numbers; -1 for a symbol of a Corvid output that no element has.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/mol_data.h"

namespace osprey {

class OspreyMolecule;

// The codes are the positions in the type choice; EXPREP only comes from a Corvid output.
enum class CorvidPotentialType { None = 0, Lj126 = 1, Uber2 = 2, Blbs = 3, Coulomb = 4, Uber = 5, BlbsRep = 6, ExpRep = 7 };

// How a Corvid output echoes the values of one potential on one line: each value follows a piece that ends with
// `firstMark` (the first value) or `mark` (the others), and goes to the parameter `params[i]`.
struct CorvidEchoLine {
  char firstMark = '=';
  char mark = '=';
  std::vector<int> params;
};

struct CorvidPotentialKind {
  CorvidPotentialType type;
  std::string_view name;      // in the type choice, and the keyword of the input line
  std::string_view listName;  // in the list of pairs
  std::array<std::string_view, 9> labels;  // of the parameter fields, numbered down the columns of a 3 x 3 grid
  std::vector<int> fields;    // params[i] is edited in the field numbered fields[i]
  std::vector<int> decimals;  // of params[i] in the input line; empty when no input line is known for the type
  std::vector<CorvidEchoLine> echo;  // in a Corvid output, the lines after the one that follows the pair's line
  bool offered = true;               // in the type choice

  bool Writable() const { return !decimals.empty(); }
};

// All eight, in the order of their codes.
const std::vector<CorvidPotentialKind>& CorvidPotentialKinds();
// Throws for a code outside the table.
const CorvidPotentialKind& CorvidKindOf(CorvidPotentialType type);

struct CorvidPotential {
  int sortA = 0;
  int sortB = 0;
  CorvidPotentialType type = CorvidPotentialType::None;
  std::vector<double> params;  // by the kind's table; empty when the pair never had values
  bool operator==(const CorvidPotential&) const = default;
};

struct CorvidTemperatureRow {
  std::int64_t step = 0;  // -1 for a row read back from an output, which gives no step
  double temperature = 0;
  bool operator==(const CorvidTemperatureRow&) const = default;
};

enum class CorvidChargeState { None = 0, Maximum = 1, Fixed = 2 };

struct CorvidCharge {
  CorvidChargeState state = CorvidChargeState::None;
  double charge = 0;
  bool operator==(const CorvidCharge&) const = default;
};

struct CorvidRdf {
  int sortA = 0;
  int sortB = 0;
  double distance = 0;
  double bins = 0;  // a count, kept as typed
  bool operator==(const CorvidRdf&) const = default;
};

inline const std::vector<std::string> kCorvidGlobalItems{"1", "10"};
inline const std::vector<std::string> kCorvidAlgorithms{"verlet", "velocity", "beeman"};

struct CorvidSettings {
  std::vector<int> sorts;  // the elements of the structure, in order of first appearance

  int global = -1;     // an index into kCorvidGlobalItems; -1 for none
  int algorithm = -1;  // an index into kCorvidAlgorithms
  bool verboseGeneral = false, verboseAlgorithm = false, verboseForce = false, verboseCharge = false,
       verboseProperty = false, verboseEwald = false, verboseEverything = false;
  std::string stepCount, stepSize, outputEvery, restartEvery;  // steps; the step size in picoseconds
  std::string boxX, boxY, boxZ;
  std::string cutoff;

  bool useCoulomb = false;
  int coulombKind = 0;  // 0 simple Coulomb, 1 Ewald (3D)
  std::string coulombH, coulombK, coulombL, simpleCutoff;
  std::string ewaldVkmax, ewaldAlpha, ewaldCutoff;

  bool metallicShielding = false;
  int shieldKind = 0;  // 0 a fixed zmax, 1 dynamic
  std::string shieldL, shieldS, shieldZmin, fixedZmax, dynamicSteps;

  // None until the first pair is added: the input then has no interaction section, and with an empty list one with
  // the count 0. The same holds for the radial distributions.
  std::optional<std::vector<CorvidPotential>> potentials;
  std::optional<std::vector<CorvidRdf>> rdfs;
  bool rdfSave = false;
  std::string rdfStart = "0", rdfEnd = "0", rdfInterval = "0", rdfPrintout = "0";

  std::map<int, CorvidCharge> charges;  // by element; one that is missing has none

  // Not written: the input has no keywords for them.
  std::vector<CorvidTemperatureRow> program;  // by descending step; read-back rows (-1) at the end
  double scaleTemperature = 0;
  double scaleTempDiff = 0;
  std::int64_t scaleEvery = 0;
  int scalingMethod = 0;  // 0 hard, 1 soft
  bool useProgram = false;

  CorvidCharge ChargeOf(int element) const;
};

// The distinct elements of the shown atoms of all the document's records, in order of first appearance.
std::vector<int> CorvidSorts(const OspreyMolecule& document);

// What the structure gives: its sorts, the box from the cell over the displayed range, and for a structure read from a
// Corvid output the settings that run reported (a file that cannot be read back is reported, and skipped).
CorvidSettings CorvidSettingsFromStructure(const molData& record);

// Inserts the row in front of the first one with a smaller step, so that steps descend; rows with an equal step keep
// the order in which they came.
void InsertTemperatureRow(std::vector<CorvidTemperatureRow>& program, CorvidTemperatureRow row);

}  // namespace osprey
