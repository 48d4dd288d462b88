#include "readers/molecular/gaussian_tables.h"

#include <cmath>

#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/molecular/log.h"
#include "readers/molecular/molecular.h"

namespace osprey {
namespace {

constexpr int kMostHeadingRows = 30;

// The line above a block's columns, with the number of each. Reads nothing when another line comes; one that begins
// with a number and does not read would end the table early.
std::vector<int> ReadColumnNumbers(TextFileReader& lines) {
  const std::string_view row = NextRow(lines);
  std::vector<int> numbers;
  for (const std::string_view word : SplitWords(row)) {
    const std::optional<int> number = ParseInt(word);
    if (!number) break;
    numbers.push_back(*number);
  }
  if (!numbers.empty() && numbers.size() == SplitWords(row).size()) return numbers;
  if (BeginsWithDigit(row)) lines.Fail("A row of column numbers does not read");
  lines.Unread();
  return {};
}

// "IR Inten    --" in the usual table, "IR Intensities ---" in the precise one. Intensities too large for their
// columns (stars) stay 0; false then.
bool ReadIntensities(std::string_view row, std::span<VibrationMode> modes) {
  const std::vector<double> intensities = SplitRowEnd(After(row, "--")).numbers;
  if (intensities.size() != modes.size()) return false;
  for (std::size_t i = 0; i < modes.size(); ++i) modes[i].intensity = intensities[i];
  return true;
}

// Whether the intensities read; nothing when there are none.
std::optional<bool> ReadPropertyRows(TextFileReader& lines, std::span<VibrationMode> modes, int atomCount,
                                     const std::function<bool(std::string_view)>& isAtomHeading) {
  for (VibrationMode& mode : modes) mode.displacements.resize(atomCount);
  std::optional<bool> intensitiesRead;
  SeekRow(lines, kMostHeadingRows, [&](std::string_view row) {
    if (row.starts_with("IR Inten")) intensitiesRead = ReadIntensities(row, modes);
    // The rows of the modes' properties name them; a row of numbers is an atom's, under a heading that was lost.
    if (BeginsWithDigit(Trim(row))) lines.Fail("The rows of the atoms of a block of modes have lost their heading");
    return isAtomHeading(row);
  });
  return intensitiesRead;
}

// Not the next block's column numbers, nor a blank or text.
bool IsModeRow(std::string_view row) {
  return BeginsWithDigit(row) &&
         !std::ranges::all_of(SplitWords(row), [](std::string_view word) { return ParseInt(word).has_value(); });
}

// The row that ended the atoms' rows: one that holds a row's numbers after a damaged head would end them early.
void CheckEndOfModeRows(const TextFileReader& lines, std::string_view row, std::size_t numbers) {
  const RowEnd end = SplitRowEnd(row);
  if (end.numbers.size() == numbers && !end.head.empty()) lines.Fail("A row of the modes names no atom");
}

int AtomNumberOfRow(const TextFileReader& lines, std::string_view head) {
  const std::optional<int> number = Tokens{head}.TryInt();
  if (!number) lines.Fail("A row of the modes names no atom");
  return *number;
}

void CheckAtomNumber(const TextFileReader& lines, int number, int atomCount) {
  if (number < 1 || number > atomCount) lines.Fail("A mode moves an atom that does not exist");
}

// Between the frequencies and the atoms' heading: reduced masses, force constants, IR intensities (km/mol) and,
// in a Raman run, activities and depolarisations. Then one row an atom, with x, y and z for each mode.
std::optional<bool> ReadModeRows(TextFileReader& lines, std::span<VibrationMode> modes, int atomCount,
                                 std::vector<int>& moving) {
  const std::optional<bool> intensitiesRead = ReadPropertyRows(
      lines, modes, atomCount, [](std::string_view row) { return row.starts_with("Atom") && Contains(row, "AN"); });
  // Frozen atoms have no row.
  for (std::string_view text; IsModeRow(text = NextRow(lines));) {
    const RowEnd row = RequireRowEnd(lines, text, 3 * modes.size());
    const int number = AtomNumberOfRow(lines, row.head);
    // "atom atomic-number": with the atom's number cut out, the atomic number would pass for it. The atoms come in
    // order, frozen ones left out.
    if (SplitWords(row.head).size() != 2) lines.Fail(Sprintf("The row of atom %d lacks a number", number));
    if (!moving.empty() && number <= moving.back())
      lines.Fail(Sprintf("The row of atom %d is out of its place", number));
    CheckAtomNumber(lines, number, atomCount);
    moving.push_back(number);
    for (std::size_t i = 0; i < modes.size(); ++i)
      modes[i].displacements[number - 1] = {row.numbers[3 * i], row.numbers[3 * i + 1], row.numbers[3 * i + 2]};
  }
  CheckEndOfModeRows(lines, lines.Line(), 3 * modes.size());
  // Some atom moves in every mode: none means the heading was given twice, and the rows were passed over.
  if (moving.empty()) lines.Fail("A block of modes has no rows of atoms under its heading");
  lines.Unread();
  return intensitiesRead;
}

// The precise table ("freq=HPModes"): up to five modes a block, and one row a coordinate of an atom,
// "coordinate (1 to 3) atom element", then that coordinate of each mode with five decimals.
std::optional<bool> ReadPreciseModeRows(TextFileReader& lines, std::span<VibrationMode> modes, int atomCount,
                                        std::vector<int>& moving) {
  const std::optional<bool> intensitiesRead = ReadPropertyRows(
      lines, modes, atomCount, [](std::string_view row) { return row.starts_with("Coord Atom Element"); });
  // Each atom that moves has its three coordinates, in order: a row lost or given twice breaks that.
  int expected = 1, atomOfRow = 0;
  for (std::string_view text; IsModeRow(text = NextRow(lines));) {
    const RowEnd row = RequireRowEnd(lines, text, modes.size());
    Tokens head{row.head};
    const std::optional<int> coordinate = head.TryInt(), number = head.TryInt();
    if (!coordinate || *coordinate < 1 || *coordinate > 3 || !number)
      lines.Fail("A row of the modes names no coordinate (1 to 3) and atom");
    CheckAtomNumber(lines, *number, atomCount);
    if (*coordinate == 1) moving.push_back(*number);
    if (*coordinate != expected || (expected > 1 && *number != atomOfRow))
      lines.Fail(Sprintf("The row of coordinate %d of atom %d is out of its place", *coordinate, *number));
    expected = expected % 3 + 1;
    atomOfRow = *number;
    for (std::size_t i = 0; i < modes.size(); ++i)
      modes[i].displacements[*number - 1][*coordinate - 1] = row.numbers[i];
  }
  if (expected != 1) lines.Fail(Sprintf("Atom %d lacks the rows of some of its coordinates", atomOfRow));
  if (moving.empty()) lines.Fail("A block of modes has no rows of atoms under its heading");
  CheckEndOfModeRows(lines, lines.Line(), modes.size());
  // A row of one mode whose number was cut holds whole numbers only, as the next block's column numbers do; those run
  // on by one.
  const std::vector<std::string_view> words = SplitWords(lines.Line());
  std::optional<int> first;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::optional<int> number = ParseInt(words[i]);
    if (!number) break;
    if (i == 0) first = number;
    if (*number != *first + static_cast<int>(i)) lines.Fail("A row of the modes lacks its numbers");
  }
  lines.Unread();
  return intensitiesRead;
}

}  // namespace

// A row of an atom lost reads as an atom that does not move: the squares of the mode's printed displacements, each
// rounded to `half` or less, would no longer sum to 1 within their rounding.
void CheckNormalised(const TextFileReader& lines, std::span<const VibrationMode> modes, double half) {
  for (const VibrationMode& mode : modes) {
    double sum = 0, bound = 0;
    for (const Vector3& displacement : mode.displacements) {
      for (int axis = 0; axis < 3; ++axis) {
        sum += displacement[axis] * displacement[axis];
        bound += 2 * std::abs(displacement[axis]) * half + half * half;
      }
    }
    if (std::abs(sum - 1) > bound + 1e-9)
      lines.Fail(Sprintf("The displacements of mode %d are not those of a whole mode: a row of an atom is lost",
                         mode.number + 1));
  }
}

VibrationSet ReadGaussianVibrations(TextFileReader& lines, int atomCount, ModeIntensities& intensities,
                                    ModeTableKind kind) {
  VibrationSet set{.name = "Gaussian-Vibration"};
  intensities = {};
  std::optional<bool> hasIntensities;           // as the first block has them, so have the others
  std::optional<std::vector<int>> movingAtoms;  // those that have rows in the first block
  // An atom has no modes: its job prints the heading, and the thermochemistry under it.
  if (atomCount < 2) return set;
  SeekRow(lines, kMostHeadingRows, BeginsWithDigit);
  lines.Unread();
  while (const std::size_t columns = ReadColumnNumbers(lines).size()) {
    const std::string labels{NextRow(lines)};
    // Symmetries, "AU" or "A'", never numbers: the column numbers given twice would take their place.
    if (const std::vector<std::string_view> words = SplitWords(labels);
        !words.empty() && std::ranges::all_of(words, [](std::string_view word) { return ParseInt(word).has_value(); }))
      lines.Fail("The column numbers of a block of modes are given twice");
    const std::string_view frequencies = NextRow(lines);
    // The precise table is followed by the usual one, under a heading of its own, which ends the reading.
    const bool isPrecise = frequencies.starts_with("Frequencies --- ");
    // A block that has lost its frequencies, or its labels, or has a row given twice: the modes would end there, or
    // be read from the next job's table.
    if (!isPrecise && !frequencies.starts_with("Frequencies -- "))
      lines.Fail(
          Sprintf("Modes %d to %d have no row of frequencies", set.modes.size() + 1, set.modes.size() + columns));
    const std::span<VibrationMode> modes = AddModes(set, RequireRowEnd(lines, frequencies, columns).numbers);
    for (Tokens label{labels}; VibrationMode & mode : modes) mode.name = ToUtf8(label.Next());
    std::vector<int> moving;
    const std::optional<bool> intensitiesRead =
        (isPrecise ? ReadPreciseModeRows : ReadModeRows)(lines, modes, atomCount, moving);
    // Frozen atoms have no rows, in every block: a row lost from one block would freeze its atom there alone.
    if (movingAtoms && moving != *movingAtoms)
      lines.Fail(Sprintf("Modes %d to %d move other atoms than the modes before", modes.front().number + 1,
                         modes.back().number + 1));
    movingAtoms = std::move(moving);
    if (kind.normalised) CheckNormalised(lines, modes, isPrecise ? 0.5e-5 : 0.005);
    if (kind.intensities && !intensitiesRead)
      lines.Fail(Sprintf("Modes %d to %d have lost their row of IR intensities (\"IR Inten\")", modes.front().number + 1,
                         modes.back().number + 1));
    if (hasIntensities.value_or(intensitiesRead.has_value()) != intensitiesRead.has_value())
      lines.Fail(Sprintf("The blocks of modes do not all give IR intensities (at modes %d to %d)",
                         modes.front().number + 1, modes.back().number + 1));
    hasIntensities = intensitiesRead.has_value();
    intensities.given = *hasIntensities;
    if (!intensitiesRead.value_or(true)) intensities.lost = true;
  }
  // A block whose column numbers do not read would end the modes there, above its labels and frequencies.
  const TextFileReader::Position end = lines.Tell();
  // So would one that has lost its column numbers, above its frequencies.
  bool blockFollows = false;
  for (int row = 0; row < 3 && !blockFollows && lines.ReadNextLine(); ++row)
    blockFollows = Trim(lines.Line()).starts_with("Frequencies --");
  lines.Seek(end);
  if (blockFollows && !set.modes.empty()) {
    NextRow(lines);
    lines.Fail("A row of column numbers does not read");
  }
  return set;
}

OrbitalSet ReadGaussianOrbitals(TextFileReader& lines, int functionCount) {
  OrbitalSet set;
  for (std::vector<int> numbers; !(numbers = ReadColumnNumbers(lines)).empty();) {
    const std::size_t columns = numbers.size(), first = set.orbitals.size();
    // With "pop=regular" only the orbitals about the gap are printed.
    if (first == 0) set.firstNumber = numbers[0];
    // The blocks number their orbitals on from the block before; numbers that start again belong to the next set,
    // whose heading ("Beta Molecular Orbital Coefficients") was lost.
    if (first > 0 && numbers[0] != set.firstNumber + static_cast<int>(first))
      lines.Fail(Sprintf("A block of orbitals begins at %d, after orbital %d", numbers[0],
                         set.firstNumber + static_cast<int>(first) - 1));
    // "(A1)--O", or "V" alone. A mark too few would move the labels, and the HOMO, of the columns after it.
    const std::vector<std::string_view> symmetries = SplitWords(NextRow(lines));
    if (symmetries.size() != columns)
      lines.Fail(Sprintf("%d orbitals have %d marks of symmetry and occupation", columns, symmetries.size()));
    for (const std::string_view word : symmetries) {
      if (word.ends_with('V') && !set.lumo) {
        set.homo = static_cast<int>(set.orbitals.size());
        set.lumo = *set.homo + 1;
      }
      set.orbitals.push_back({.label = ToUtf8(Before(After(word, "("), ")"))});
    }
    // The two dashes of "Eigenvalues --" are no sign.
    const RowEnd energies = RequireRowEnd(lines, After(NextRow(lines), "--"), columns);
    for (std::size_t i = 0; i < columns; ++i) set.orbitals[first + i].energy = energies.numbers[i];

    for (int function = 0, atom = -1; function < functionCount; ++function) {
      // "1 1 C 1S" begins an atom, "2 2S" and "7 4D 0" go on with it.
      const RowEnd row = RequireRowEnd(lines, NextRow(lines), columns);
      Tokens head{row.head};
      // The rows are numbered: one whose number was cut out would take its label for the number.
      RequireRowNumber(lines, head.TryInt(), function + 1, "row of basis function");
      // An atom's number cut out, or one that does not read, would give its functions to the atom before.
      const std::vector<std::string_view> words = SplitWords(head.Rest());
      const bool beginsAtom = !words.empty() && ParseInt(words[0]);
      const std::size_t labelAt = beginsAtom ? 2 : 0;
      const auto isLabel = [](std::string_view word) {
        const auto letter = std::ranges::find_if_not(word, IsDigit);
        return letter != word.begin() && letter != word.end() && IsLetter(*letter);
      };
      if (words.size() <= labelAt || words.size() > labelAt + 2 || (beginsAtom && !IsLetter(words[1][0])) ||
          !isLabel(words[labelAt]))
        lines.Fail(Sprintf("The row of basis function %d names no atom and function", function + 1));
      if (beginsAtom) ++atom;
      const int code = OrbitalCodeFromLabel(words[labelAt]);
      for (std::size_t i = 0; i < columns; ++i) set.orbitals[first + i].terms.push_back({atom, code, row.numbers[i]});
    }
  }
  // A block that lost its column numbers would end the table at its marks or energies; one whose numbers were
  // damaged ends it at that row, with its marks below.
  const auto isMark = [](std::string_view word) {
    return word == "O" || word == "V" || word.ends_with("--O") || word.ends_with("--V");
  };
  const auto beginsBlock = [&](std::string_view row) {
    const std::vector<std::string_view> words = SplitWords(row);
    return IsEigenvalueRow(row) || (!words.empty() && std::ranges::all_of(words, isMark));
  };
  const TextFileReader::Position end = lines.Tell();
  if (beginsBlock(NextRow(lines))) lines.Fail("A block of orbitals is not numbered");
  const bool marksFollow = lines.ReadNextLine() && beginsBlock(Trim(lines.Line()));
  lines.Seek(end);
  if (marksFollow) {
    NextRow(lines);
    lines.Fail("A row of column numbers does not read");
  }
  if (set.orbitals.empty()) lines.Fail("The table of orbitals holds no block");
  return set;
}

bool IsEigenvalueRow(std::string_view row) {
  return row.starts_with("Eigenvalues --") || row.starts_with("EIGENVALUES --");
}

ExcitedState ParseExcitedState(const TextFileReader& lines, std::string_view line, int number) {
  // The states are numbered: one lost or given twice would give the next one's label to another energy.
  Tokens tokens{After(line, "Excited State")};
  const std::string_view numbered = tokens.Next();
  RequireRowNumber(lines, numbered.ends_with(':') ? ParseInt(numbered.substr(0, numbered.size() - 1)) : std::nullopt,
                   number, "row of excited state");
  const std::string_view label = tokens.Next(), energy = tokens.Next(), energyUnit = tokens.Next(),
                         wavelength = tokens.Next(), wavelengthUnit = tokens.Next(), strength = tokens.Next();
  if (wavelengthUnit.empty() || !strength.starts_with("f="))
    lines.Fail(Sprintf("Excited state %d is not \"label energy unit wavelength unit f=strength\"", number));
  return {.label = ToUtf8(ReplaceAll(label, "-", "")),
          .energy = RequireDouble(lines, energy),
          .energyUnit = ToUtf8(energyUnit),
          .wavelength = RequireDouble(lines, wavelength),
          .wavelengthUnit = ToUtf8(wavelengthUnit),
          .oscillatorStrength = RequireDouble(lines, strength.substr(2))};
}

int OrbitalCodeFromLabel(std::string_view label) {
  const std::string upper = ToUpper(label) + "   ";
  const int shell = upper[0] - '0';
  if (shell == 1) return 10;
  if (shell < 2 || shell > 6) return 0;
  if (upper[1] == 'S') return 10 * shell;
  if (upper[1] == 'P') return upper[2] >= 'X' && upper[2] <= 'Z' ? 10 * shell + 1 + (upper[2] - 'X') : 0;
  if (shell == 2) return 0;
  int code = upper[1] == 'Z' ? 10 * shell + 5 : 0;
  for (int kind = 5; const std::string_view text : {"z2", "x2y2", "xy", "xz", "yz"}) {
    if (upper[1] == 'D' && Contains(label, text)) code = 10 * shell + kind;
    ++kind;
  }
  return code;
}

}  // namespace osprey
