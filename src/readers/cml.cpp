// Chemical Markup Language. Today's dialect holds values in attributes, <atom elementType="C"/>, the old one in child
// elements, <string builtin="elementType">C</string>; both may give an array's values as lists.
#include <set>

#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "base/xml.h"
#include "readers/listed_symmetry.h"
#include "readers/structure_readers.h"

namespace osprey {
namespace {

// Of one atom or bond, with the line of its element. The old dialect's two "atomRef" values become "atomRef1" and
// "atomRef2".
struct Values : std::map<std::string, std::string, std::less<>> {
  std::int64_t line = 0;
};

Values ValuesOf(const XmlNode& node) {
  Values values;
  values.insert(node.attributes.begin(), node.attributes.end());
  values.line = node.line;
  for (const XmlNode& child : node.children) {
    const std::string name{child.Attribute("builtin").value_or("")};
    if (name == "atomRef" || name == "atomRefs") {
      values[values.contains("atomRef1") ? "atomRef2" : "atomRef1"] = Trim(child.text);
    } else if (!name.empty()) {
      values[name] = Trim(child.text);
    }
  }
  return values;
}

std::string_view Get(const Values& values, std::string_view name) {
  const auto found = values.find(name);
  return found == values.end() ? std::string_view{} : found->second;
}

// `kind` is "atom" or "bond".
std::vector<Values> ItemsOf(const ReaderContext& context, const XmlNode& molecule, const std::string& kind) {
  std::vector<Values> items;
  for (const XmlNode* node : molecule.FindAll(kind)) items.push_back(ValuesOf(*node));
  if (!items.empty()) return items;
  for (const XmlNode* array : molecule.FindAll(kind + "Array")) {
    const std::size_t first = items.size();
    std::optional<std::size_t> length;  // a list shorter or longer than the others would pair values of other items
    for (const auto& [name, list] : ValuesOf(*array)) {
      if (name == "id" || name == "title" || name == "dictRef") continue;
      const std::vector<std::string_view> words = SplitWords(list);
      if (length && words.size() != *length)
        throw Error{context.PlaceOfLine(array->line),
                    Sprintf("The lists of an %sArray differ in length: \"%s\" has %d words, the one before it %d.",
                            kind, name, words.size(), *length)};
      length = words.size();
      items.resize(std::max(items.size(), first + words.size()));
      for (std::size_t i = 0; i < words.size(); ++i) {
        items[first + i][name == "atomID" || name == "atomId" ? "id" : name] = words[i];
        items[first + i].line = array->line;
      }
    }
  }
  return items;
}

// The value must read whole, so that "1.2.3" is not taken for 1.2; `fallback` where the atom has none.
double NumberOf(const Values& atom, const std::string& name, std::optional<double> fallback = std::nullopt) {
  const auto found = atom.find(name);
  if (found == atom.end() && fallback) return *fallback;
  const std::optional<double> number = found == atom.end() ? std::nullopt : ParseDouble(found->second);
  if (!number)
    throw Error{Sprintf("The atom \"%s\" has no number as its %s: \"%s\".", Get(atom, "id"), name, Get(atom, name))};
  return *number;
}

// Three numbers, each whole.
Vector3 ThreeNumbers(std::string_view text, std::string_view what) {
  const std::vector<std::string_view> words = SplitWords(text);
  const auto number = [&](std::size_t i) { return i < words.size() ? ParseDouble(words[i]) : std::nullopt; };
  if (words.size() != 3 || !number(0) || !number(1) || !number(2))
    throw Error{Sprintf("The %s \"%s\" is not three numbers.", what, Trim(text))};
  return {*number(0), *number(1), *number(2)};
}

// `form` is "3" or "Fract".
std::optional<Vector3> Coordinates(const Values& atom, const std::string& form) {
  if (atom.contains("xyz" + form))
    return ThreeNumbers(Get(atom, "xyz" + form), Sprintf("xyz%s of the atom \"%s\"", form, Get(atom, "id")));
  if (!atom.contains("x" + form)) return std::nullopt;
  return Vector3{NumberOf(atom, "x" + form), NumberOf(atom, "y" + form), NumberOf(atom, "z" + form)};
}

Vector3 CartesianPosition(const Values& atom) {
  if (const auto position = Coordinates(atom, "3")) return *position;
  if (!atom.contains("x2")) throw Error{Sprintf("The atom \"%s\" has no coordinates.", Get(atom, "id"))};
  return {NumberOf(atom, "x2"), NumberOf(atom, "y2"), 0};
}

// An order that is none of the known codes, such as a damaged "2", is refused rather than read as a single bond.
BondType BondTypeOfOrder(std::string_view order) {
  order = Trim(order);  // as Open Babel pads it: order=" 2"
  if (order == "2" || order == "D") return BondType::Double;
  if (order == "3" || order == "T") return BondType::Triple;
  if (order == "A" || order == "1.5") return BondType::Conjugated;
  if (order == "hbond") return BondType::Hydrogen;
  constexpr std::array<std::string_view, 8> kSingle{"",          "1",         "S",       "partial01",
                                                    "partial12", "partial23", "unknown", "other"};
  if (std::ranges::find(kSingle, order) == kSingle.end())
    throw Error{Sprintf("The bond order \"%s\" is none that CML knows.", order)};
  return BondType::Single;
}

void RefuseRepeatedIds(const ReaderContext& context, const std::vector<Values>& atoms) {
  std::set<std::string_view> ids;
  for (const Values& atom : atoms) {
    const std::string_view id = Get(atom, "id");
    if (!id.empty() && !ids.insert(id).second)
      throw Error{context.PlaceOfLine(atom.line), Sprintf("The atom \"%s\" is given twice.", id)};
  }
}

void ReadMolecule(const XmlNode& molecule, const std::vector<Values>& atoms, ReaderContext& context) {
  std::vector<AtomSite> sites;
  std::vector<double> charges;
  for (const Values& atom : atoms) {
    context.AtLine(atom.line, [&] {
      sites.push_back({context.ElementOf(Get(atom, "elementType")), CartesianPosition(atom)});
      charges.push_back(NumberOf(atom, "formalCharge", 0));
    });
  }
  StepData& step = context.AddStep(sites);
  if (!context.record.HasSteps()) SetFormalCharges(context.record, charges);

  // An atom or a bond given twice is a line repeated, which would add an atom or hide where a bond was lost.
  RefuseRepeatedIds(context, atoms);
  std::unordered_map<std::string_view, AtomId> atomOfId;
  for (int i = 0; i < std::ssize(atoms); ++i) {
    const std::string_view id = Get(atoms[i], "id");
    atomOfId.emplace(id, context.AtomOfSite(i).id);
  }
  const auto atomNamed = [&](std::string_view id) {
    if (id.empty() || !atomOfId.contains(id)) throw Error{Sprintf("A bond names the unknown atom \"%s\".", id)};
    return atomOfId[id];
  };
  std::set<std::pair<AtomId, AtomId>> joined;
  for (const Values& bond : ItemsOf(context, molecule, "bond"))
    context.AtLine(bond.line, [&] {
      const std::string ends = Sprintf("%s %s %s %s", Get(bond, "atomRefs2"), Get(bond, "atomRefs"),
                                       Get(bond, "atomRef1"), Get(bond, "atomRef2"));
      Tokens ids{ends};
      const std::string_view first = ids.Next(), second = ids.Next();
      const AtomId from = atomNamed(first), to = atomNamed(second);
      if (!joined.insert(std::minmax(from, to)).second)
        throw Error{Sprintf("The bond between \"%s\" and \"%s\" is given twice.", first, second)};
      if (bond.contains("order") && Trim(Get(bond, "order")).empty())
        throw Error{Sprintf("The bond between \"%s\" and \"%s\" has an empty order.", first, second)};
      step.bonds.push_back({from, to, BondTypeOfOrder(Get(bond, "order"))});
    });
  // In an animation each frame has bonds of its own, or none.
  step.bondsSetByHand = !step.bonds.empty();
  context.record.bondsFromFile = !step.bonds.empty() && !context.record.HasSteps();
}

// A constant is named "a", "cml:a", "iucr:_cell_length_a" or "acell"; a cellParameter holds three.
CellConstants ReadCellConstants(const ReaderContext& context, const XmlNode& crystal) {
  constexpr std::array<std::string_view, 6> kNames{"a", "b", "c", "alpha", "beta", "gamma"};
  std::array<double, 6> values{0, 0, 0, 90, 90, 90};
  for (const XmlNode& child : crystal.children)
    context.AtLine(child.line, [&] {
      if (child.name == "cellParameter") {
        const Vector3 three = ThreeNumbers(child.text, "cellParameter");
        const bool isAngle = child.Attribute("type") == "angle" || child.Attribute("parameterType") == "angle";
        for (int i = 0; i < 3; ++i) values[isAngle ? i + 3 : i] = three[i];
      }
      for (const auto& [key, text] : child.attributes) {
        if (key != "title" && key != "dictRef" && key != "builtin") continue;
        std::string_view name = std::string_view{text}.substr(text.find_last_of(":_") + 1);
        if (name.ends_with("cell")) name.remove_suffix(4);
        if (const auto* at = std::ranges::find(kNames, name); at != kNames.end())
          values[at - kNames.begin()] = RequireDouble(child.text, Sprintf("The cell constant %s", *at));
      }
    });
  return {values[0], values[1], values[2], values[3], values[4], values[5]};
}

void ReadSymmetry(const XmlNode& symmetry, ReaderContext& context) {
  molData& record = context.record;
  std::vector<Matrix4> operations;
  for (const XmlNode& child : symmetry.children)
    context.AtLine(child.line, [&] {
      if (child.name != "transform3" && child.name != "matrix") return;
      // Three rows of four, or the whole matrix with its last row 0 0 0 1.
      const std::vector<std::string_view> numbers = SplitWords(child.text);
      if (numbers.size() != 12 && numbers.size() != 16)
        throw Error{Sprintf("The operation \"%s\" is not a matrix of 12 or 16 numbers.", Trim(child.text))};
      Matrix4& operation = operations.emplace_back(Matrix4::Identity());
      for (int i = 0; i < 12; ++i) operation[i / 4][i % 4] = RequireDouble(numbers[i], "A number of the operation");
    });
  const std::string symbol{symmetry.Attribute("spaceGroup").value_or("")};
  record.cell->symbolText = symbol;
  if (!operations.empty()) return ApplyListedOperations(context, operations);
  if (!symbol.empty() && !ApplySpaceGroupText(record, symbol))
    throw Error{context.PlaceOfLine(symmetry.line),
                Sprintf("The space group \"%s\" is unknown, and its operations are not listed.", symbol)};
}

void ReadCrystal(const XmlNode& crystal, const std::vector<Values>& atoms, ReaderContext& context) {
  RefuseRepeatedIds(context, atoms);
  const CellRecord cell{ReadCellConstants(context, crystal)};
  context.SetCell(cell);
  for (const Values& atom : atoms)
    context.AtLine(atom.line, [&] {
      const std::optional<Vector3> fractional = Coordinates(atom, "Fract");
      AtomRecord& site = context.AddBaseAtom(context.ElementOf(Get(atom, "elementType")),
                                             fractional ? *fractional : cell.ToFractional(CartesianPosition(atom)));
      site.occupancy = NumberOf(atom, "occupancy", 1);
    });
  if (const XmlNode* symmetry = crystal.Child("symmetry")) ReadSymmetry(*symmetry, context);
}

}  // namespace

void ReadCmlFile(ReaderContext& context) {
  const XmlNode root =
      ParseXmlTree(context.WholeText(), context.file.empty() ? "Text" : ToUtf8(context.file.filename().string()));
  const bool isAnimation = ContainsIgnoringCase(root.Attribute("convention").value_or(""), "ANIMATION");
  for (const XmlNode* molecule : root.name == "molecule" ? std::vector{&root} : root.FindAll("molecule")) {
    const std::vector<Values> atoms = ItemsOf(context, *molecule, "atom");
    if (atoms.empty()) continue;
    const XmlNode* crystal = molecule->Child("crystal") ? molecule->Child("crystal") : root.Child("crystal");
    if (crystal || !isAnimation || context.record.cell) context.BeginNextStructure();
    crystal ? ReadCrystal(*crystal, atoms, context) : ReadMolecule(*molecule, atoms, context);
  }
}

}  // namespace osprey
