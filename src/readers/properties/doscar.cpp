// The DOSCAR layout of VASP and LOBSTER, which LOBSTER's density of energy shares: five title lines, then blocks of a
// header (Emax, Emin, point count, Fermi energy) and one line a point. The first block is the total, with integrals;
// every other block is an atom, with its values orbital by orbital and the spins within each.
#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "preferences/elements.h"
#include "readers/properties/property_parsing.h"

namespace osprey {
namespace {

struct Flavour {
  PropertyType type;
  std::string_view word;
  std::string_view projectedTitle;
  std::string_view fileWord;
  bool announcesAtoms;  // a 1 in the first line says that a block for each atom follows the total
};

struct BlockLayout {
  int rows = 1;
  int spins = 1;
  int skipped = 0;       // values after each density that are not wanted
  bool wrapped = false;  // a point takes two lines
  bool integrals = false;
};

// Words, not numbers: a garbled number is then refused where it stands, and does not shrink the layout.
int CountWords(std::string_view line) { return static_cast<int>(SplitWords(line).size()); }

class DoscarReader {
 public:
  DoscarReader(PropertyContext& context, const Flavour& flavour)
      : context_{context}, lines_{context.lines}, flavour_{flavour} {}

  PropertyItems Read() {
    ReadHeader();
    ReadTotal();
    try {
      while (lines_.ReadFilledLine()) {
        if (NamesAFragment(lines_.Line())) {
          context_.Note("The blocks after the total are of fragments' orbitals (LOBSTER's LCFO), which wxOsprey does "
                        "not read, and are left out.",
                        lines_.GetLineNumber());
          return std::move(items_);
        }
        ReadAtom();
      }
      if (atomCount_ < announcedAtoms_)
        lines_.Fail(Sprintf("The file ends before atom %d of the %d that its first line announces", atomCount_ + 1,
                            announcedAtoms_));
    } catch (const Error& error) {
      context_.Note(error, Sprintf("Only the first %d atoms of the %s could be read.", atomCount_, flavour_.fileWord));
    }
    return std::move(items_);
  }

 private:
  // The first line holds the atom count, twice, and the flag of the atom blocks.
  void ReadHeader() {
    Tokens counts{lines_.Require("the title")};
    const std::optional<int> atoms = counts.TryInt();
    if (flavour_.announcesAtoms && atoms && counts.TryInt() && counts.TryInt() == 1) announcedAtoms_ = *atoms;
    lines_.Skip(3, "the title");
    lines_.Require("the title");
    const bool shifted = CountsFromFermiLevel(lines_);
    isLobster_ = Contains(lines_.Line(), "LOBSTER");
    lines_.Require("the energy range");
    LineNumbers header{lines_, ";"};
    blank_.type = flavour_.type;
    blank_.record.dataMax = header.Double("Emax");
    blank_.record.dataMin = header.Double("Emin");
    pointCount_ = header.Int("The point count");
    blank_.record.fermiEnergy = header.Double("The Fermi energy");
    // "Emax Emin points Efermi weight": with a number cut out the weight would pass for the Fermi energy.
    if (!header.Words().TryDouble() || !header.AtEnd())
      lines_.Fail("The energy range is not Emax, Emin, the point count, the Fermi energy and a weight");
    shift_ = shifted ? *blank_.record.fermiEnergy : 0;
  }

  void ReadTotal() {
    const int values = CountWords(lines_.Require("the total")) - 1;
    if (values != 2 && values != 4)
      lines_.Fail("The total must have an energy and two values for each of one or two spins");
    lines_.Unread();
    spinCount_ = values / 2;
    PropertyItem& item = items_.emplace_back(blank_);
    item.record.dataSets.push_back(ReadDosBlock({.spins = spinCount_, .integrals = true}));
    item.record.dataSets[0].name = Sprintf("TOTAL-%s", flavour_.word);
    const std::vector<double>& energies = item.record.dataSets[0].series[0].y;
    item.warning = SpacingWarning((energies.back() - energies.front()) / pointCount_, flavour_.fileWord);
  }

  // LOBSTER's DOSCAR.LCFO gives a fragment's name where an atom's header has its number, "; NaCl; X 1a1 1e ...",
  // and its first line counts the atoms, not the fragments.
  bool NamesAFragment(std::string_view line) const {
    const std::string_view name = Trim(Before(After(line, ";"), ";"));
    return isLobster_ && Contains(line, ";") && !name.empty() && !Contains(name, "=");
  }

  // LOBSTER ends the header with "; Z= 26; 4s 3d_xy ...".
  void ReadAtom() {
    if (Tokens{lines_.Line(), ";"}.Skip(2).TryInt() != pointCount_)
      lines_.Fail(Sprintf("The header of atom %d does not repeat the point count %d", atomCount_ + 1, pointCount_));
    const std::string_view fields = After(lines_.Line(), ";");
    const std::string_view number = Trim(After(Before(fields, ";"), "="));
    std::vector<std::string> orbitals;
    for (const std::string_view name : SplitWords(After(fields, ";"))) orbitals.push_back(ToUtf8(name));
    // LOBSTER names the orbitals of every atom after its number: a header cut short would pass for VASP's.
    if ((isLobster_ || Contains(lines_.Line(), ";")) && orbitals.empty())
      lines_.Fail(Sprintf("The header of atom %d names no orbitals after its atomic number", atomCount_ + 1));
    // LOBSTER's "; Z= 26;": without its number the atom would be named by its place alone.
    if (number.empty() && Contains(fields, "="))
      lines_.Fail(Sprintf("The header of atom %d gives no atomic number", atomCount_ + 1));
    const int element = number.empty() ? 0 : RequireInt(lines_, number, "The atomic number");

    PropertyData block = ReadDosBlock(AtomLayout(orbitals.size()));
    const PropertyRecord& last = items_.back().record;
    if (items_.size() == 1 || last.orbitalNames != orbitals || last.dataSets[0].rowCount != block.rowCount) {
      items_.emplace_back(blank_).title = flavour_.projectedTitle;
      items_.back().record.orbitalNames = std::move(orbitals);
      items_.back().warning = items_[0].warning;
    }
    std::vector<PropertyData>& sets = items_.back().record.dataSets;
    block.name = Sprintf("%s%d", element > 0 ? ElementSymbol(element) : flavour_.word, sets.size() + 1);
    sets.push_back(std::move(block));
    ++atomCount_;
    ReportProgress(context_.progress, lines_.FractionRead());
  }

  // LOBSTER names the orbitals of each atom. A non-collinear run of VASP follows each density with three
  // magnetisations, and breaks its lines after 36 values.
  BlockLayout AtomLayout(std::size_t orbitalCount) {
    if (orbitalCount > 0) return {.rows = static_cast<int>(orbitalCount), .spins = spinCount_};
    const TextFileReader::Position start = lines_.Tell();
    int values = CountWords(lines_.Require("an atom's values")) - 1;
    const bool wrapped = values == 36 && lines_.ReadNextLine() && CountWords(lines_.Line()) == 28;
    lines_.Seek(start);
    if (wrapped) values = 64;
    if (spinCount_ == 1 && (values == 12 || values == 36 || values == 64)) {
      return {.rows = values / 4, .skipped = 3, .wrapped = wrapped};
    }
    if (values < 1 || values % spinCount_ != 0) lines_.Fail("The atom's columns do not fit the number of spins");
    return {.rows = values / spinCount_, .spins = spinCount_};
  }

  PropertyData ReadDosBlock(const BlockLayout& layout) {
    CheckRoomFor(lines_, {pointCount_, layout.rows, layout.spins}, "values");
    PropertyData block{"", layout.rows, layout.spins};
    for (PropertySeries& series : block.series) series.x.reserve(pointCount_);
    std::vector<double> energies;
    for (int point = 0; point < pointCount_; ++point) {
      lines_.Require("the end of a block");
      std::optional<LineNumbers> values{lines_};
      energies.push_back(values->Double("The energy") + shift_);
      RequireRising(lines_, energies);
      for (PropertySeries& series : block.series) {
        if (layout.wrapped && values->AtEnd()) {
          lines_.Require("the end of a block");
          values.emplace(lines_);
        }
        series.x.push_back(values->Double("A density"));
        for (int i = 0; i < layout.skipped; ++i) values->Double("A magnetisation");
      }
      if (layout.integrals) {
        for (PropertySeries& series : block.series) series.integral.push_back(values->Double("An integrated density"));
      }
      values->End();
    }
    for (PropertySeries& series : block.series) series.y = energies;
    return block;
  }

  PropertyContext& context_;
  TextFileReader& lines_;
  Flavour flavour_;
  bool isLobster_ = false;  // as its title says, so every atom's header names its orbitals
  PropertyItem blank_;      // what all items of the file share
  PropertyItems items_;
  int pointCount_ = 0;
  int spinCount_ = 1;
  int atomCount_ = 0;
  int announcedAtoms_ = 0;
  double shift_ = 0;
};

}  // namespace

PropertyItems ReadDoscar(PropertyContext& context) {
  return DoscarReader{context, {PropertyType::Doscar, "DOS", "DOS", "DOSCAR", true}}.Read();
}

PropertyItems ReadDoeFile(PropertyContext& context) {
  return DoscarReader{context, {PropertyType::DensityOfEnergy, "DOE", "Density Of Energy", "DOE-File", false}}.Read();
}

}  // namespace osprey
