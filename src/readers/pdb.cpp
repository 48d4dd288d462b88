// Protein Data Bank files. The columns are fixed; here they count from 0.
#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "geometry/bonds.h"
#include "readers/listed_symmetry.h"
#include "readers/structure_readers.h"

namespace osprey {
namespace {

constexpr std::size_t kEndOfCoordinates = 54, kEndOfOccupancy = 60, kEndOfB = 66;

bool IsStandardResidue(std::string_view residue) {
  constexpr std::string_view kNames[] = {"ALA", "ARG", "ASN", "ASP", "CYS", "GLN", "GLU", "GLY", "HIS", "ILE",
                                         "LEU", "LYS", "MET", "PHE", "PRO", "SER", "THR", "TRP", "TYR", "VAL",
                                         "HID", "HIE", "HIP", "HSD", "HSE", "HSP", "CYX", "ACE", "NME", "DA",
                                         "DC",  "DG",  "DT",  "HOH", "WAT", "SOL", "TIP"};
  return std::ranges::find(kNames, residue) != std::end(kNames);
}

// The symbol is right-justified in the name's first two columns, so " CA " is carbon and "CA  " calcium. Hydrogen names
// of four characters, and programs that justify to the left, break that rule.
std::string_view SymbolInName(std::string_view name, std::string_view residue) {
  // The ions of the CHARMM force field's topology, named so in the files of its programs: residue, atom, element.
  constexpr std::array<std::string_view, 3> kIonNames[] = {{"SOD", "SOD", "Na"}, {"POT", "POT", "K"},
                                                           {"CLA", "CLA", "Cl"}, {"CAL", "CAL", "Ca"},
                                                           {"CES", "CES", "Cs"}, {"ZN2", "ZN", "Zn"}};
  for (const auto& [ionResidue, ion, symbol] : kIonNames) {
    if (residue == ionResidue && Trim(name) == ion) return symbol;
  }
  // A lower-case letter after the first belongs to its symbol, also in a name written right-justified ("  Si").
  const auto isLower = [](char c) { return c >= 'a' && c <= 'z'; };
  if (Trim(name) == residue || isLower(name[1]) || isLower(name[2]) || (name.substr(0, 2) == "  " && isLower(name[3])))
    return name;
  // A name right-justified by some writers ("   C") has its symbol after all its blanks.
  if (!IsLetter(name[0])) return name.substr(std::min(name.find_first_not_of(' ', 1), name.size() - 1), 1);
  const bool isOneLetter = (name[0] == 'H' && name[3] != ' ') || IsStandardResidue(residue);
  return name.substr(0, isOneLetter ? 1 : 2);
}

// A serial or residue number: a whole number, or in files too long for the field the letters and digits that fill it
// (hybrid-36). A serial may also be the stars that some programs print for one that does not fit.
bool IsNumberField(std::string_view field, bool starsAllowed) {
  const std::string_view text = Trim(field);
  if (ParseInt(text)) return true;
  if (starsAllowed && !field.empty() && std::ranges::all_of(field, [](char c) { return c == '*'; })) return true;
  return !text.empty() && text.size() == field.size() && IsLetter(text[0]) &&
         std::ranges::all_of(text, [](char c) { return IsLetter(c) || IsDigit(c); });
}

// A number of a bond or displacement record, right-justified in its field: one moved by a number cut out before it
// ends in a blank.
bool IsJustifiedNumber(std::string_view field, bool hybridAllowed) {
  return !field.empty() && field.back() != ' ' && (ParseInt(field) || (hybridAllowed && IsNumberField(field, false)));
}

// An atom's position and the occupancy it gives.
struct PlacedAtom {
  Vector3 position;
  std::optional<double> occupancy;
};

class PdbReader {
 public:
  explicit PdbReader(ReaderContext& context)
      : context_{context}, record_{context.record}, isPdbqt_{ToLower(context.file.extension().string()) == ".pdbqt"} {}

  void Read() {
    TextFileReader& lines = context_.lines;
    bool isCutOff = false;
    while (!isCutOff && lines.ReadNextLine()) {
      const std::string_view line = lines.Line();
      const bool isAtom = line.starts_with("ATOM") || line.starts_with("HETATM");
      isCutOff = isAtom && !lines.LineIsComplete() && line.size() < kEndOfCoordinates;
      try {
        if (!isCutOff) isAtom ? ReadAtom(line) : ReadOther(line);
      } catch (const Error& problem) {
        lines.Fail(problem);
      }
    }
    if (isCutOff && record_.steps.empty()) lines.Fail("The file ends inside an atom's line");
    // A model that MODEL opens ends with ENDMDL: without it, its atoms or bonds may be cut short.
    if (isInModel_ && !isCutOff && record_.steps.empty()) lines.Fail("The file ends inside model 1, before its ENDMDL");
    if (isCutOff || isInModel_ || (!sites_.empty() && sites_.size() < details_.size())) {
      context_.NoteCutOff(Sprintf("model %d", record_.NumberOfSteps() + 1));
    } else {
      EndModel();
    }
    if (record_.atoms.empty()) return;
    ApplyCells();
    CheckPartnerless();
    AddBonds();
  }

 private:
  // Of an atom of the first model.
  struct Details {
    std::optional<int> serial;
    std::string name;
    double occupancy = 1;
  };

  void ReadOther(std::string_view line) {
    const std::string_view type = Trim(Field(line, 0, 6));
    if (type == "MODEL" || type == "ENDMDL" || type == "END") EndModel();
    if (type == "MODEL" || type == "ENDMDL" || type == "END") isInModel_ = type == "MODEL";
    // A cell stands before a model's atoms (some writers put one before each MODEL): one after them means that the
    // model's ENDMDL is lost, and the model would take the next one's cell.
    if (type == "CRYST1" && isInModel_ && !sites_.empty())
      context_.lines.Fail(Sprintf("A cell (CRYST1) follows the atoms of model %d before its ENDMDL, which is lost",
                                  record_.NumberOfSteps() + 1));
    if (type == "CRYST1") ReadCell(line);
    if (type == "ANISOU") ReadDisplacement(line);
    if (type == "CONECT") ReadConnections(line);
    if (type == "TITLE" && record_.source.commentLine.empty())
      record_.source.commentLine = ToUtf8(Trim(Field(line, 10, 70)));
  }

  // An atom at its second alternate location, or one of a second residue type at the same place in the chain.
  bool IsLaterAlternate(std::string_view line) {
    if (line[16] == ' ' || IsDigit(line[16])) return false;
    const std::string place{Field(line, 21, 6)};
    const std::string_view residue = Field(line, 17, 3);
    return firstResidue_.emplace(place, residue).first->second != residue ||
           !alternatesSeen_.insert(place + std::string{Field(line, 12, 4)}).second;
  }

  // In their columns the coordinates have their decimal points and last digits in place: a number cut out before them
  // moves the others up, and a field would then hold the end of one number and the start of the next.
  static PlacedAtom PlaceOf(const TextFileReader& lines, std::string_view line) {
    const auto x = ParseDouble(Field(line, 30, 8)), y = ParseDouble(Field(line, 38, 8)),
               z = ParseDouble(Field(line, 46, 8));
    const auto isInPlace = [&](std::size_t end) { return line[end - 4] == '.' && IsDigit(line[end - 1]); };
    if (x && y && z && line.size() >= kEndOfCoordinates && isInPlace(38) && isInPlace(46) && isInPlace(54)) {
      // An occupancy or B factor that does not read would be taken for 1, or has moved the element's column; one that
      // a cut before it has moved no longer ends at its column's end, and one widened runs into the blank after it,
      // pushing a segment name such as "ADNA" into the element's columns.
      for (const std::size_t at : {kEndOfCoordinates, kEndOfOccupancy}) {
        const std::string_view field = Field(line, at, 6);
        if (!IsBlank(field) && (!ParseDouble(field) || !IsDigit(field.back())))
          RefuseNumber(lines, at == kEndOfCoordinates ? "The atom's occupancy" : "The atom's B factor", field);
      }
      // Text after column 66 is another field (a PDBQT file keeps its charge there): only a digit or a point goes on.
      if (line.size() > kEndOfB && (IsDigit(line[kEndOfB]) || line[kEndOfB] == '.'))
        RefuseNumber(lines, "The atom's B factor", Tokens{line.substr(kEndOfOccupancy)}.Next());
      return {{*x, *y, *z}, ParseDouble(Field(line, 54, 6))};
    }
    // A long name or serial number shifts the columns to the right in some programs' files. The words must then be
    // whole numbers, so that "1.2.3" is not read as 1.2, the first beginning after a blank, z ending no earlier than
    // its column, the three written with the same decimals, and as many as the line is long enough to hold (an
    // occupancy where it reaches column 60, a B factor where it reaches 66), so that a number left out does not move
    // the occupancy into z.
    const std::vector<std::string_view> words = SplitWords(line.substr(30));
    const std::size_t columns = 3 + (line.size() >= kEndOfOccupancy ? 1 : 0) + (line.size() >= kEndOfB ? 1 : 0);
    std::vector<double> numbers;
    for (std::size_t i = 0; i < words.size() && numbers.size() < columns && ParseDouble(words[i]); ++i)
      numbers.push_back(*ParseDouble(words[i]));
    const auto decimals = [&](std::size_t i) { return words[i].size() - words[i].find('.'); };
    if (numbers.size() < columns || line[29] != ' ' ||
        words[2].data() + words[2].size() < line.data() + kEndOfCoordinates || decimals(0) != decimals(1) ||
        decimals(1) != decimals(2))
      lines.Fail("The atom's coordinates are not three numbers");
    return {{numbers[0], numbers[1], numbers[2]}, columns > 3 ? std::optional{numbers[3]} : std::nullopt};
  }

  // A PDBQT file keeps a partial charge in columns 71-76 and an AutoDock atom type in 78-79 ("A", "OA", "Cl"), so
  // that columns 77-78 hold the first letter of the type ("C" of "Cl"), no element: the name tells it. So it does in
  // a file of that layout under another name.
  bool HasAtomType(std::string_view line) const {
    const std::string_view charge = Trim(Field(line, 70, 6));
    return isPdbqt_ || (line.size() > 77 && Contains(charge, ".") && ParseDouble(charge).has_value());
  }

  int ElementOfLine(std::string_view line) const {
    const std::string_view column = HasAtomType(line) ? std::string_view{} : Trim(Field(line, 76, 2));
    const bool isSymbol = std::ranges::all_of(column, IsLetter) && GuessElement(column);
    return context_.ElementOf(isSymbol ? column : SymbolInName(Field(line, 12, 4), Trim(Field(line, 17, 3))));
  }

  void ReadAtom(std::string_view line) {
    if (line.size() < 40) context_.lines.Fail("The atom has no coordinates");
    // A name never begins with a point: "1.2.3" in place of the serial would leave one there.
    if (!IsNumberField(Field(line, 6, 5), true) || line[11] == '.')
      RefuseNumber(context_.lines, "The atom's serial number", Tokens{line.substr(6)}.Next(), true);
    if (!IsBlank(Field(line, 22, 4)) && !IsNumberField(Field(line, 22, 4), false))
      RefuseNumber(context_.lines, "The atom's residue number", Field(line, 22, 4), true);
    const PlacedAtom place = PlaceOf(context_.lines, line);
    // Columns 67-72 are blank in a PDB file: text there after a blank B factor is what followed the B factor before it
    // was cut out, and the element's columns would be left empty (a PDBQT file's charge, in 71-76, is no such text).
    if (line.size() > kEndOfB && IsBlank(Field(line, kEndOfOccupancy, 6)) && !IsBlank(Field(line, kEndOfB, 6)) &&
        !HasAtomType(line))
      context_.lines.Fail("The atom's B factor is blank, but text stands after it in columns 67-72: a number of the "
                          "line may be cut out");
    // A line given twice would add an atom on top of its twin.
    // Serials of a file of more atoms than the field holds start again at 0, so only the serial and the place together
    // tell a twin.
    const std::optional<int> serial = ParseInt(Field(line, 6, 5));
    if (serial) {
      const auto [first, last] = placeOfSerial_.equal_range(*serial);
      if (std::any_of(first, last, [&](const auto& entry) { return entry.second == place.position; }))
        context_.lines.Fail(Sprintf("Atom %d is given twice", *serial));
      placeOfSerial_.emplace(*serial, place.position);
    } else if (!linesWithoutSerial_.emplace(line.substr(11)).second) {
      // Past 99999 some writers print "*****" for the serial: a twin is then the same line.
      context_.lines.Fail("The atom's line is given twice");
    }
    if (serial && record_.steps.empty()) serialsListed_.insert(*serial);
    if (IsLaterAlternate(line)) return;
    sites_.push_back({ElementOfLine(line), place.position});
    if (!record_.steps.empty()) return;
    // Many programs keep a charge or a 0 in the occupancy's column.
    const double occupancy = place.occupancy.value_or(1);
    details_.push_back({serial, ToUtf8(Trim(Field(line, 12, 4))), occupancy > 0 && occupancy < 1 ? occupancy : 1});
  }

  // The six whole numbers fill their columns: a number cut out or widened before them moves the others.
  void ReadDisplacement(std::string_view line) {
    // As in an atom's line, "1.2.3" in place of the serial would leave a point after its field.
    if (!IsNumberField(Field(line, 6, 5), true) || (line.size() > 11 && line[11] == '.'))
      RefuseNumber(context_.lines, "The displacement's serial number", Tokens{line.substr(6)}.Next(), true);
    if (!record_.steps.empty() || details_.empty() || details_.back().serial != ParseInt(Field(line, 6, 5))) return;
    constexpr std::size_t kEndOfTensor = 70;
    for (int i = 0; i < 6; ++i) {
      if (!IsJustifiedNumber(Field(line, 28 + 7 * i, 7), false) ||
          (line.size() > kEndOfTensor && line[kEndOfTensor] != ' '))
        context_.lines.Fail("The displacement is not six whole numbers in their columns");
    }
    const auto u = [&](int i) { return RequireInt(context_.lines, Field(line, 28 + 7 * i, 7), "A displacement") * 1e-4; };
    const TensorRecord tensor{{u(0), u(3), u(4)}, {u(3), u(1), u(5)}, {u(4), u(5), u(2)}};
    if (displacements_.empty() || displacements_.back().first != details_.size() - 1) {
      displacements_.emplace_back(details_.size() - 1, tensor);
    } else {
      displacements_.back().second = tensor;
    }
  }

  void ReadCell(std::string_view line) {
    const std::optional<double> columns[] = {ParseDouble(Field(line, 6, 9)),  ParseDouble(Field(line, 15, 9)),
                                             ParseDouble(Field(line, 24, 9)), ParseDouble(Field(line, 33, 7)),
                                             ParseDouble(Field(line, 40, 7)), ParseDouble(Field(line, 47, 7))};
    if (std::ranges::all_of(columns, [](const std::optional<double>& column) { return column.has_value(); })) {
      constants_ = CellConstants{*columns[0], *columns[1], *columns[2], *columns[3], *columns[4], *columns[5]};
    } else {
      // Columns shifted: six words, each a number.
      const std::vector<std::string_view> words = SplitWords(Field(line, 6, line.size()));
      if (words.size() < 6) context_.lines.Fail("The cell is not three lengths and three angles");
      const auto word = [&](int i) { return RequireDouble(context_.lines, words[i], "A cell constant"); };
      constants_ = CellConstants{word(0), word(1), word(2), word(3), word(4), word(5)};
    }
    symbol_ = ToUtf8(Trim(Field(line, 55, 11)));
    cellAfterLastModel_ = true;
  }

  // The atom and up to four partners, each a number in its field and no gap before the last: a number cut out would
  // move the next into another field, or leave a bond out.
  void ReadConnections(std::string_view line) {
    // Serials beyond the field's width, in letters and digits, are passed over.
    if (!IsJustifiedNumber(Field(line, 6, 5), true))
      RefuseNumber(context_.lines, "The bond record's atom", Field(line, 6, 5), true);
    const std::optional<int> from = ParseInt(Field(line, 6, 5));
    if (from && IsBlank(line.substr(std::min<std::size_t>(line.size(), 11))))
      partnerless_.emplace(*from, context_.lines.Here());
    bool hadGap = false;
    for (int i = 1; i <= 4; ++i) {
      const std::string_view field = Field(line, 6 + 5 * i, 5);
      if (IsBlank(field)) {
        hadGap = true;
        continue;
      }
      // A right-justified field ends at its column's end: a line that ends inside one has lost its last digits.
      if (!IsJustifiedNumber(field, true) || hadGap || field.size() < 5)
        context_.lines.Fail(Sprintf("The bond record's partner \"%s\" is not in its column", Trim(field)));
      const std::optional<int> to = ParseInt(field);
      if (!from || !to) continue;
      if (!serialsListed_.empty() && (!serialsListed_.contains(*from) || !serialsListed_.contains(*to)))
        context_.lines.Fail(Sprintf("A bond joins atom %d, which the file does not list",
                                    serialsListed_.contains(*from) ? *to : *from));
      if (*to != *from) connections_.insert(std::minmax(*from, *to));
    }
    // Older files give hydrogen bonds and salt bridges in further fields of the same width; anything else there is a
    // partner's number that grew out of its column.
    for (int i = 5; i <= 10; ++i) {
      const std::string_view field = Field(line, 6 + 5 * i, 5);
      if (!IsBlank(field) && !IsJustifiedNumber(field, true))
        context_.lines.Fail(Sprintf("The bond record holds \"%s\" beyond its partners' columns", Trim(field)));
    }
  }

  void EndModel() {
    if (sites_.empty()) return;
    context_.AddStep(sites_);
    if (record_.NumberOfSteps() == 1) {
      for (int i = 0; i < record_.atoms.size(); ++i) {
        record_.atoms[i].siteClass = details_[i].name;
        record_.atoms[i].occupancy = details_[i].occupancy;
      }
      for (const auto& [index, tensor] : displacements_) {
        if (index < static_cast<std::size_t>(record_.atoms.size()))
          record_.atoms[static_cast<int>(index)].MutableExtras().tensors = {tensor};
      }
    }
    cellOfStep_.push_back(constants_);
    cellAfterLastModel_ = false;
    sites_.clear();
    placeOfSerial_.clear();
    linesWithoutSerial_.clear();
    alternatesSeen_.clear();
    firstResidue_.clear();
  }

  void ApplyCells() {
    if (!constants_) return;
    // Where the first model has no cell before it and a cell follows the last, each cell follows its model.
    if (cellAfterLastModel_ && !cellOfStep_.empty() && !cellOfStep_.front()) {
      cellOfStep_.erase(cellOfStep_.begin());
      cellOfStep_.push_back(constants_);
    }
    SetCellOfListedAtoms(context_, cellOfStep_.back().value_or(*constants_), symbol_);
    if (!record_.cell || std::ranges::count(cellOfStep_, cellOfStep_.back()) == std::ssize(cellOfStep_)) return;
    for (int i = 0; i < record_.NumberOfSteps(); ++i)
      record_.steps[i].lattice = BuildCellMatrix(cellOfStep_[i].value_or(*constants_));
  }

  // A record of an atom without partners says that the atom has no listed bond (some writers give one for each atom).
  // Of an atom that another record bonds, it is a record whose partners were lost.
  void CheckPartnerless() const {
    if (partnerless_.empty()) return;
    for (const auto& [from, to] : connections_) {
      for (const int serial : {from, to}) {
        if (const auto lone = partnerless_.find(serial); lone != partnerless_.end())
          throw Error{lone->second, Sprintf("The bond record of atom %d lists no partner, yet other records bond "
                                            "that atom: its partners are lost",
                                            serial)};
      }
    }
  }

  // CONECT records cover ligands and bridges only, so bonds from distances are added to them.
  void AddBonds() {
    if (connections_.empty()) return;
    std::unordered_map<int, AtomId> atomOfSerial;
    for (int i = 0; i < std::ssize(details_); ++i) {
      if (details_[i].serial) atomOfSerial.emplace(*details_[i].serial, record_.atoms[i].id);
    }
    std::vector<BondRecord> bonds;
    for (const auto& [from, to] : connections_) {
      if (atomOfSerial.contains(from) && atomOfSerial.contains(to))
        bonds.push_back({atomOfSerial[from], atomOfSerial[to]});
    }
    for (StepData& step : record_.steps) step.bonds = bonds;
    BuildBonds(record_);
  }

  ReaderContext& context_;
  molData& record_;
  const bool isPdbqt_;
  std::vector<AtomSite> sites_;  // of the model being read
  std::vector<Details> details_;
  std::vector<std::pair<std::size_t, TensorRecord>> displacements_;  // few atoms have one: by index into details_
  std::unordered_set<std::string> alternatesSeen_;
  std::unordered_map<std::string, std::string> firstResidue_;
  std::optional<CellConstants> constants_;
  std::vector<std::optional<CellConstants>> cellOfStep_;
  bool cellAfterLastModel_ = false;  // a CRYST1 read since the last model ended
  std::string symbol_;
  std::set<std::pair<int, int>> connections_;
  std::unordered_map<int, Place> partnerless_;           // serials of CONECT records without partners, at their first
  std::unordered_multimap<int, Vector3> placeOfSerial_;  // of the model being read
  std::unordered_set<std::string> linesWithoutSerial_;   // the same, after the serial's columns
  bool isInModel_ = false;                          // after MODEL, before its ENDMDL
  std::unordered_set<int> serialsListed_;           // of the first model
};

}  // namespace

void ReadPdbFile(ReaderContext& context) { PdbReader{context}.Read(); }

}  // namespace osprey
