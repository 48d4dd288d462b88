// pw.x inputs: the lattice from &SYSTEM or CELL_PARAMETERS, the atoms from ATOMIC_POSITIONS.
#include <algorithm>
#include <cmath>

#include "base/constants.h"
#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/espresso/espresso.h"
#include "readers/espresso/lattice.h"
#include "readers/lobster/lobster.h"
#include "readers/run_folder.h"
#include "spacegroup/space_group_table.h"

namespace osprey {
namespace {

// The card's unit: "angstrom", "bohr", "alat", "alat= 8.68", "crystal". Without one, pw.x takes alat.
struct CardUnit {
  std::string word;
  std::optional<double> alat;  // bohr, where the card names it
};

CardUnit UnitOf(const EspressoCard& card) {
  CardUnit unit;
  Tokens words{card.option, "="};
  unit.word = std::string{words.AtEnd() ? std::string_view{} : words.Next()};
  if (unit.word == "alat" && !words.AtEnd()) unit.alat = RequireDouble(words.Next());
  return unit;
}

double Required(const EspressoInput& input, std::string_view name) {
  const std::optional<double> value = input.Number("system", name);
  if (!value) throw RefusalAt(input.PlaceOf("system"), Sprintf("&SYSTEM gives no %s.", std::string{name}));
  return *value;
}

// A whole number of &SYSTEM that fits the counts a file can hold.
int RequiredInteger(const EspressoInput& input, std::string_view name) {
  constexpr double kLargest = 1e7;
  const double value = Required(input, name);
  if (!(std::abs(value) <= kLargest) || value != std::round(value))
    throw RefusalAt(input.PlaceOf("system", name),
                Sprintf("%s = %g is no whole number that pw.x takes.", std::string{name}, value));
  return static_cast<int>(value);
}

Matrix3 CellParameters(const EspressoInput& input, std::optional<double> alat) {
  const EspressoCard* card = input.Card("CELL_PARAMETERS");
  if (!card) throw RefusalAt(input.PlaceOf("system", "ibrav"), "ibrav = 0 needs a CELL_PARAMETERS card.");
  const Place place{input.file, card->line};
  if (card->lines.size() < 3) throw Error{place, "The CELL_PARAMETERS card has fewer than three vectors."};
  const CardUnit unit = UnitOf(*card);
  double factor = kAngstromPerBohr;  // bohr
  if (unit.word == "angstrom") {
    factor = 1;
  } else if (unit.word == "alat" || (unit.word.empty() && alat)) {
    const std::optional<double> length = unit.alat ? unit.alat : alat;
    if (!length) throw Error{place, "CELL_PARAMETERS in alat need celldm(1) or A."};
    factor = *length * kAngstromPerBohr;
  } else if (!unit.word.empty() && unit.word != "bohr") {
    throw Error{place, Sprintf("CELL_PARAMETERS in \"%s\" are not read.", unit.word)};
  }
  Matrix3 vectors;
  for (int row = 0; row < 3; ++row) {
    LineNumbers numbers{{input.file, card->lineNumbers[row]}, card->lines[row]};
    vectors[row] = numbers.Vector("A coordinate of a cell vector") * factor;
  }
  return vectors;
}

// pw.x reads each coordinate of ATOMIC_POSITIONS as a simple algebraic expression without blanks: numbers joined by
// "+", "-", "*", "/" and "^" (the power, binding first and from the right), with parentheses and signs, such as
// "1/4", "2*(1/8)" or "-1/(2^2)". None for a text that is no such expression, or whose value is not finite.
class CoordinateExpression {
 public:
  explicit CoordinateExpression(std::string_view text) : text_{text} {}

  std::optional<double> Read() {
    const std::optional<double> value = Sum();
    if (!value || at_ != text_.size() || !std::isfinite(*value)) return std::nullopt;
    return value;
  }

 private:
  bool Take(char c) {
    if (at_ == text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  std::optional<double> Sum() {
    std::optional<double> value = Product();
    while (value) {
      if (Take('+')) {
        const std::optional<double> term = Product();
        value = term ? std::optional{*value + *term} : std::nullopt;
      } else if (Take('-')) {
        const std::optional<double> term = Product();
        value = term ? std::optional{*value - *term} : std::nullopt;
      } else {
        break;
      }
    }
    return value;
  }

  std::optional<double> Product() {
    std::optional<double> value = Power();
    while (value) {
      if (Take('*')) {
        const std::optional<double> factor = Power();
        value = factor ? std::optional{*value * *factor} : std::nullopt;
      } else if (Take('/')) {
        const std::optional<double> divisor = Power();
        value = divisor && *divisor != 0 ? std::optional{*value / *divisor} : std::nullopt;
      } else {
        break;
      }
    }
    return value;
  }

  std::optional<double> Power() {
    const std::optional<double> base = Signed();
    if (!base || !Take('^')) return base;
    const std::optional<double> exponent = Power();
    return exponent ? std::optional{std::pow(*base, *exponent)} : std::nullopt;
  }

  std::optional<double> Signed() {
    if (Take('-')) {
      const std::optional<double> value = Signed();
      return value ? std::optional{-*value} : std::nullopt;
    }
    if (Take('+')) return Signed();
    if (Take('(')) {
      const std::optional<double> value = Sum();
      return value && Take(')') ? value : std::nullopt;
    }
    return Number();
  }

  // Digits with a decimal point and an exponent ("E" or Fortran's "D"), as a plain number of the card has them.
  std::optional<double> Number() {
    const std::size_t first = at_;
    const auto digits = [&] {
      const std::size_t start = at_;
      while (at_ != text_.size() && IsDigit(text_[at_])) ++at_;
      return at_ - start;
    };
    std::size_t count = digits();
    if (Take('.')) count += digits();
    if (count == 0) return std::nullopt;
    std::string plain{text_.substr(first, at_ - first)};
    if (at_ != text_.size() && (text_[at_] == 'e' || text_[at_] == 'E' || text_[at_] == 'd' || text_[at_] == 'D')) {
      const std::size_t mark = at_++;
      const std::size_t sign = at_;
      if (!Take('+')) Take('-');
      const std::string_view exponentSign = text_.substr(sign, at_ - sign);
      const std::size_t exponentStart = at_;
      if (digits() == 0) {
        at_ = mark;  // no exponent: the letter ends the number, and the expression
      } else {
        plain.append("e").append(exponentSign).append(text_.substr(exponentStart, at_ - exponentStart));
      }
    }
    return ParseDouble(plain);
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// A coordinate of the row: a number, or an expression of numbers.
double Coordinate(LineNumbers& words) {
  if (!words.AtEnd() && !ParseDouble(words.Words().Peek())) {
    if (const std::optional<double> value = CoordinateExpression{words.Words().Peek()}.Read()) {
      words.Skip();
      return *value;
    }
  }
  return words.Double("A coordinate");
}

std::vector<AtomSite> Positions(ReaderContext& context, const EspressoInput& input, const EspressoCell& cell,
                                bool& fractional) {
  const int count = RequiredInteger(input, "nat");
  if (count < 1) throw RefusalAt(input.PlaceOf("system", "nat"), "&SYSTEM gives no atoms (nat).");
  const EspressoCard* card = input.Card("ATOMIC_POSITIONS");
  if (!card) throw Error{"The input has no ATOMIC_POSITIONS card."};
  const Place place{input.file, card->line};
  if (std::ssize(card->lines) < count)
    throw Error{place, Sprintf("ATOMIC_POSITIONS lists %d atoms, nat says %d.", card->lines.size(), count)};
  // pw.x reads nat of them; a row given twice would move the atoms after it and leave the last out.
  if (std::ssize(card->lines) > count)
    context.Note(Sprintf("ATOMIC_POSITIONS lists %d rows, nat says %d: the rows after the first %d are left out.",
                         card->lines.size(), count, count));
  const CardUnit unit = UnitOf(*card);
  if (unit.word == "crystal_sg") throw Error{place, "Sorry, Wyckoff-Positions are not yet supported!"};
  fractional = unit.word == "crystal";
  double factor = 1;
  if (unit.word == "bohr") {
    factor = kAngstromPerBohr;
  } else if (unit.word.empty() || unit.word == "alat") {
    const std::optional<double> alat = unit.alat ? unit.alat : cell.alat;
    if (!alat) throw Error{place, "ATOMIC_POSITIONS in alat need celldm(1), A or a unit."};
    factor = *alat * kAngstromPerBohr;
  } else if (!fractional && unit.word != "angstrom") {
    throw Error{place, Sprintf("ATOMIC_POSITIONS in \"%s\" are not read.", unit.word)};
  }
  std::vector<AtomSite> sites;
  for (int i = 0; i < count; ++i) {
    LineNumbers words{{input.file, card->lineNumbers[i]}, card->lines[i]};
    const int element = context.ElementOf(words.Word());
    Vector3 position;
    for (int axis = 0; axis < 3; ++axis) position[axis] = Coordinate(words);
    sites.push_back({element, position * factor});
    if (!IsPositionRowEnd(words.Words().Rest()))
      throw Error{
          Place{input.file, card->lineNumbers[i]},
          Sprintf("Row %d of ATOMIC_POSITIONS, \"%s\", is no label with three coordinates and, if any, three "
                  "flags 0 or 1.",
                  i + 1, card->lines[i])};
  }
  return sites;
}

// phonopy writes the cards of a pw.x input alone (its supercells' "supercell-001.in"), for a header of the
// namelists to complete, and the counts that the header needs in a comment on the first line:
// "!    ibrav = 0, nat = 2, ntyp = 1". An input without namelists takes them as &SYSTEM's.
void TakeCountsOfPhonopyComment(std::string_view text, EspressoInput& input) {
  const std::string_view first = Trim(text.substr(0, text.find('\n')));
  if (!input.namelists.empty() || !first.starts_with('!') || !Contains(first, "ibrav") || !Contains(first, "nat"))
    return;
  EspressoInput counts = ParseEspressoInput("&system " + std::string{first.substr(1)} + " /", input.file);
  input.namelists["system"] = std::move(counts.namelists["system"]);
  input.lineNumbers["system"] = std::move(counts.lineNumbers["system"]);
  input.namelistLines["system"] = 1;
}

}  // namespace

bool IsPositionRowEnd(std::string_view rest) {
  const std::vector<std::string_view> flags = SplitWords(rest);
  const auto isFlag = [](std::string_view flag) { return flag == "0" || flag == "1"; };
  return flags.empty() || (flags.size() == 3 && std::ranges::all_of(flags, isFlag));
}

EspressoCell EspressoCellOfInput(const EspressoInput& input) {
  if (input.Find("system", "space_group"))
    throw RefusalAt(input.PlaceOf("system", "space_group"), "Sorry, Spacegroups are not yet supported!");
  const int ibrav = RequiredInteger(input, "ibrav");
  Celldm celldm{};
  std::optional<double> alat;
  if (const std::optional<double> a = input.Number("system", "a")) {
    const auto number = [&](std::string_view name) { return input.Number("system", name).value_or(0); };
    celldm = CelldmOfConstants(ibrav, *a, number("b"), number("c"), number("cosab"), number("cosac"), number("cosbc"));
    alat = celldm[0];
  } else {
    for (int i = 0; i < 6; ++i) celldm[i] = input.Number("system", Sprintf("celldm(%d)", i + 1)).value_or(0);
    if (celldm[0] > 0) alat = celldm[0];
  }
  if (ibrav == 0) return {CellParameters(input, alat), alat};
  const Place ofIbrav = input.PlaceOf("system", "ibrav");
  if (!alat) throw Error{ofIbrav, Sprintf("ibrav = %d needs celldm(1) or A.", ibrav)};
  const std::optional<Matrix3> lattice = EspressoLattice(ibrav, celldm);
  if (!lattice) throw Error{ofIbrav, Sprintf("ibrav = %d is no lattice of pw.x.", ibrav)};
  // A cosine that no such lattice can have (a rhombohedral one below -1/2, any above 1) or a ratio of 0.
  const Matrix3 vectors = *lattice * kAngstromPerBohr;
  const bool finite = vectors[0].IsFinite() && vectors[1].IsFinite() && vectors[2].IsFinite();
  if (!finite || !(std::abs(vectors.Determinant()) > 1e-6))
    throw RefusalAt(input.PlaceOf("system", input.Find("system", "a") ? "a" : "celldm(1)"),
                Sprintf("ibrav = %d with celldm = %g %g %g %g %g %g gives no cell of positive volume.", ibrav,
                        celldm[0], celldm[1], celldm[2], celldm[3], celldm[4], celldm[5]));
  return {vectors, alat};
}

void ReadPwInput(ReaderContext& context) {
  const std::string text = context.WholeText();
  EspressoInput input = ParseEspressoInput(text, ToUtf8(context.file.filename().string()));
  TakeCountsOfPhonopyComment(text, input);
  const EspressoCell cell = EspressoCellOfInput(input);
  bool fractional = false;
  const std::vector<AtomSite> sites = Positions(context, input, cell, fractional);
  const CellRecord record{cell.vectors};
  context.SetCell(record);
  for (const AtomSite& site : sites) {
    context.AddBaseAtom(site.element, fractional ? site.position : record.ToFractional(site.position));
  }
  context.AddCountLines(sites.size());
  context.AddInfo(Sprintf("Spcgrp %s", std::string{GetSpaceGroupInfo(record.setting.number).symbol}));
  AddLobsterCompanions(context);
  AddModuleLines(context);
}

}  // namespace osprey
