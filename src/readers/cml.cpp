// Chemical Markup Language. Today's dialect holds values in attributes, <atom elementType="C"/>, the old one in child
// elements, <string builtin="elementType">C</string>; both may give an array's values as lists.
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "base/xml.h"
#include "readers/listed_symmetry.h"
#include "readers/structure_readers.h"

namespace osprey {
namespace {

// Of one atom or bond. The old dialect's two "atomRef" values become "atomRef1" and "atomRef2".
using Values = std::map<std::string, std::string, std::less<>>;

Values ValuesOf(const XmlNode& node) {
  Values values{node.attributes.begin(), node.attributes.end()};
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
std::vector<Values> ItemsOf(const XmlNode& molecule, const std::string& kind) {
  std::vector<Values> items;
  for (const XmlNode* node : molecule.FindAll(kind)) items.push_back(ValuesOf(*node));
  if (!items.empty()) return items;
  for (const XmlNode* array : molecule.FindAll(kind + "Array")) {
    const std::size_t first = items.size();
    for (const auto& [name, list] : ValuesOf(*array)) {
      if (name == "id" || name == "title" || name == "dictRef") continue;
      const std::vector<std::string_view> words = SplitWords(list);
      items.resize(std::max(items.size(), first + words.size()));
      for (std::size_t i = 0; i < words.size(); ++i)
        items[first + i][name == "atomID" || name == "atomId" ? "id" : name] = words[i];
    }
  }
  return items;
}

// `form` is "3" or "Fract".
std::optional<Vector3> Coordinates(const Values& atom, const std::string& form) {
  if (atom.contains("xyz" + form)) return Tokens{Get(atom, "xyz" + form)}.NextVector();
  if (!atom.contains("x" + form)) return std::nullopt;
  return Vector3{RequireDouble(Get(atom, "x" + form)), RequireDouble(Get(atom, "y" + form)),
                 RequireDouble(Get(atom, "z" + form))};
}

Vector3 CartesianPosition(const Values& atom) {
  if (const auto position = Coordinates(atom, "3")) return *position;
  if (!atom.contains("x2")) throw Error{Sprintf("The atom \"%s\" has no coordinates.", Get(atom, "id"))};
  return {RequireDouble(Get(atom, "x2")), RequireDouble(Get(atom, "y2")), 0};
}

BondType BondTypeOfOrder(std::string_view order) {
  if (order == "2" || order == "D") return BondType::Double;
  if (order == "3" || order == "T") return BondType::Triple;
  if (order == "A" || order == "1.5") return BondType::Conjugated;
  return order == "hbond" ? BondType::Hydrogen : BondType::Single;
}

void ReadMolecule(const XmlNode& molecule, const std::vector<Values>& atoms, ReaderContext& context) {
  std::vector<AtomSite> sites;
  std::vector<double> charges;
  for (const Values& atom : atoms) {
    sites.push_back({context.ElementOf(Get(atom, "elementType")), CartesianPosition(atom)});
    charges.push_back(ParseDouble(Get(atom, "formalCharge")).value_or(0));
  }
  StepData& step = context.AddStep(sites);
  if (!context.record.HasSteps()) SetFormalCharges(context.record, charges);

  std::unordered_map<std::string_view, AtomId> atomOfId;
  for (int i = 0; i < std::ssize(atoms); ++i) atomOfId.emplace(Get(atoms[i], "id"), context.AtomOfSite(i).id);
  const auto atomNamed = [&](std::string_view id) {
    if (id.empty() || !atomOfId.contains(id)) throw Error{Sprintf("A bond names the unknown atom \"%s\".", id)};
    return atomOfId[id];
  };
  for (const Values& bond : ItemsOf(molecule, "bond")) {
    const std::string ends = Sprintf("%s %s %s %s", Get(bond, "atomRefs2"), Get(bond, "atomRefs"),
                                     Get(bond, "atomRef1"), Get(bond, "atomRef2"));
    Tokens ids{ends};
    step.bonds.push_back({atomNamed(ids.Next()), atomNamed(ids.Next()), BondTypeOfOrder(Get(bond, "order"))});
  }
  // In an animation each frame has bonds of its own, or none.
  step.bondsSetByHand = !step.bonds.empty();
  context.record.bondsFromFile = !step.bonds.empty() && !context.record.HasSteps();
}

// A constant is named "a", "cml:a", "iucr:_cell_length_a" or "acell"; a cellParameter holds three.
CellConstants ReadCellConstants(const XmlNode& crystal) {
  constexpr std::array<std::string_view, 6> kNames{"a", "b", "c", "alpha", "beta", "gamma"};
  std::array<double, 6> values{0, 0, 0, 90, 90, 90};
  for (const XmlNode& child : crystal.children) {
    if (child.name == "cellParameter") {
      const Vector3 three = Tokens{child.text}.NextVector();
      const bool isAngle = child.Attribute("type") == "angle" || child.Attribute("parameterType") == "angle";
      for (int i = 0; i < 3; ++i) values[isAngle ? i + 3 : i] = three[i];
    }
    for (const auto& [key, text] : child.attributes) {
      if (key != "title" && key != "dictRef" && key != "builtin") continue;
      std::string_view name = std::string_view{text}.substr(text.find_last_of(":_") + 1);
      if (name.ends_with("cell")) name.remove_suffix(4);
      if (const auto* at = std::ranges::find(kNames, name); at != kNames.end())
        values[at - kNames.begin()] = RequireDouble(child.text);
    }
  }
  return {values[0], values[1], values[2], values[3], values[4], values[5]};
}

void ReadSymmetry(const XmlNode& symmetry, molData& record) {
  std::vector<Matrix4> operations;
  for (const XmlNode& child : symmetry.children) {
    if (child.name != "transform3" && child.name != "matrix") continue;
    Tokens numbers{child.text};
    Matrix4& operation = operations.emplace_back(Matrix4::Identity());
    for (int i = 0; i < 12; ++i) operation[i / 4][i % 4] = numbers.NextDouble();
  }
  const std::string symbol{symmetry.Attribute("spaceGroup").value_or("")};
  record.cell->symbolText = symbol;
  if (!operations.empty()) return ApplyListedOperations(record, operations);
  if (!symbol.empty() && !ApplySpaceGroupText(record, symbol))
    throw Error{Sprintf("The space group \"%s\" is unknown, and its operations are not listed.", symbol)};
}

void ReadCrystal(const XmlNode& crystal, const std::vector<Values>& atoms, ReaderContext& context) {
  const CellRecord cell{ReadCellConstants(crystal)};
  context.SetCell(cell);
  for (const Values& atom : atoms) {
    const std::optional<Vector3> fractional = Coordinates(atom, "Fract");
    AtomRecord& site = context.AddBaseAtom(context.ElementOf(Get(atom, "elementType")),
                                           fractional ? *fractional : cell.ToFractional(CartesianPosition(atom)));
    site.occupancy = ParseDouble(Get(atom, "occupancy")).value_or(1);
  }
  if (const XmlNode* symmetry = crystal.Child("symmetry")) ReadSymmetry(*symmetry, context.record);
}

}  // namespace

void ReadCmlFile(ReaderContext& context) {
  const XmlNode root = ParseXmlTree(context.WholeText());
  const bool isAnimation = ContainsIgnoringCase(root.Attribute("convention").value_or(""), "ANIMATION");
  for (const XmlNode* molecule : root.name == "molecule" ? std::vector{&root} : root.FindAll("molecule")) {
    const std::vector<Values> atoms = ItemsOf(*molecule, "atom");
    if (atoms.empty()) continue;
    const XmlNode* crystal = molecule->Child("crystal") ? molecule->Child("crystal") : root.Child("crystal");
    if (crystal || !isAnimation || context.record.cell) context.BeginNextStructure();
    crystal ? ReadCrystal(*crystal, atoms, context) : ReadMolecule(*molecule, atoms, context);
  }
}

}  // namespace osprey
