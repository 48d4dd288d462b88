#include "export/gom_expander.h"

#include <algorithm>

#include "base/constants.h"
#include "base/text.h"
#include "export/periodic_contents.h"

namespace osprey {
namespace {

// The format without its length modifier; nothing unless it holds exactly one conversion, that of a real number, with
// at most two digits of width and of precision.
std::optional<std::string> CheckedFormat(std::string_view rest) {
  std::string format;
  const auto take = [&](std::string_view among, std::size_t most) {
    const std::size_t count = std::min({rest.find_first_not_of(among), rest.size(), most});
    format += rest.substr(0, count);
    rest.remove_prefix(count);
    return count > 0;
  };
  constexpr std::string_view kDigits = "0123456789";
  int conversions = 0;
  while (!rest.empty()) {
    if (!take("%", 1)) {
      take(rest.substr(0, 1), 1);
    } else if (!take("%", 1)) {
      take("-+ #0", 5);
      take(kDigits, 2);
      if (take(".", 1)) take(kDigits, 2);
      if (take("lL", 1)) format.pop_back();
      if (!take("eEfFgG", 1)) return std::nullopt;
      ++conversions;
    }
  }
  return conversions == 1 ? std::optional{format} : std::nullopt;
}

// "x", "y" and "z" are 0, 1 and 2.
std::optional<int> AxisOf(std::string_view keyword, std::string_view letters = "xyz") {
  const std::size_t axis = keyword.size() == 1 ? letters.find(keyword) : letters.npos;
  return axis == letters.npos ? std::nullopt : std::optional<int>{axis};
}

}  // namespace

void GomExpander::ExpandStep(const molData& record, std::span<const std::string> lines) {
  record_ = &record;
  atoms_ = FilterPeriodicImages(record);
  runs_ = RunsOf(atoms_);
  for (const std::string& line : lines) ExpandGomLine(line);
}

GomExpander::TokenList GomExpander::Tokenize(std::string_view line) {
  TokenList tokens;
  for (std::string_view text : Split(line, ')')) {
    if (text.empty()) continue;
    const std::size_t blanks = std::min(text.find_first_not_of('_'), text.size());
    text.remove_prefix(blanks);
    tokens.push_back({blanks, text.empty() ? '\0' : text.front(), After(text, "(")});
  }
  return tokens;
}

void GomExpander::ExpandGomLine(std::string_view line) {
  const TokenList tokens = Tokenize(line);
  if (Contains(line, "a(") || Contains(line, "e(")) return ExpandForAtoms(tokens);
  if (Contains(line, "b(")) return ExpandForBonds(tokens);
  ExpandOnce(tokens);
}

void GomExpander::WriteLiteral(const Token& token) {
  text_.append(token.blanks, ' ');
  if (token.letter == 's') text_ += token.argument;
}

void GomExpander::ExpandOnce(const TokenList& tokens) {
  bool endsLine = true;
  for (const Token& token : tokens) {
    WriteLiteral(token);
    switch (token.letter) {
      case 'u': SetUnit(token.argument); break;
      case 'f': SetFormat(token.argument); [[fallthrough]];
      case 'i': endsLine = false; break;
      case 'c': WriteCellKeyword(token.argument); break;
      case 'n': WriteSpeciesKeyword(token.argument); break;
      case 'a': endsLine &= !WriteAtomBlock(token.argument); break;
      default: break;
    }
  }
  if (endsLine) text_ += '\n';
}

void GomExpander::ExpandForAtoms(const TokenList& tokens) {
  AtomCursor cursor;
  for (const ExportAtom& atom : atoms_) {
    for (const Token& token : tokens) {
      WriteLiteral(token);
      if (token.letter == 'a') WriteAtomKeyword(atom, token.argument, cursor);
      if (token.letter == 'e') WriteValueKeyword(*atom.atom, token.argument);
    }
    text_ += '\n';
    cursor.isFirst = false;
  }
}

void GomExpander::ExpandForBonds(const TokenList& tokens) {
  for (const BondRecord& bond : record_->CurrentStep().bonds) {
    const AtomRecord* a = record_->atoms.Find(bond.atom1);
    const AtomRecord* b = record_->atoms.Find(bond.atom2);
    if (!bond.shown || !a || !b || !a->IsShown(record_->Frame()) || !b->IsShown(record_->Frame())) continue;
    for (const Token& token : tokens) {
      WriteLiteral(token);
      if (token.letter != 'b') continue;
      if (token.argument == "n") text_ += Sprintf("%d %d", a->number - 1, b->number - 1);
      if (token.argument == "n,") text_ += Sprintf("%d , %d", a->number - 1, b->number - 1);
      if (token.argument == "o") text_ += std::to_string(static_cast<int>(bond.type));
    }
    text_ += '\n';
  }
}

void GomExpander::SetUnit(std::string_view argument) {
  constexpr std::pair<char, double> kUnits[] = {{'A', 1}, {'B', 1 / kAngstromPerBohr}, {'P', 100}, {'N', 0.1}};
  for (const auto& [letter, factor] : kUnits) {
    if (argument.starts_with(letter)) unit_ = factor;
  }
}

void GomExpander::SetFormat(std::string_view argument) {
  if (argument.starts_with('f')) atomFormat_ = CheckedFormat(argument.substr(1)).value_or(atomFormat_);
  if (argument.starts_with('l')) cellFormat_ = CheckedFormat(argument.substr(1)).value_or(cellFormat_);
}

void GomExpander::WriteCellKeyword(std::string_view keyword) {
  if (!record_->cell) return;
  const CellRecord& cell = *record_->cell;
  const CellConstants& k = cell.Constants();
  const Vector3 lengths = Vector3{k.a, k.b, k.c} * unit_;
  const Vector3 angles{k.alpha, k.beta, k.gamma};
  const Matrix3 vectors = Matrix3::Diagonal(cell.range.Width() * unit_) * cell.Vectors();
  const auto writeRows = [&](std::span<const Vector3> rows, char separator) {
    for (const Vector3& row : rows) {
      if (&row != rows.data()) text_ += separator;
      WriteVector(cellFormat_, row);
    }
  };

  if (const auto axis = AxisOf(keyword)) WriteNumber(cellFormat_, lengths[*axis]);
  if (const auto axis = AxisOf(keyword, "abg")) WriteNumber(cellFormat_, angles[*axis]);
  if (const auto axis = AxisOf(After(keyword, "m")); axis && keyword.starts_with('m')) {
    WriteVector(cellFormat_, vectors[*axis]);
  }
  if (keyword == "m3") writeRows(vectors.rows, '\n');
  if (keyword == "m1") writeRows(vectors.rows, ' ');
  if (keyword == "xyzabg") writeRows(std::array{lengths, angles}, ' ');
  if (keyword == "spc") text_ += GetSpaceGroupInfo(cell.setting.number).symbol;
  if (keyword == "ispc") text_ += std::to_string(cell.setting.number);
  if (keyword == "orig") text_ += std::to_string(cell.setting.originChoice);
}

void GomExpander::WriteSpeciesKeyword(std::string_view keyword) {
  std::vector<std::string> counts, symbols, quoted;
  for (const Species& run : runs_) {
    counts.push_back(std::to_string(run.count));
    symbols.emplace_back(ElementSymbol(run.element));
    quoted.push_back('"' + symbols.back() + '"');
  }
  if (keyword == "at") text_ += Join(counts, " ");
  if (keyword == "at,") text_ += Join(counts, " ,");
  if (keyword == "lat") text_ += Join(symbols, " ");
  if (keyword == "lat,") text_ += Join(symbols, ",");
  if (keyword == "\"lat\"") text_ += Join(quoted, " ");
  if (keyword == "\"lat\",") text_ += Join(quoted, ",");
  if (keyword == "nat") text_ += std::to_string(atoms_.size());
}

bool GomExpander::WriteAtomBlock(std::string_view keyword) {
  for (const ExportAtom& atom : atoms_) {
    if (!WriteCoordinates(atom, keyword)) return false;
    text_ += '\n';
  }
  return !atoms_.empty();
}

void GomExpander::WriteAtomKeyword(const ExportAtom& atom, std::string_view keyword, AtomCursor& cursor) {
  if (keyword == "l") {
    text_ += atom.symbol();
  } else if (keyword == "#") {
    text_ += std::to_string(atom.atom->number);
  } else if (keyword == "t" || keyword == "t,") {
    if (keyword == "t," && !cursor.isFirst) text_ += ", ";
    text_ += std::to_string(atom.element());
  } else if (keyword == "l#") {
    text_ += std::to_string(cursor.run + 1);
    if (cursor.run < std::ssize(runs_) && ++cursor.usesInRun == runs_[cursor.run].count) {
      ++cursor.run;
      cursor.usesInRun = 0;
    }
  } else if (keyword == "xyz,") {
    WriteCoordinates(atom, "xyz", ", ");
  } else {
    WriteCoordinates(atom, keyword);
  }
}

void GomExpander::WriteValueKeyword(const AtomRecord& atom, std::string_view keyword) {
  constexpr std::pair<std::string_view, AtomValue> kValues[] = {
      {"c1", AtomValue::Charge1}, {"c2", AtomValue::Charge2}, {"m1", AtomValue::Magmom1}, {"m2", AtomValue::Magmom2}};
  const int frame = record_->Frame();
  for (const auto& [name, kind] : kValues) {
    if (keyword == name) WriteNumber(atomFormat_, atom.GetValue(kind, frame));
  }
  if (keyword == "fxyz") {
    if (const auto force = atom.GetForceArrow(frame)) WriteVector(atomFormat_, *force * unit_);
  }
  if (keyword == "mxyz" && atom.moments.Covers(frame)) WriteVector(atomFormat_, atom.moments[frame] * unit_);
}

bool GomExpander::WriteCoordinates(const ExportAtom& atom, std::string_view keyword, std::string_view separator) {
  const bool isFractional = keyword.starts_with('f');
  if (isFractional && !record_->cell) return false;
  if (isFractional) keyword.remove_prefix(1);
  const Vector3 place = Snapped(isFractional ? atom.fractional : atom.position * unit_);
  const std::optional<int> axis = AxisOf(keyword);
  if (axis) WriteNumber(atomFormat_, place[*axis]);
  if (keyword == "xyz") WriteVector(atomFormat_, place, separator);
  return axis || keyword == "xyz";
}

// Adding 0 turns a negative zero into a plain one.
void GomExpander::WriteNumber(const std::string& format, double value) { text_ += Sprintf(format, value + 0.0); }

void GomExpander::WriteVector(const std::string& format, const Vector3& vector, std::string_view separator) {
  for (int axis = 0; axis < 3; ++axis) {
    if (axis > 0) text_ += separator;
    WriteNumber(format, vector[axis]);
  }
}

}  // namespace osprey
