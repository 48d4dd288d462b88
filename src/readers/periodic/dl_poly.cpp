// DL_POLY: one configuration (CONFIG, REVCON) or a trajectory (HISTORY). Its coordinates count from the centre of the
// cell and are moved to count from the corner.
#include <map>
#include <optional>

#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "preferences/element_table.h"
#include "readers/periodic/input_syntax.h"
#include "readers/periodic/periodic_readers.h"
#include "readers/periodic/structures.h"
#include "readers/run_folder.h"

namespace osprey {
namespace {

// DL_POLY's key of periodic boundaries; the keys not named here are boxes that the cell vectors are.
enum Boundary {
  kNoCell = 0,
  kTruncatedOctahedron = 4,
  kRhombicDodecahedron = 5,
  kHexagonalPrism = 7,
};

struct Layout {
  int level = 0;  // 1: a line of velocities follows each position; 2: and one of forces
  int boundary = kNoCell;
};

// The level of the configuration is 0, 1 or 2, the boundary key one of 0 to 7: a number cut out of the header line
// would make the next one pass for either.
Layout CheckedLayout(const TextFileReader& lines, int level, int boundary) {
  if (level < 0 || level > 2) lines.Fail(Sprintf("The level of the configuration, %d, is not 0, 1 or 2", level));
  if (boundary < 0 || boundary > 7) lines.Fail(Sprintf("The boundary key, %d, is not one of 0 to 7", boundary));
  return {level, boundary};
}

// Force fields name their atom types with letters that may also be an element's symbol: HO a hydroxyl hydrogen, CS or
// CA a carbon, NA a nitrogen, where Ho, Cs, Ca and Na are elements too. Where the atom's mass is known, it tells them
// apart: the element of the first letter alone is taken where its mass is the nearer.
int ElementOfName(ReaderContext& context, std::string_view name, std::optional<double> mass) {
  const int element = context.ElementOf(name);
  if (!mass || !(*mass > 0) || element == kGhostElement || name.size() < 2 || !IsLetter(name[1])) return element;
  const std::optional<int> first = ElementIndexOfSymbol(name.substr(0, 1));
  if (!first || *first == element) return element;
  const ElementTable& table = BuiltInElements();
  return std::abs(table[*first].mass - *mass) < std::abs(table[element].mass - *mass) ? *first : element;
}

// The masses of the atoms' names, from the FIELD file beside a CONFIG: each molecule's "ATOMS n" directive is followed
// by lines "name mass [charge [nrept ifrz igrp]]", each of nrept atoms (one where it is not given), until there are n. A
// name given two masses, by two molecules, has none.
std::map<std::string, std::optional<double>, std::less<>> ReadFieldMasses(const Path& path) {
  TextFileReader lines;
  if (!lines.Open(path)) throw Error{Sprintf("%s cannot be read", ToUtf8(path.string()))};
  std::map<std::string, std::optional<double>, std::less<>> masses;
  // DL_POLY stops on a FIELD without its closing "close", and counts its kinds of molecule on the directive
  // "molecules" (or "molecular types"): a file cut short, or a molecule's "atoms" lost, would leave atoms to be told
  // by their names alone.
  std::optional<int> molecules;
  int atomBlocks = 0;
  bool closed = false;
  lines.ReadNextLine();  // the title, which may hold any word
  while (lines.ReadNextLine()) {
    Tokens directive{lines.Line()};
    const std::string word = ToLower(directive.Next());
    if (word == "close") {
      closed = true;
      break;
    }
    if (!molecules && word.starts_with("mol")) {
      for (const std::string_view count : SplitWords(lines.Line())) {
        if (const std::optional<int> value = ParseInt(count)) {
          molecules = *value;
          break;
        }
      }
    }
    if (!word.starts_with("atom")) continue;
    ++atomBlocks;
    const int count = LineNumbers{lines}.Skip().Int("The count of the molecule's atoms");
    for (int atoms = 0; atoms < count;) {
      lines.Require("an atom of the molecule");
      LineNumbers row{lines};
      const std::string name{row.Word()};
      const double mass = row.Double("The atom's mass");
      if (!row.AtEnd()) row.Double("The atom's charge");
      const int repeats = row.AtEnd() ? 1 : row.Int("The atom's repeat count");
      if (repeats < 1 || repeats > count - atoms)
        lines.Fail(Sprintf("The repeat count %d is not 1 to the %d atoms left of the molecule", repeats, count - atoms));
      atoms += repeats;
      const auto [place, isNew] = masses.try_emplace(name, mass);
      if (!isNew && place->second != mass) place->second.reset();
    }
  }
  if (!closed) lines.Fail("The file ends before its closing line, \"close\"");
  if (molecules && atomBlocks < *molecules)
    lines.Fail(Sprintf("The atoms of %d molecules are given, of the %d that the file counts", atomBlocks, *molecules));
  return masses;
}

struct ListedAtom {
  std::string name;
  int index = 0;
  double charge = 0;
  AtomSite site;
};

std::optional<Matrix3> ReadCell(TextFileReader& lines, const Layout& layout) {
  return layout.boundary > kNoCell ? std::optional{ReadVectorLines(lines, "the cell vectors")} : std::nullopt;
}

Vector3 CentreOf(const std::optional<Matrix3>& cell) { return cell ? Vector3{0.5, 0.5, 0.5} * *cell : Vector3{}; }

Vector3 ReadPosition(TextFileReader& lines, const Layout& layout) {
  lines.Require("the position of an atom");
  const Vector3 position = LineNumbers{lines}.Vector("A coordinate of an atom");
  // The velocity and force are not kept, but each is three numbers: a file cut inside the line has lost the atom's end.
  for (int i = 0; i < layout.level; ++i) {
    lines.Require("the velocity or force of an atom");
    LineNumbers{lines}.Vector("A velocity or force of an atom");
  }
  return position;
}

void Summarise(ReaderContext& context, const Layout& layout) {
  const molData& record = context.record;
  context.AddCountLines(record.atoms.size());
  context.AddInfo(Sprintf("Timestep of %f ps found", record.mdTimeStep));
  if (record.values.hasCharge1) context.AddInfo(record.values.charge1Name);
  if (layout.boundary == kTruncatedOctahedron || layout.boundary == kRhombicDodecahedron ||
      layout.boundary == kHexagonalPrism)
    context.AddInfo("The cell shown is the box around the periodic cell, of twice its volume");
}

class HistoryReader {
 public:
  explicit HistoryReader(ReaderContext& context) : context_{context}, record_{context.record}, lines_{context.lines} {}

  void Read() {
    ReadHeader();
    const auto [skip, stride] = context_.selection;
    int recordCount = 0;
    for (; NextRecord(); ++recordCount) {
      const bool chosen = recordCount >= skip && (recordCount - std::max(skip, 0)) % std::max(stride, 1) == 0;
      const int steps = record_.NumberOfSteps();
      const auto read = [&] { chosen ? ReadRecord() : SkipRecord(); };
      if (!ReadUnlessCutOff(context_, steps > 0, Sprintf("step %d", steps + 1), read)) break;
    }
    if (record_.steps.empty() && recordCount > 0)
      throw SelectionBeyondFile{Sprintf("The file has %d frames, and -b %d skips them all.", recordCount, skip)};
    // DL_POLY 4 keeps the count of the frames written in the header; DL_POLY Classic gives none.
    if (statedFrames_ && recordCount < *statedFrames_ && !context_.IsCutOffNoted())
      context_.Note(Sprintf("The file ends after %d of the %d frames that its header counts; the rest are lost.",
                            recordCount, *statedFrames_));
    record_.values.hasCharge1 = true;
    record_.values.charge1Name = "Elementar Charge";
    record_.display.showSymbols = record_.display.showNumbers = false;
    Summarise(context_, layout_);
  }

 private:
  // The title (which may begin with "timestep"), then "keytrj imcon natms", to which DL_POLY 4 adds the number of
  // frames and of lines in the file.
  // A file cut down to its records begins with the first "timestep" line, and one without the header follows its
  // title with it.
  void ReadHeader() {
    lines_.Require("the title");
    if (BeginsRecord(lines_.Line())) {
      lines_.Unread();
      return;
    }
    lines_.Require("the first record");
    if (Tokens{lines_.Line()}.Next() == "timestep") {
      lines_.Unread();
      return;
    }
    LineNumbers header{lines_};
    header.Int("The trajectory key");
    header.Int("The boundary key");
    header.Int("The atom count");
    if (!header.AtEnd()) statedFrames_ = header.Int("The frame count");
  }

  static bool BeginsRecord(std::string_view line) {
    Tokens tokens{line};
    return tokens.Next() == "timestep" && tokens.TryInt().has_value();
  }

  // Each record begins right after the last line of the one before: a line lost or given twice there, or a record
  // that has lost its "timestep" line, shows here.
  bool NextRecord() {
    if (!lines_.ReadFilledLine()) return false;
    if (Tokens{lines_.Line()}.Next() != "timestep")
      lines_.Fail("Expected the \"timestep\" line that begins a record, after the atoms of the record before");
    return true;
  }

  // "timestep", the step's number, the atom count, the level, the boundary and the time step, to which DL_POLY 4 adds
  // the time. A header that lost a field would take the next for it; each is held to the first record's (a lost time
  // of the first record shows at the second).
  void CheckRecordHeader() {
    const std::size_t fields = SplitWords(lines_.Line()).size();
    if (!recordFields_) recordFields_ = std::max<std::size_t>(fields, 6);
    if (fields != *recordFields_)
      lines_.Fail(Sprintf("The record's header has %d fields, not the %d of \"timestep\", the step, the atom count, "
                          "the level, the boundary and the time step%s",
                          fields, *recordFields_, *recordFields_ > 6 ? ", then the time" : ""));
  }

  // A record passed over by the selection: its header, and as many lines as it announces.
  void SkipRecord() {
    CheckRecordHeader();
    LineNumbers header{lines_};
    header.Skip().Int("The step's number");
    const int count = header.Int("The atom count");
    const int level = header.Int("The level");
    const Layout layout = CheckedLayout(lines_, level, header.Int("The boundary"));
    if (count < 1) lines_.Fail("The record has no atoms");
    lines_.CheckCount(count, 4, "atoms");
    lines_.Skip((layout.boundary > kNoCell ? 3 : 0) + count * (2 + layout.level), "the end of the record");
  }

  void ReadRecord() {
    CheckRecordHeader();
    const std::uint64_t start = lines_.Tell().offset;
    LineNumbers header{lines_};
    const int stepNumber = header.Skip().Int("The step's number"), count = header.Int("The atom count");
    const int level = header.Int("The level");
    layout_ = CheckedLayout(lines_, level, header.Int("The boundary"));
    const double timeStep = header.Double("The time step");
    if (count < 1) lines_.Fail("The record has no atoms");
    const std::optional<Matrix3> cell = ReadCell(lines_, layout_);
    ReadAtoms(count, CentreOf(cell));

    // The lines have fixed widths, so a last line that is shorter than in the record before has lost digits.
    if (!lines_.LineIsComplete() && lines_.Line().size() < lastLineLength_) lines_.Fail("The line is cut off");
    lastLineLength_ = lines_.Line().size();

    AddStep(cell, stepNumber);
    if (record_.HasSteps()) return;
    record_.mdTimeStep = timeStep;
    const double records = static_cast<double>(lines_.Size()) / static_cast<double>(lines_.Tell().offset - start + 1);
    const double frames = (records - context_.selection.skip) / std::max(context_.selection.stride, 1);
    for (AtomRecord& atom : record_.atoms)
      atom.ReserveFrames(static_cast<int>(std::clamp(frames * 1.02 + 1, 1.0, 1e7)));
  }

  // "name index mass charge", to which DL_POLY 4 adds the atom's displacement (rsd), then the position. Every atom line
  // of a file has as many fields as the first: one with a field fewer has lost one, and the displacement would pass
  // for the charge.
  void ReadAtoms(int count, const Vector3& shift) {
    for (int i = 0; i < count; ++i) {
      lines_.Require("the last atom");
      const std::size_t fields = SplitWords(lines_.Line()).size();
      if (!firstAtomLine_) firstAtomLine_ = {lines_.GetLineNumber(), fields};
      if (fields != firstAtomLine_->second)
        lines_.Fail(Sprintf("The atom line has %d fields, where that of the first atom, line %d, has %d", fields,
                            firstAtomLine_->first, firstAtomLine_->second));
      LineNumbers tokens{lines_};
      if (i == std::ssize(atoms_)) atoms_.emplace_back();
      ListedAtom& atom = atoms_[i];
      const std::string_view name = tokens.Word();
      if (name == "timestep") lines_.Fail(Sprintf("The record has only %d of its %d atoms", i, count));
      atom.index = tokens.Int("The atom's index");
      const double mass = tokens.Double("The atom's mass");
      atom.charge = tokens.Double("The atom's charge");
      if (atom.name != name) atom.site.element = ElementOfName(context_, atom.name = name, mass);
      atom.site.position = ReadPosition(lines_, layout_) + shift;
    }
    atoms_.resize(count);
    // A parallel run may write the atoms in another order in each record.
    if (!std::ranges::is_sorted(atoms_, {}, &ListedAtom::index))
      std::ranges::stable_sort(atoms_, {}, &ListedAtom::index);
  }

  void AddStep(const std::optional<Matrix3>& cell, int stepNumber) {
    sites_.clear();
    for (const ListedAtom& atom : atoms_) sites_.push_back(atom.site);
    context_.AddStep(sites_, cell);
    const int frame = record_.Frame();
    for (int i = 0; i < std::ssize(atoms_); ++i) context_.AtomOfSite(i).SetCharge(frame, atoms_[i].charge);

    // A restarted run may count anew.
    if (frame > 0 && stepNumber > lastStepNumber_ && lastStepNumber_ >= 0) interval_ = stepNumber - lastStepNumber_;
    lastStepNumber_ = stepNumber;
    record_.steps[frame].stepIncrement = interval_;
    if (frame == 1) record_.steps[0].stepIncrement = interval_;
  }

  ReaderContext& context_;
  molData& record_;
  TextFileReader& lines_;
  Layout layout_;
  std::vector<ListedAtom> atoms_;  // kept between records, to spare looking the names up again
  std::vector<AtomSite> sites_;
  std::optional<int> statedFrames_;
  std::optional<std::pair<std::int64_t, std::size_t>> firstAtomLine_;  // its number and count of fields
  std::optional<std::size_t> recordFields_;                            // of each record's header
  std::size_t lastLineLength_ = 0;
  int lastStepNumber_ = 0;
  int interval_ = 1;
};

// The numbers after the boundary key. The atom count is optional: "natms", or "natms engcfg" (the configuration's
// energy), as every REVCON and a CONFIG copied from one give it; some CONFIGs give "nstep tstep" there instead, the
// step's number and the time step, whose first number counts no atoms. The atoms that follow tell the two apart: a
// pair whose first number is not the number of atoms held is a count that the file falls short of, unless the second
// can be a time step, which is positive (a configuration's energy, of a bound system, is not). 0 where there is no
// count.
double StatedAtomCount(const std::vector<double>& rest, std::size_t atomsHeld) {
  if (rest.size() == 1) return rest[0];
  if (rest.size() != 2 || rest[0] == static_cast<double>(atomsHeld)) return rest.size() == 2 ? rest[0] : 0;
  return rest[1] > 0 ? 0 : rest[0];
}

void ReadDlPolyConfigLines(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  lines.Skip(1, "the title");
  lines.Require("the level of the configuration");
  LineNumbers header{lines};
  const int level = header.Int("The level");
  const Layout layout = CheckedLayout(lines, level, header.AtEnd() ? 1 : header.Int("The boundary"));
  const std::vector<double> rest = header.Rest({});

  const std::optional<Matrix3> cell = ReadCell(lines, layout);
  std::map<std::string, std::optional<double>, std::less<>> masses;
  const Path field = context.file.parent_path() / "FIELD";
  TryCompanion(context, field, [&] { masses = ReadFieldMasses(field); });
  std::vector<AtomSite> sites;
  std::size_t lastLineLength = 0;
  while (lines.ReadNextLine()) {
    if (IsBlank(lines.Line())) continue;
    if (Tokens{lines.Line()}.TryVector()) lines.Fail("Expected the name of an atom");
    const std::string_view name = Tokens{lines.Line()}.Next();
    const auto mass = masses.find(name);
    const int element = ElementOfName(context, name, mass == masses.end() ? std::nullopt : mass->second);
    sites.push_back({element, ReadPosition(lines, layout) + CentreOf(cell)});
    // The lines have fixed widths, so a last line that is shorter than the atom's before has lost digits.
    if (!lines.LineIsComplete() && lines.Line().size() < lastLineLength) lines.Fail("The line is cut off");
    lastLineLength = lines.Line().size();
  }
  const double statedCount = StatedAtomCount(rest, sites.size());
  if (std::ssize(sites) < statedCount)
    lines.Fail(Sprintf("The file ends after %d of %g atoms", sites.size(), statedCount));
  context.AddStep(sites);
  if (cell) context.SetCell(CellRecord{*cell});
  Summarise(context, layout);
}

}  // namespace

void ReadDlPolyTrajectory(ReaderContext& context) {
  NamingTheLine(context.lines, [&] { HistoryReader{context}.Read(); });
}

void ReadDlPolyConfig(ReaderContext& context) {
  NamingTheLine(context.lines, [&] { ReadDlPolyConfigLines(context); });
}

}  // namespace osprey
