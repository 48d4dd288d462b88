// The lobsterin control file of LOBSTER as the dialog edits it. Keywords are matched in any letter case; the writer
// uses one spelling, order and grouping (eight blocks, each followed by an empty line), then writes back unchanged
// every line that no setting holds (comments, keywords we do not know, further createFatband lines).
#pragma once

#include <set>
#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"

namespace osprey {

// The pages of the dialog, in the order of their kinds.
enum class LobsterPage { Basic = 1, Skipping, Experts, Bwdf, Basis, Bonds, Print };

enum class LobsterKeywordKind {
  Value,          // a field, written when not empty
  Switch,         // a check box
  SwitchedValue,  // a check box with a field, written when checked, also with an empty field
  BasisSet,
  BasisRows,
  BondRows,
  BasisRotation,
  Fatband,
  WavePlot,
};

struct LobsterKeyword {
  std::string_view keyword;  // as written
  std::string_view label;    // the control's text
  LobsterPage page;
  int block;                 // 1 to 8, the group the writer puts it in
  LobsterKeywordKind kind;
};

// Every keyword the dialog holds, in writing order. The pages lay out their check boxes from it.
std::span<const LobsterKeyword> LobsterKeywords();

// The items of the "Basisset:" and "pointsPerAngstrom:" choices; the first basis set stands for none.
std::span<const std::string_view> LobsterBasisSets();
std::span<const std::string_view> LobsterPointsPerAngstrom();

struct LobsterBasisRow {
  std::string item;  // "basisfunctions" or "includeorbitals", in the case read
  std::string options;
  bool operator==(const LobsterBasisRow&) const = default;
};

struct LobsterBondRow {
  std::string item;  // "cohpbetween" or "cohpgenerator"
  std::string a;     // "atom 3" or "from 1.5"
  std::string b;     // "atom 7" or "to 2.9"
  std::string options;
  bool operator==(const LobsterBondRow&) const = default;
};

enum class LobsterPlotPosition { Atoms, Coordinates };

// The arguments of a printPAWRealSpaceWavefunction or printLCAORealSpaceWavefunction line.
struct LobsterWavePlot {
  std::string kpoint;
  LobsterPlotPosition position = LobsterPlotPosition::Atoms;
  std::string atom1, atom2;
  std::string start = "0.0 0.0 0.0", end = "1.0 1.0 1.0";
  bool box = false;
  bool pointsPerAngstrom = false;
  std::string points = "1";
  bool bandlist = false;
  std::string bands;
  bool operator==(const LobsterWavePlot&) const = default;
};

enum class LobsterOrbitals { Default, BasisFunctions, IncludeOrbitals };
enum class LobsterBonds { Default, CohpBetween, CohpGenerator };

struct LobsterSettings {
  std::set<std::string, std::less<>> checked;                // written keywords of the checked boxes
  std::map<std::string, std::string, std::less<>> values;    // written keyword -> its field
  std::string basisSet = "Default";
  LobsterOrbitals orbitals = LobsterOrbitals::Default;
  LobsterBonds bonds = LobsterBonds::Default;
  std::vector<LobsterBasisRow> basis;
  std::vector<LobsterBondRow> bondRows;
  bool rotateX = false, rotateY = false, rotateZ = false;
  std::string degree;                                        // of basisRotation
  std::string fatbandType, fatbandOrbital;
  LobsterWavePlot paw, lcao;
  std::vector<std::string> otherLines;                       // kept as read, written after the blocks

  bool IsChecked(std::string_view keyword) const { return checked.contains(keyword); }
  void Check(std::string_view keyword, bool on);
  std::string Value(std::string_view keyword) const;
  bool operator==(const LobsterSettings&) const = default;
};

LobsterSettings ParseLobsterin(std::span<const std::string> lines);
std::string WriteLobsterin(const LobsterSettings& settings);

// The lobsterin of a run's folder, as the window shows it: its settings and its text (a tab read as a blank). A folder
// without one gives the defaults and no text; where it cannot be taken (a folder of that name, a line that does not
// read), `problem` says why and the defaults stand.
struct FolderLobsterin {
  LobsterSettings settings;
  std::string text;
  std::optional<std::string> problem;
};
FolderLobsterin ReadFolderLobsterin(const Path& folder);
// The message for a value that LOBSTER reads as a number, or as a whole one for COHPsteps, and that is written but
// does not read so ("1-2e", "****"); nothing while all read. A decimal comma reads, as it is written as a point.
std::optional<std::string> LobsterNumberRefusal(std::string_view keyword, std::string_view value);
std::optional<std::string> LobsterNumberRefusal(const LobsterSettings& settings);

// The lobsterin as the window's preview shows it: a line longer than 2,000 characters is cut there, with the count of
// those not shown, since a text control lays out a long line slowly and in much memory. Save writes the whole text.
std::string ShownLobsterin(std::string_view text);
// One line, cut so, after `longest` characters (bytes, moved back to the start of a character).
std::string ShortenedLine(std::string_view line, std::size_t longest);

// The options of a bond row with the word "orbitalwise" added or removed, the other words kept.
std::string SetOrbitalwise(std::string_view options, bool on);

}  // namespace osprey

namespace osprey {

// What "Add" on the "Bonds" page makes of its four fields: a row, or nothing for "Default". `edited` is the row being
// changed, whose options are kept unless "Orbitalwise" changes them. Throws with the page's message for bad fields.
std::optional<LobsterBondRow> MakeBondRow(LobsterBonds kind, const std::array<std::string, 4>& fields, bool orbitalwise,
                                          const LobsterBondRow* edited);

}  // namespace osprey
