// Schakal: cards that begin with a keyword. Without a CELL card the coordinates are Cartesian.
//
// SYMM cards give symmetry operations ("SYMM -X,1/2+Y,-Z"); DUPL cards give further ones, or the three numbers of a
// translation that duplicates the whole structure, as a centring does. Identity is understood; the operations that
// the cards generate together are applied as a file's listed operations are.
#include <set>

#include "base/line_numbers.h"
#include "base/text.h"
#include "readers/listed_symmetry.h"
#include "readers/periodic/input_syntax.h"
#include "readers/periodic/periodic_readers.h"
#include "readers/periodic/structures.h"

namespace osprey {
namespace {

// A space group has at most 192 operations with its centring.
constexpr std::size_t kMostOperations = 192;

SymOp ParseCard(const TextFileReader& lines, std::string_view text) {
  const std::optional<Matrix4> affine = ParseAffineOperation(text);
  if (!affine) lines.Fail(Sprintf("\"%s\" is no symmetry operation", ToUtf8(text)));
  const bool isTranslation = affine->Linear() == Matrix3{};
  const std::optional<SymOp> operation =
      SymOp::From(isTranslation ? Matrix3::Identity() : affine->Linear(), affine->TransformPoint({}));
  if (!operation) lines.Fail(Sprintf("\"%s\" is no crystallographic operation", ToUtf8(text)));
  return *operation;
}

// Every product of the given operations, with lattice translations folded away.
std::vector<Matrix4> GenerateOperations(const std::vector<SymOp>& given) {
  std::set<SymOp> group{SymOp{}};
  std::vector<SymOp> pending{SymOp{}};
  while (!pending.empty()) {
    const SymOp next = pending.back();
    pending.pop_back();
    for (const SymOp& generator : given) {
      const SymOp product = generator * next;
      if (!group.insert(product).second) continue;
      if (group.size() > kMostOperations) throw Error{"The SYMM and DUPL cards generate no space group."};
      pending.push_back(product);
    }
  }
  std::vector<Matrix4> operations;
  for (const SymOp& operation : group)
    operations.push_back(Matrix4::Affine(operation.Rotation(), operation.Translation()));
  return operations;
}

void ReadSchakalFileLines(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  std::vector<AtomSite> sites;
  std::vector<SymOp> listed;
  std::string symbol;
  while (lines.ReadNextLine()) {
    LineNumbers tokens{lines};
    const std::string card = ToUpper(tokens.Word());
    if (card == "END") break;
    if (card == "CELL") {
      const Vector3 lengths = tokens.Vector("A cell length");
      const Vector3 angles = tokens.AtEnd() ? Vector3{90, 90, 90} : tokens.Vector("A cell angle");
      context.SetCell(CellRecord{CellConstants{lengths.x, lengths.y, lengths.z, angles.x, angles.y, angles.z}});
    } else if (card == "ATOM") {
      const int element = context.ElementOf(tokens.Word());
      sites.push_back({element, NextFractions(tokens.Words())});
    } else if (card == "SP" || card == "SPGR") {
      symbol = tokens.Words().Rest();
    } else if (card == "SYMM" || card == "DUPL") {
      listed.push_back(ParseCard(lines, tokens.Words().Rest()));
    }
  }
  if (!context.record.cell) {
    context.AddStep(sites);
    return;
  }
  for (const AtomSite& site : sites) context.AddBaseAtom(site.element, site.position);
  if (!listed.empty()) {
    if (!symbol.empty()) context.record.cell->symbolText = symbol;
    ApplyListedOperations(context, GenerateOperations(listed));
  } else if (!symbol.empty() && !ApplySpaceGroupText(context.record, symbol)) {
    throw Error{Sprintf("\"%s\" is no space group.", ToUtf8(symbol))};
  }
  FinishCrystal(context);
}

}  // namespace

void ReadSchakalFile(ReaderContext& context) {
  NamingTheLine(context.lines, [&] { ReadSchakalFileLines(context); });
}

}  // namespace osprey
