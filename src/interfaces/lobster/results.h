// What a LOBSTER run leaves in its folder: the integrated COHP list, and which result files are there to open.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/process.h"

namespace osprey {

class TextFileReader;

// One pair of "ICOHPLIST.lobster": "COHP#  atomMU  atomNU  distance  translation  ICOHP (at) eF  for spin 1".
struct IcohpRow {
  int number = 0;
  std::string atomA, atomB;        // labels such as "Na1", or "Fe1[3d_xy]" for orbital-wise pairs
  double distance = 0;             // Angstrom
  std::array<int, 3> translation;  // of atom B, in lattice vectors
  double value = 0;                // eV
  std::optional<int> bonds;        // "avg. over # bonds" of lists without translations
  std::string description;         // the words after "eF" of the header above the row, such as "for spin 1"
};

struct IcohpList {
  bool hasTranslation = false;     // older files lack the column
  // The header's words for the value and, in lists that give it, for the number of bonds it is the average of:
  // "ICOHP(eF) avg." and "over # bonds" in the oldest lists.
  std::string valueHeading = "ICOHP (at) eF", countHeading;
  std::vector<IcohpRow> rows;
  std::array<int, 3> least{0, 0, 0}, greatest{1, 1, 1};  // translations found, widened from 0 .. 1
};

// Lists of LOBSTER 5.1 and later may have a header of two lines and a value for each spin on one row; the values of
// spin 2 then follow those of spin 1, as in the lists of one spin a header. Throws with the line when a row is cut
// short or holds no number where one belongs.
IcohpList ReadIcohpList(TextFileReader& reader);

// The result files of the folder, checked when the dialog opens and again after each run.
struct LobsterResults {
  bool lobsterout = false, icohplist = false, icooplist = false;
  std::vector<std::string> properties;  // "COHPCAR", "COOPCAR", "DOSCAR", "FATBAND", "KspaceCOHP", in this order
  Path fatband, kspaceCohp;             // the first file found of each pattern
  bool waveFunctions = false;           // a PAWWaveFunction* or LCAOWaveFunction* file
  bool listed = true;                   // false when the folder could not be listed: no pattern was looked for
};

// An unlistable folder gives no results rather than an error.
LobsterResults ScanLobsterResults(const Path& folder);
// The file behind a property item of the results.
Path LobsterPropertyFile(const LobsterResults& results, const Path& folder, std::string_view item);

// LOBSTER's real-space wave functions in the folder ("PAWWaveFunctionPlotOf*", "LCAOWaveFunction*"), sorted by name.
std::vector<Path> ListWaveFunctionFiles(const Path& folder);
// A wave function on a grid has more than nine words in its first line; one along a line has fewer.
bool IsWaveFunctionGrid(const Path& file);

// The LOBSTER run: `executable` is a file, or a command such as "mpirun -np 4 lobster" split into words; the child
// runs in `folder` with OMP_NUM_THREADS set, and never through a shell.
ProcessRequest LobsterRunRequest(const std::string& executable, int threads, const Path& folder);

enum class LobsterRunMode {
  Wait,   // "Run LOBSTER": the result once LOBSTER has ended
  Batch,  // "Batchrun": returns as LOBSTER starts, which then outlives the dialog and the program
};
// Throws when LOBSTER cannot be started.
std::optional<ProcessResult> RunLobster(const ProcessRequest& request, LobsterRunMode mode);
// The message for a run that ended with a non-zero status: the end of its standard error, whose whole text, when it is
// long, is kept as "lobster.stderr" in the folder.
std::string LobsterFailureMessage(const ProcessResult& result, const Path& folder);

}  // namespace osprey
