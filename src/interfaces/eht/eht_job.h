// The extended-Hueckel job as the Calculations > Hueckel window composes it: a few choices and the structure give the
// engine's input text. The window only edits `JobOptions`; what it enables follows from them too.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/mol_data.h"

namespace osprey {

enum class EhtSystem { None = 0, Molecular = 1, Lattice = 2 };

// One overlap population: its type ("ATOM", "H-ATOM", "ORB", "H-ORB"), curve and the two atoms (from 1).
struct EhtCoopRow {
  std::string type = "ATOM";
  int which = 0;
  int contrib1 = 1;
  int contrib2 = 1;
};

inline constexpr int kEhtPathSegments = 5;
inline constexpr int kEhtCoopRows = 4;

struct EhtJobOptions {
  EhtSystem system = EhtSystem::None;
  bool zMatrix = false;   // the geometry as the record's Z-matrix
  int dimension = 1;      // of a lattice: 1 to 3
  std::string overlaps = "10";       // overlap cells in each direction, as typed
  std::string pointsPerSegment = "100";
  // The segments of the band path, such as "Gamma -> X"; an empty one ends the path.
  std::array<std::string, kEhtPathSegments> path{};
  bool band = false, dos = false, coop = false;
  int coopCount = 0;  // rows used, 0 to 4
  std::array<EhtCoopRow, kEhtCoopRows> coopRows{};
};

// What the user may have edited in the text and what survives a change of a check box or a number: the line after
// "electrons" and the atom block that begins at the line holding "; atoms".
struct EhtKeptPieces {
  std::string electronLine;
  std::vector<std::string> atomBlock;
};
EhtKeptPieces FindKeptPieces(const std::vector<std::string>& textLines);

// Which controls the window enables for these options.
struct EhtControlStates {
  bool geometry = false, dimension = false, overlaps = false;
  bool band = false, dos = false, coop = false;
  bool coopCount = false;
  int coopRows = 0;   // rows enabled, from the first
  bool kPoints = false;
  int pathChoices = 0;  // segment choices enabled, from the first
  bool input = false;
  bool calc = false;  // before a run
};
EhtControlStates EnabledControls(const EhtJobOptions& options);

// The segments that may follow `previous` ("X -> M" is followed by those that start at M), after "NO".
std::vector<std::string> PathSegmentsAfter(const std::string& previous);
// The first choice's segments.
std::vector<std::string> FirstPathSegments();

// The special points and k points of one segment (`ordinal` from 1); returns the number of k points added. The first
// segment gives its start point too. Throws for fewer than 2 points a segment.
int AddSpecialPoint(const std::string& segment, int points, int ordinal, std::vector<std::string>& specialPoints,
                    std::vector<std::string>& kPoints);

// The job text, one piece a line (each ending in its line break). Throws with the user's text when the structure
// cannot make this job (no atoms, no Z-matrix). Counts orbitals and electrons from the engine's parameter table, and
// names in a message the elements that the table lacks, which count nothing.
std::vector<std::string> ComposeJob(const molData& record, const EhtJobOptions& options, const EhtKeptPieces& kept);

}  // namespace osprey
