#include "readers/native/archive.h"

#include "geometry/outline.h"
#include "geometry/translations.h"
#include "readers/native/fields.h"
#include "readers/native/words.h"

namespace osprey::native {
namespace {

constexpr std::array<std::string_view, kAtomValues.size()> kValueNames{"charge1", "charge2", "magmom1", "magmom2"};
constexpr std::string_view kNoPosition = "none";

// There are many of these, so their members are left out where they have their default.
template <class T>
constexpr bool kIsNumerous = std::is_same_v<T, AtomRecord> || std::is_same_v<T, AtomExtras> ||
                             std::is_same_v<T, BondRecord> || std::is_same_v<T, StepData>;

XmlNode& AddChild(XmlNode& parent, std::string_view name) {
  return parent.children.emplace_back(XmlNode{.name = std::string{name}});
}

class RecordWriter {
 public:
  explicit RecordWriter(const AtomList& atoms) : atoms_{atoms} {}

  template <class T>
  void PutFields(XmlNode& node, const T& object) const {
    Fields(Of<T>{}, [&](std::string_view name, auto member) {
      if constexpr (kIsNumerous<T>) {
        static const T kDefault{};
        if (object.*member == kDefault.*member) return;
      }
      Put(node, name, object.*member);
    });
  }

  template <class T>
  void Put(XmlNode& parent, std::string_view name, const T& value) const {
    if constexpr (kIsRow<T>) {
      AppendWords(value, atoms_, AddChild(parent, name).text);
    } else if constexpr (std::ranges::range<T>) {
      for (const auto& item : value) Put(parent, name, item);
    } else {
      PutFields(AddChild(parent, name), value);
    }
  }

  template <class T>
  void Put(XmlNode& parent, std::string_view name, const std::optional<T>& value) const {
    if (value) Put(parent, name, *value);
  }

  void Put(XmlNode& parent, std::string_view name, const std::string& text) const {
    if (!text.empty()) AddChild(parent, name).text = text;
  }

  void Put(XmlNode& parent, std::string_view name, const ZMatrix& lines) const {
    XmlNode& node = AddChild(parent, name);
    for (const ZMatrixLine& line : lines) Put(node, "line", line);
  }

  void Put(XmlNode& parent, std::string_view name, const CellRecord& cell) const {
    XmlNode& node = AddChild(parent, name);
    Put(node, "vectors", cell.Vectors());
    Put(node, "constants", cell.Constants());
    PutFields(node, cell);
  }

  void Put(XmlNode& parent, std::string_view name, const AtomRecord& atom) const {
    XmlNode& node = AddChild(parent, name);
    PutFields(node, atom);
    if (atom.HasExtras()) PutFields(node, atom.Extras());
    std::string& positions = AddChild(node, "positions").text;
    std::vector<AtomFlags> flags;
    for (int frame = 0; frame < atom.FrameCount(); ++frame) {
      if (atom.HasPosition(frame)) {
        AppendWords(atom.GetPosition(frame), atoms_, positions);
      } else {
        positions.append(frame > 0 ? " " : "").append(kNoPosition);
      }
      flags.push_back(atom.GetFrameFlags(frame));
    }
    Put(node, "flags", flags);
    for (std::size_t i = 0; i < kAtomValues.size(); ++i) {
      if (!atom.Values(kAtomValues[i]).empty()) Put(node, kValueNames[i], atom.Values(kAtomValues[i]));
    }
  }

 private:
  const AtomList& atoms_;
};

class RecordReader {
 public:
  explicit RecordReader(const AtomList& atoms) : atoms_{atoms} {}

  template <class T>
  void GetFields(const XmlNode& node, T& object) const {
    Fields(Of<T>{}, [&](std::string_view name, auto member) { Find(node, name, object.*member); });
  }

  // A list that is not a row has one child for each item.
  template <class T>
  void Find(const XmlNode& parent, std::string_view name, T& value) const {
    for (const XmlNode& child : parent.children) {
      if (child.name != name) continue;
      if constexpr (!kIsRow<T> && requires { value.emplace_back(); }) {
        Get(child, value.emplace_back());
      } else {
        Get(child, value);
      }
    }
  }

  template <class T>
  void Get(const XmlNode& node, T& value) const {
    if constexpr (kIsRow<T>) {
      Tokens words{node.text};
      TakeWords(value, atoms_, words);
      if (!words.AtEnd()) throw Error{Sprintf("\"%s\" has too many values", node.name)};
    } else {
      GetFields(node, value);
    }
  }

  template <class T>
  void Get(const XmlNode& node, std::optional<T>& value) const {
    Get(node, value.emplace());
  }

  void Get(const XmlNode& node, std::string& text) const { text = ToUtf8(node.text); }

  void Get(const XmlNode& node, ZMatrix& lines) const { Find(node, "line", lines); }

  void Get(const XmlNode& node, CellRecord& cell) const {
    Matrix3 vectors;
    CellConstants constants;
    Find(node, "vectors", vectors);
    Find(node, "constants", constants);
    // A cell that was given by its constants keeps them free of rounding.
    cell.SetVectors(vectors);
    if (constants.a > 0 && BuildCellMatrix(constants) == vectors) cell.SetConstants(constants);
    GetFields(node, cell);
    if (!SettingExists(cell.setting)) throw Error{"The space-group setting does not exist"};
    CheckRange(cell.range, 0, 1);
  }

  void Get(const XmlNode& node, AtomRecord& atom) const {
    GetFields(node, atom);
    GetFields(node, atom.MutableExtras());
    atom.TidyExtras();
    if (!IsElement(atom.element)) throw Error{Sprintf("There is no element %d", atom.element)};
    const XmlNode* positions = node.Child("positions");
    Tokens words{positions ? std::string_view{positions->text} : ""};
    for (int frame = 0; !words.AtEnd(); ++frame) {
      if (words.Peek() == kNoPosition) {
        words.Skip();
      } else {
        atom.SetPosition(frame, words.NextVector());
      }
    }
    for (std::size_t i = 0; i < kAtomValues.size(); ++i) {
      std::vector<double> values;
      Find(node, kValueNames[i], values);
      for (int frame = 0; frame < std::ssize(values); ++frame) atom.SetValue(kAtomValues[i], frame, values[frame]);
    }
    std::vector<AtomFlags> flags;
    Find(node, "flags", flags);
    for (int frame = 0; frame < std::ssize(flags); ++frame) atom.SetFrameFlags(flags[frame], frame);
  }

 private:
  const AtomList& atoms_;
};

void Require(bool condition, std::string_view problem) {
  if (!condition) throw Error{std::string{problem}};
}

// What the rest of the program takes for granted.
void CheckRecord(const molData& record) {
  Require(record.stepCount >= 1 && record.stepCount <= std::max(record.NumberOfSteps(), 1),
          "The step shown does not exist");
  Require(record.view.zoom > 0, "The zoom is not positive");
  const auto hasEnds = [](const BondRecord& bond) { return !bond.Touches(AtomId::None); };
  const auto hasAtoms = [](const auto& mark) { return std::ranges::count(mark.atoms, AtomId::None) == 0; };
  for (const StepData& step : record.steps) {
    Require(std::ranges::all_of(step.bonds, hasEnds), "A bond lacks an atom");
    if (step.lattice) CellRecord{}.SetVectors(*step.lattice);
  }
  Require(std::ranges::all_of(record.distanceMarks, hasEnds) && std::ranges::all_of(record.angleMarks, hasAtoms) &&
              std::ranges::all_of(record.dihedralMarks, hasAtoms),
          "A mark lacks an atom");
  for (const ZMatrix& lines : record.zMatrices) {
    for (const ZMatrixLine& line : lines) Require(IsElement(line.elementIndex), "A Z-matrix line has no valid element");
  }
}

molData ReadRecord(const XmlNode& node, const PreferenceSet& preferences) {
  molData record{.elements = preferences.elements};
  const RecordReader reader{record.atoms};
  // All atoms need their ids before the first is read, as a core names its shell.
  for (const XmlNode& child : node.children) {
    if (child.name == "atom") record.AddAtom({}).fileIndex = -1;
  }
  int atomsRead = 0;
  for (const XmlNode& child : node.children) {
    if (child.name == "atom") reader.Get(child, record.atoms[atomsRead++]);
    if (child.name != "species") continue;
    int element = -1;
    reader.Find(child, "element", element);
    reader.Get(child, record.elements.Edit(element));
    if (const XmlNode* radius = child.Child("secondRadius")) reader.Get(*radius, record.secondRadii[element]);
  }
  reader.Find(node, "cell", record.cell);
  reader.GetFields(node, record);
  CheckRecord(record);

  record.source.dataKind.Clear(Kind::Property);  // the curves stay in their own files
  record.view.savedRotation = record.view.rotation;
  ComputeStructureExtent(record);
  return record;
}

}  // namespace

XmlNode DocumentToTree(const OspreyMolecule& document) {
  XmlNode tree;
  RecordWriter{document.Current().atoms}.PutFields(tree, document);
  return tree;
}

XmlNode RecordToTree(const molData& record) {
  XmlNode node{.name = "record"};
  const RecordWriter writer{record.atoms};
  writer.Put(node, "cell", record.cell);
  std::set<int> elements;
  for (const AtomRecord& atom : record.atoms) {
    writer.Put(node, "atom", atom);
    elements.insert(atom.element);
  }
  for (const int element : elements) {
    writer.Put(node, "species", record.elements[element]);
    writer.Put(node.children.back(), "element", element);
    if (record.secondRadii.contains(element))
      writer.Put(node.children.back(), "secondRadius", record.secondRadii.at(element));
  }
  writer.PutFields(node, record);
  return node;
}

std::unique_ptr<OspreyMolecule> DocumentFromTree(const XmlNode& tree, const PreferenceSet& preferences) {
  std::unique_ptr<OspreyMolecule> document;
  for (const XmlNode& child : tree.children) {
    if (child.name != "record") continue;
    molData record = ReadRecord(child, preferences);
    if (document) {
      document->AddRecord(std::move(record));
    } else {
      document = std::make_unique<OspreyMolecule>(std::move(record));
    }
  }
  Require(document != nullptr, "The file holds no structure record");
  RecordReader{document->Current().atoms}.GetFields(tree, *document);
  Require(document->currentRecord >= 0 && document->currentRecord < std::ssize(document->records),
          "The current record does not exist");
  return document;
}

}  // namespace osprey::native
