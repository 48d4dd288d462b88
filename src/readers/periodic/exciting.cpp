// Elk and exciting: the input of blocks (elk.in, exciting.in), the report INFO.OUT, and the grids of "plot3d".
#include <map>
#include <optional>
#include <utility>

#include "base/constants.h"
#include "base/line_numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/periodic/input_syntax.h"
#include "readers/periodic/periodic_readers.h"
#include "readers/periodic/structures.h"

namespace osprey {
namespace {

void OfferGrids(ReaderContext& context) {
  for (const char* name : {"RHO3D.OUT", "ELF3D.OUT", "VCL3D.OUT", "VXC3D.OUT", "WF3D.OUT"}) {
    if (const std::optional<Path> file = context.FindCompanion(name)) context.AddGrid({*file, GridType::Elk});
  }
}

// A value may be followed by any remark.
LineNumbers NextValues(TextFileReader& lines, std::string_view what) {
  return LineNumbers{lines, RequireContent(lines, "!#", what), ",'\":"};
}

// A position, whose coordinates may be given as quotients, as "1/3".
Vector3 NextPosition(LineNumbers& row) {
  Vector3 position;
  for (int axis = 0; axis < 3; ++axis)
    position[axis] = Contains(row.Words().Peek(), "/") ? RequireFraction(row.Word()) : row.Double("A coordinate");
  return position;
}

// Whether the line begins with a number, as a row of a block does and a block's name never.
bool BeginsWithNumber(std::string_view line) {
  return Tokens{StripComment(line, "!#"), ",'\":"}.TryDouble().has_value();
}

// A logical value as Fortran reads one: an optional period, then T or F in either case; the rest of the word is not
// read (".true.", "F", ".t.").
std::optional<bool> FortranLogical(std::string_view word) {
  if (word.starts_with('.')) word.remove_prefix(1);
  if (word.empty()) return {};
  if (word[0] == 't' || word[0] == 'T') return true;
  if (word[0] == 'f' || word[0] == 'F') return false;
  return {};
}

// Whether the line begins with a value that no block's name can be: a number, a quoted text (a species' folder) or a
// logical value.
bool BeginsWithValue(std::string_view line) {
  const std::string_view word = Tokens{StripComment(line, "!#")}.Peek();
  if (word.starts_with('\'') || word.starts_with('"')) return true;
  const bool logical = word.size() == 1 || (word.starts_with('.') && word.size() > 1);
  return BeginsWithNumber(line) || (logical && FortranLogical(word).has_value());
}

// A count of species or of a species' atoms: the programs stop on one below 1, and so does this reader, since the
// count's line lost, the next line (a position) would be taken for it.
int NextCount(TextFileReader& lines, std::string_view what) {
  const int count = LineNumbers{lines, RequireContent(lines, "!#", what), ",'\":"}.Int({});
  if (count < 1) lines.Fail(Sprintf("The %s is %d; it must be at least 1.", what, count));
  return count;
}

// The number of species; for each, its file, the number of atoms and their positions.
std::vector<AtomSite> ReadAtomsBlock(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  std::vector<AtomSite> sites;
  for (int species = NextCount(lines, "number of species"); species > 0; --species) {
    const int element = context.ElementOf(Path{NextValues(lines, "a species").Word()}.filename().string());
    for (int count = NextCount(lines, "number of atoms"); count > 0; --count) {
      LineNumbers row = NextValues(lines, "the last atom");
      sites.push_back({element, NextPosition(row)});
    }
  }
  return sites;
}

class InfoReader {
 public:
  explicit InfoReader(ReaderContext& context) : context_{context}, lines_{context.lines} {}

  void Read() {
    bool isWhole = true, isStopped = false;
    while (isWhole && lines_.ReadNextLine() && lines_.LineIsComplete()) {
      const std::string line = ToLower(Trim(lines_.Line()));
      isWhole = ReadUnlessCutOff(context_, !snapshots_.empty(), "a table", [&] { ReadBlock(line); });
      isStopped |= Contains(line, " stopped") && (Contains(line, "elk version") || Contains(line, "exciting"));
    }
    if (snapshots_.empty()) lines_.Fail("There is no complete list of atoms");
    if (isWhole) SayStepWithoutPositions();
    if (loopLine_ != 0) {
      snapshots_.back().energy.reset();
      context_.Note(
          "The last loop of the self-consistent cycle gives no total energy; the structure is shown without one.",
          loopLine_);
    }
    // A run cut before its closing banner may lack its last energy and charges, which must not go unsaid.
    if (isWhole && !isStopped) context_.NoteCutOff("the rest of the output");
    AddSnapshots(context_, snapshots_);
    StoreAtomValues();
  }

 private:
  // The numbers after the label of a line "label : values".
  LineNumbers Numbers(std::string_view line) const { return LineNumbers{lines_, After(line, ":"), {}}; }

  void ReadBlock(const std::string& line) {
    const std::string_view label = Trim(Before(line, ":"));
    if (label.starts_with("lattice vectors")) {
      lattice_ = ReadVectorLines(lines_, "the lattice vectors") * kAngstromPerBohr;
    } else if (label == "species") {
      element_ = context_.ElementOf(Before(After(line, "("), ")"));
      speciesHasPositions_ = false;
      speciesLine_ = lines_.GetLineNumber();
      hasRadius_ = false;
    } else if (label == "muffin-tin radius") {
      context_.record.secondRadii[element_] = Numbers(line).Double("The muffin-tin radius") * kAngstromPerBohr;
      hasRadius_ = true;
    } else if (Contains(label, "loop number") || Contains(label, "iteration number") ||
               Contains(label, "performing final scf iteration") ||
               Contains(label, "reached self-consistent loops maximum")) {
      // Each loop of the self-consistent cycle gives its total energy (Elk's "Loop number", exciting's "SCF iteration
      // number", its hybrids' iterations and its final iteration, or the summary after a cycle that ran out of
      // loops): the last one's line lost would leave the loop before's in its place.
      loopLine_ = lines_.GetLineNumber();
    } else if (Contains(label, "atomic positions") && Contains(line, ":")) {
      const bool isStep = Contains(label, "at this step");
      if (!isStep) SayStepWithoutPositions();
      if (isStep && hasStepEnergies_ && !next_.energy)
        context_.Note("A step of the optimisation gives no total energy of its own.", lines_.GetLineNumber());
      ReadPositions(!Contains(Before(label, ","), "cartesian"), Contains(label, "magnetic fields") ? 6 : 0);
    } else if (label == "total number of atoms per unit cell" && !next_.sites.empty()) {
      atomCount_ = Numbers(line).Int("The number of atoms");
      if (atomCount_ != std::ssize(next_.sites)) lines_.Fail("The number of atoms listed is another");
      AddSnapshot();
    } else if (label == "total energy at this optimization step") {
      SayStepWithoutPositions();
      next_.energy = Numbers(line).Double("The total energy");
      hasStepEnergies_ = true;
      stepEnergyLine_ = lines_.GetLineNumber();
    } else if (label == "total energy" && !snapshots_.empty()) {
      snapshots_.back().energy = Numbers(line).Double("The total energy");
      loopLine_ = 0;
    } else if (label == "charges" || label == "electron charges" || label == "charge in muffin-tin spheres") {
      // exciting names the spheres' table under its heading: the heading lost, the table is still the last one.
      // So for the moments.
      ReadSpheres(electrons_);
    } else if (label == "moments" || label == "moment in muffin-tin spheres") {
      ReadSpheres(moments_);
    } else if (IsSphereRow(label) && Contains(line, ":")) {
      LeaveOutHeadlessTable();
    }
    if (label.empty()) isInCharges_ = false;
    if (label == "core" || label == "valence" || label.starts_with("muffin-tins (core leakage)")) isInCharges_ = true;
  }

  // An optimisation gives each step's total energy, then its positions: an energy that no table has taken is of a
  // step whose table was lost.
  void SayStepWithoutPositions() {
    if (!next_.energy) return;
    context_.Note("A step of the optimisation gives no atomic positions; it is left out.", stepEnergyLine_);
    next_.energy.reset();
  }

  // At first the atoms come species by species, as "1 : x y z". After a move they may come all at once, with symbols.
  // `numbers` a row, or as many as the first row's where the heading does not say.
  void ReadPositions(bool isFractional, std::size_t numbers) {
    if (!lattice_) lines_.Fail("The lattice vectors are missing");
    // Rows "1 : x y z" belong to the species named last, which heads one table of them.
    if (Tokens{Trim(lines_.Require("the atoms"))}.TryInt()) {
      if (speciesHasPositions_) lines_.Fail("The atomic positions follow no heading of their species");
      speciesHasPositions_ = true;
      // The programs give every species its sphere; the line lost, its atoms would take the size of the style.
      if (!hasRadius_) {
        context_.Note("The species gives no muffin-tin radius; its spheres are drawn at the size of the style.",
                      speciesLine_);
      }
    }
    lines_.Unread();
    // A row is "1 : x y z ..." or "atom 1 Al : x y z ..."; what is neither ends the table.
    const auto isRow = [](std::string_view line) {
      const std::string_view label = Trim(Before(line, ":"));
      return Contains(line, ":") && !label.empty() && (IsDigit(label[0]) || label.starts_with("atom "));
    };
    bool isNamed = false;
    for (int row = 1; isRow(lines_.Require("the last atom")); ++row) {
      if (!lines_.LineIsComplete()) lines_.Fail("The line is cut off");
      const Vector3 position = LineNumbers{lines_, After(lines_.Line(), ":"), {}}.Vector("A coordinate");
      // A number cut out of "x y z bx by bz" would move a field component into the position.
      const std::size_t read = SplitWords(After(lines_.Line(), ":")).size();
      if (numbers == 0) numbers = read;
      if (read != numbers) lines_.Fail(Sprintf("The row of an atom holds %d numbers, and its table %d", read, numbers));
      // The rows count from 1, in a species' table and in one of all atoms: a row lost or repeated would be unseen.
      Tokens words{Before(lines_.Line(), ":")};
      isNamed = words.Peek() == "atom";
      RequireRowNumber(lines_, words.Skip(isNamed ? 1 : 0).TryInt(), row);
      const int element = isNamed && !words.AtEnd() ? context_.ElementOf(words.Next()) : element_;
      next_.sites.push_back({element, isFractional ? position * *lattice_ : position * kAngstromPerBohr});
    }
    if (!lines_.LineIsComplete()) lines_.Fail("The line is cut off");
    // A table of all atoms gives as many as the cell has.
    if (isNamed && atomCount_ && std::ssize(next_.sites) != atomCount_)
      lines_.Fail(Sprintf("The table lists %d atoms, and the cell has %d", next_.sites.size(), atomCount_));
    lines_.Unread();
    if (!snapshots_.empty() && next_.sites.size() == snapshots_.back().sites.size()) AddSnapshot();
  }

  void AddSnapshot() {
    next_.lattice = lattice_;
    AppendIfMoved(snapshots_, std::exchange(next_, {}), 1e-7);
  }

  // Each iteration prints the values in the spheres again; the last table stands. One that does not hold a value for
  // each atom (a row lost, given twice or without its number) leaves them out, unless a whole one follows.
  struct Spheres {
    const char* name;
    std::vector<std::vector<double>> rows;  // by atom
    std::int64_t lostAt = 0;                // the line of the last table, when it was not whole
    bool headingLost = false;               // that table's rows stood under no heading
  };

  // The "atom ... : values" lines up to the total.
  void ReadSpheres(Spheres& spheres) {
    std::vector<std::vector<double>> rows;
    const std::int64_t heading = lines_.GetLineNumber();
    while (!Contains(lines_.Require("the values of the spheres"), "in muffin-tins") && !IsBlank(lines_.Line())) {
      if (Tokens{lines_.Line()}.Next() != "atom") continue;
      // "atom 1 : 2.17 ( 0.00 )": the core leakage in brackets is not read.
      rows.push_back(LineNumbers{lines_, Before(After(lines_.Line(), ":"), "("), {}}.Rest({}));
    }
    // A value is one number, or a moment three: a row of another count has lost one, or stands beside such rows.
    const auto isValue = [&](const std::vector<double>& row) {
      return (row.size() == 1 || row.size() == 3) && row.size() == rows.front().size();
    };
    const bool isWhole =
        !snapshots_.empty() && rows.size() == snapshots_.back().sites.size() && std::ranges::all_of(rows, isValue);
    spheres.rows = isWhole ? std::move(rows) : std::vector<std::vector<double>>{};
    spheres.lostAt = isWhole ? 0 : heading;
    spheres.headingLost = false;
  }

  // "atom 1", the label of a row of the spheres' table (exciting's tables of positions and forces name the species
  // too: "atom 1 C").
  static bool IsSphereRow(std::string_view label) {
    if (!label.starts_with("atom ")) return false;
    Tokens rest{label.substr(5)};
    return rest.TryInt().has_value() && rest.AtEnd();
  }

  // A row "atom 1 : 2.17" that no heading took: its table ("Charges :" or "Moments :") lost its heading, and the
  // table of an earlier loop would stand. The charges' table gives the core and valence charges, or its spheres' core
  // leakage, above its rows.
  void LeaveOutHeadlessTable() {
    Spheres& spheres = isInCharges_ ? electrons_ : moments_;
    spheres.rows.clear();
    if (!spheres.headingLost) spheres.lostAt = lines_.GetLineNumber();  // its first row
    spheres.headingLost = true;
  }

  void SayLost(const Spheres& spheres) const {
    if (spheres.lostAt == 0) return;
    context_.Note(Sprintf(spheres.headingLost ? "The last table of %s has lost its heading; they are left out."
                                              : "The last table of %s does not give one value for each atom; they "
                                                "are left out.",
                          spheres.name),
                  spheres.lostAt);
  }

  void StoreAtomValues() {
    molData& record = context_.record;
    const std::size_t count = snapshots_.back().sites.size();
    const auto atom = [&](int i) -> AtomRecord& {
      return record.HasSteps() ? context_.AtomOfSite(i) : record.CurrentStep().baseAtoms[i];
    };
    SayLost(electrons_);
    SayLost(moments_);
    for (int i = 0; electrons_.rows.size() == count && i < std::ssize(electrons_.rows); ++i) {
      atom(i).SetCharge(record.Frame(), electrons_.rows[i][0]);
      record.values.hasCharge1 = true;
      record.values.charge1Name = "Electrons in the muffin-tin";
    }
    for (int i = 0; moments_.rows.size() == count && i < std::ssize(moments_.rows); ++i) {
      const std::vector<double>& m = moments_.rows[i];
      SetMoment(record, atom(i), record.Frame(), m.size() < 3 ? Vector3{0, 0, m[0]} : Vector3{m[0], m[1], m[2]});
    }
  }

  ReaderContext& context_;
  TextFileReader& lines_;
  std::optional<Matrix3> lattice_;
  int element_ = kGhostElement;      // of the species named last
  bool speciesHasPositions_ = true;  // none has been named yet
  std::int64_t speciesLine_ = 0;     // of its heading
  bool hasRadius_ = true;            // the species named last has its muffin-tin radius
  std::int64_t loopLine_ = 0;        // of a loop whose total energy has not come yet
  int atomCount_ = 0;                // as the report's heading gives it
  bool hasStepEnergies_ = false;     // of an optimisation
  std::int64_t stepEnergyLine_ = 0;
  bool isInCharges_ = false;  // lines of the charges' table stand above, with no blank line between
  Snapshot next_;
  std::vector<Snapshot> snapshots_;
  Spheres electrons_{"muffin-tin charges"}, moments_{"muffin-tin moments"};
};

void ReadExcitingInputLines(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  Matrix3 vectors = Matrix3::Identity();
  double scale = 1;
  Vector3 vectorScales{1, 1, 1}, cartesianScales{1, 1, 1};
  const std::map<std::string_view, double*> factors{{"scale", &scale},
                                                    {"scale1", &vectorScales.x},
                                                    {"scale2", &vectorScales.y},
                                                    {"scale3", &vectorScales.z},
                                                    {"scalex", &cartesianScales.x},
                                                    {"scaley", &cartesianScales.y},
                                                    {"scalez", &cartesianScales.z}};
  bool isCartesian = false;
  std::vector<AtomSite> sites;
  // The programs take the line after a block's values for the name of the next block, and stop at one that is a row
  // of numbers: the line that named its block is lost. Of the blocks that this reader passes over, those of a varying
  // length (tasks, notes) end at a blank line, so the first line, the line after a blank one and the line after a
  // block read here are taken for names.
  bool nameBelongsHere = true;
  while (lines.ReadNextLine()) {
    const std::string_view content = Trim(lines.Line());
    if (content.empty()) {
      nameBelongsHere = true;
      continue;
    }
    if (content.starts_with('!') || content.starts_with('#')) continue;
    if (nameBelongsHere && BeginsWithValue(content))
      lines.Fail(BeginsWithNumber(content)
                     ? "A line of numbers stands where the name of a block belongs: the line that names its block may "
                       "be lost"
                     : "A value stands where the name of a block belongs: the line that names its block may be lost");
    const std::string block{Trim(StripComment(lines.Line(), "!#:"))};
    nameBelongsHere = true;
    if (block == "avec") {
      for (Vector3& row : vectors.rows) row = NextValues(lines, "the lattice vectors").Vector("A lattice vector");
    } else if (block == "atoms") {
      sites = ReadAtomsBlock(context);
      // The programs take the next line for a block's name: a line of numbers there is an atom line given once more.
      if (lines.ReadFilledLine()) {
        if (BeginsWithNumber(lines.Line())) lines.Fail("A line of numbers follows the atoms that the block counts");
        lines.Unread();
      }
    } else if (block == "molecule") {
      // The programs stop at a value that does not read as a logical one: the value's line may be lost.
      const std::string_view word = NextValues(lines, "the value of molecule").Word();
      const std::optional<bool> value = FortranLogical(word);
      if (!value) lines.Fail(Sprintf("The value of molecule, \"%s\", is no logical value (.true. or .false.).", word));
      isCartesian = *value;
    } else if (factors.contains(block)) {
      *factors.at(block) = NextValues(lines, "the scale").Double("The scale");
    } else {
      nameBelongsHere = false;
    }
  }
  const Matrix3 lattice =
      Matrix3::Diagonal(vectorScales) * vectors * Matrix3::Diagonal(cartesianScales) * (scale * kAngstromPerBohr);
  for (AtomSite& site : sites) site.position = isCartesian ? site.position * kAngstromPerBohr : site.position * lattice;
  // A molecule lies around the origin, where the faces of a crystal's cell would cut it apart.
  if (isCartesian) context.AddStep(sites);
  SetCrystal(context, CellRecord{lattice}, sites);
  OfferGrids(context);
}

}  // namespace

void ReadExcitingInput(ReaderContext& context) {
  NamingTheLine(context.lines, [&] { ReadExcitingInputLines(context); });
}

void ReadExcitingOutput(ReaderContext& context) {
  NamingTheLine(context.lines, [&] { InfoReader{context}.Read(); });
  OfferGrids(context);
}

// The three counts, then "x y z value" in bohr for each point, the first axis running fastest. The points give the box,
// which need not be the cell.
std::vector<IsoDataSet> LoadElkGrid(const GridSource& source, const molData& record, const Progress& progress) {
  TextFileReader lines{source.file};
  lines.Require("the size of the grid");
  LineNumbers header{lines};
  std::vector<IsoDataSet> sets(1);
  IsoDataSet& grid = sets[0];
  grid.name = ToUtf8(source.file.stem().string());
  for (int* count : {&grid.countA, &grid.countB, &grid.countC}) *count = header.Int("A count of points");
  CheckGridSize(lines, grid, 8);
  if (std::ranges::min(grid.Counts()) < 2) lines.Fail("A grid needs two points along each axis");

  GridBox& box = grid.box.emplace();
  const std::array lastOnAxis{grid.Index(grid.countA - 1, 0, 0), grid.Index(0, grid.countB - 1, 0),
                              grid.Index(0, 0, grid.countC - 1)};
  grid.values.resize(grid.PointCount());
  for (std::size_t i = 0; i < grid.values.size(); ++i) {
    lines.Require("the last value");
    LineNumbers row{lines};
    const Vector3 point = row.Vector("A coordinate") * kAngstromPerBohr;
    grid.values[i] = row.Double("A value");
    if (i == 0) box.origin = point;
    for (int axis = 0; axis < 3; ++axis) {
      if (i == lastOnAxis[axis])
        box.edges[axis] = (point - box.origin) * grid.Counts()[axis] / (grid.Counts()[axis] - 1);
    }
    if (i % 65536 == 0) ReportProgress(progress, lines.FractionRead());
  }
  // A row beyond the counts is one given twice, which moved every point after it to its neighbour's place.
  if (lines.ReadFilledLine() && Tokens{lines.Line()}.TryDouble()) {
    lines.Fail(Sprintf("The grid holds more points than the %d x %d x %d of its first line", grid.countA, grid.countB,
                       grid.countC));
  }

  const auto isLatticeVector = [&](const Vector3& edge) {
    const Vector3 cells = record.cell->ToFractional(edge);
    return cells.DistanceTo(Round(cells)) < 1e-4;
  };
  grid.layout =
      record.cell && std::ranges::all_of(box.edges.rows, isLatticeVector) ? GridLayout::Periodic : GridLayout::Open;
  grid.UpdateRange();
  return sets;
}

}  // namespace osprey
