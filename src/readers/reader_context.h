// What a reader is given and where it leaves its result. A reader is `void Read...(ReaderContext&)`, one function for
// each variant of its format, and one row of loader/format_table.cpp. It throws Error when the file is not what it
// reads; the loader then tries the next format with a fresh context.
//
// A reader fills `record` in one of two ways:
//   molecule or trajectory:   [SetCell(cell);]  AddStep(sites[, lattice]) for every step;
//   crystal from its sites:   SetCell(cell with its setting);  AddBaseAtom(element, fractional) for every site.
// Curves go into record.properties, grids to AddGrid. The loader does the rest: it fills a crystal that has base atoms
// and no atoms, numbers the atoms, makes the bonds, adds the counts of atoms, steps and vibrations to the info text,
// names the record and applies the display settings. Without a kind, a record with a cell is a crystal, else a
// molecule.
#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "base/text_file_reader.h"
#include "document/osprey_molecule.h"
#include "readers/trajectory_selection.h"

namespace osprey {

// An atom as a file lists it.
struct AtomSite {
  int element = 0;
  Vector3 position;  // Cartesian, angstrom
};

// The element that a label begins with, where the label is more than a symbol: "OW", "Fe_pv", "C12a", "D". Two letters
// are tried before one, in any case.
std::optional<int> GuessElement(std::string_view label);

class ReaderContext {
 public:
  ReaderContext(TextFileReader& reader, const PreferenceSet& settings, Progress progressCallback = {});

  TextFileReader& lines;  // at the first line
  const PreferenceSet& preferences;
  Progress progress;
  Path file;  // empty for text in memory
  TrajectorySelection selection;

  molData record;
  std::vector<molData> earlierStructures;         // documents of their own; see BeginNextStructure
  std::vector<Path> filesToOpen;                  // named by a script; each is opened like any other file
  std::unique_ptr<OspreyMolecule> savedDocument;  // from a native file: complete, in place of `record`

  bool HasData() const;

  // For a file of several structures: puts `record` aside and starts an empty one. A record without data is dropped.
  void BeginNextStructure();
  void DiscardRecord();

  // The whole file, for the formats that are not read line by line.
  std::string WholeText();

  // The element of a symbol, a label (GuessElement) or an atomic number. What is none of these is read as the ghost
  // "X", with one warning for each such text.
  int ElementOf(std::string_view symbol);
  // The ghost "X" for a text that names no element, with that warning.
  int DummyOf(std::string_view symbol);

  // Appends a step, which becomes the one shown. Site i moves the atom that site i of the step before made, if that is
  // of its element, and else makes a new atom; so with unchanging elements site i is record.atoms[i].
  StepData& AddStep(std::span<const AtomSite> sites, const std::optional<Matrix3>& lattice = std::nullopt);
  // Adds sites `first` on to the step made last, as if AddStep had been given them, so that a long step need not be
  // held whole before its atoms are made.
  void AddSites(std::span<const AtomSite> sites, std::size_t first);
  // Forgets all atoms and steps, for a file that turns out to hold better ones.
  void DiscardSteps();
  // The atom that site `index` of the latest step went to. Throws when there is none.
  AtomRecord& AtomOfSite(int index);

  // Also switches the cell's outline on.
  void SetCell(CellRecord cell);
  // Into the step shown. The reference is valid until the next call.
  AtomRecord& AddBaseAtom(int element, const Vector3& fractional);

  // The file of that name in the folder of this one, if it exists and is not empty.
  std::optional<Path> FindCompanion(const Path& name) const;
  // A grid to be loaded when it is wanted. See OpenSurfaceModule.
  void AddGrid(GridSource source);

  // A line of the info text, without its line break.
  void AddInfo(std::string_view line);
  // The lines "N Atoms found" and, for a trajectory, "N Steps found".
  void AddCountLines(std::size_t atomCount);
  // Says what was left out or taken in place of what the file lost: a line of the info text, and a warning with the
  // file's name in front ("NAME: note"). With a line, both begin "NAME, line 12: ".
  void Note(std::string_view note);
  void Note(std::string_view note, std::int64_t line);
  // The same, the first time this text is given for the file; later ones are passed over. For a loss that each table
  // of a kind may show, such as a heading that every step's table prints: one message for the file, at the line of
  // the first. True when it was said now.
  bool NoteOnce(std::string_view note, std::int64_t line);
  bool WasNoted(std::string_view note) const { return notedOnce_.contains(note); }
  // This file and one of its lines, for an Error or a note that names a line other than the one read last.
  Place PlaceOfLine(std::int64_t line) const;
  // Runs `action`; an Error of it that names no place is given line `line` of this file (none when it is 0). For the
  // readers that do not stand on the line they read, such as those of XML, whose refusals name the element's line.
  template <class Action>
  decltype(auto) AtLine(std::int64_t line, const Action& action) const {
    try {
      return action();
    } catch (const Error& problem) {
      if (problem.HasPlace() || line == 0) throw;
      throw Error{PlaceOfLine(line), problem.what()};
    }
  }
  // For a file that ends inside `what` ("step 12") after something complete was read: warns, and notes it in the info
  // text. The reader keeps only what is complete.
  void NoteCutOff(std::string_view what);
  bool IsCutOffNoted() const { return cutOffNoted_; }
  // Reports how far `lines` has come; cheap enough for every step. AddStep calls it.
  void ReportProgress();

 private:
  int AnotherAtomOfSite(std::size_t site, int inUse, int element);

  // For each site, the index into record.atoms of its atom in use. The atoms it stood for before, which only a
  // trajectory whose sites change their element has, are kept apart, so that a site costs one number.
  static constexpr int kNoAtom = -1;
  std::vector<int> atomOfSite_;
  std::unordered_map<std::size_t, std::vector<int>> otherAtomsOfSite_;
  std::set<std::string, std::less<>> unknownSymbols_;
  std::set<std::string, std::less<>> notedOnce_;
  std::size_t sitesRead_ = 0;
  std::size_t emptyPlaces_ = 0;
  double reportedFraction_ = 0;
  bool cutOffNoted_ = false;
};

// Gives the record a page for the grid, unless it has one or the file is a LOBSTER cut along a line. False when such a
// file cannot be opened.
bool OpenSurfaceModule(molData& record, GridSource source);

// Fails unless the grid's three counts are positive and that many values of `bytesEach` fit into the rest of the file.
void CheckGridSize(const TextFileReader& lines, const IsoDataSet& grid, int bytesEach);

// One for each atom, in the step shown.
void SetFormalCharges(molData& record, std::span<const double> charges);

}  // namespace osprey
