#include "readers/native/native_files.h"

#include "base/text.h"
#include "base/version.h"
#include "readers/native/archive.h"

namespace osprey {
namespace {

// Rises when a file can no longer be read as before. New names do not need it.
constexpr std::string_view kLayout = "1";
constexpr std::size_t kDeepestBlock = 16;

// In the text format a value is "name: text" and a block "BEGIN name" up to "END", apart from these.
struct Spelling {
  std::string_view name;
  std::string_view opening;
};
constexpr Spelling kSpellings[] = {
    {"dataKind", "Type of Data   :"},  {"rotation", "QUAT:"}, {"charge1Name", "Charge1 Name :"},
    {"charge2Name", "Charge2 Name :"}, {"text", "TEXT:"},     {"zmatrix", "BEGIN ZMAT"},
    {"triangle", "START TRIANGLE"}};

std::string Escaped(std::string_view text) {
  return ReplaceAll(ReplaceAll(ReplaceAll(text, "\\", "\\\\"), "\n", "\\n"), "\r", "\\r");
}

std::string Unescaped(std::string_view text) {
  std::string result;
  for (std::size_t at; (at = text.find('\\')) != text.npos && at + 1 < text.size(); text.remove_prefix(at + 2)) {
    const char code = text[at + 1];
    result.append(text.substr(0, at)).push_back(code == 'n' ? '\n' : code == 'r' ? '\r' : code);
  }
  return result.append(text);
}

void AppendAsText(const XmlNode& parent, std::size_t depth, std::string& text) {
  for (const XmlNode& node : parent.children) {
    const Spelling* spelling = std::ranges::find(kSpellings, node.name, &Spelling::name);
    const std::string opening = spelling != std::end(kSpellings) ? std::string{spelling->opening}
                                : node.children.empty()          ? node.name + ":"
                                                                 : "BEGIN " + node.name;
    text.append(depth, ' ').append(opening);
    if (opening.ends_with(':')) {
      text.append(" ").append(Escaped(node.text)).append("\n");
    } else {
      AppendAsText(node, depth + 1, text.append("\n"));
      text.append(depth, ' ').append("END\n");
    }
  }
}

void ReadTextBlock(TextFileReader& lines, std::size_t depth, XmlNode& parent) {
  if (depth > kDeepestBlock) lines.Fail("The blocks are nested too deeply");
  while (true) {
    const std::string_view line = lines.Require("its last \"END\"");
    const bool isValue = Contains(line, ":");
    const std::string_view opening = Trim(isValue ? line.substr(0, line.find(':') + 1) : line);
    if (opening == "END") return;
    if (opening.empty()) continue;

    XmlNode& node = parent.children.emplace_back();
    const Spelling* spelling = std::ranges::find(kSpellings, opening, &Spelling::opening);
    node.name = spelling != std::end(kSpellings) ? spelling->name
                : isValue                        ? Before(opening, ":")
                                                 : After(opening, "BEGIN ");
    if (node.name.empty()) lines.Fail("Expected a value or a block");
    if (isValue) {
      const std::string_view value = After(line, ":");
      node.text = Unescaped(value.substr(value.starts_with(' ') ? 1 : 0));
    } else {
      ReadTextBlock(lines, depth + 1, node);
    }
  }
}

void AppendAsXml(const XmlNode& parent, std::size_t depth, std::string& text) {
  for (const XmlNode& node : parent.children) {
    text.append(depth, ' ').append("<" + node.name + ">").append(EscapeXml(node.text));
    if (!node.children.empty()) {
      AppendAsXml(node, depth + 1, text.append("\n"));
      text.append(depth, ' ');
    }
    text.append("</" + node.name + ">\n");
  }
}

// An atom that only lies outside the display range is still part of the structure.
bool IsHiddenByUser(const AtomRecord& atom, int frame) {
  return atom.HasPosition(frame) && !atom.GetFrameFlags(frame).HasAny({AtomFlag::Shown, AtomFlag::OutOfRange});
}

XmlNode TreeToSave(const OspreyMolecule& document, const SaveOptions& options) {
  XmlNode tree = native::DocumentToTree(document);
  for (const molData& record : document.records) {
    if (options.visibleOnly) {
      molData visible = record;
      visible.RemoveAtoms([&](const AtomRecord& atom) { return IsHiddenByUser(atom, record.Frame()); });
      tree.children.push_back(native::RecordToTree(visible));
    } else {
      tree.children.push_back(native::RecordToTree(record));
    }
  }
  return tree;
}

void CheckLayout(std::string_view layout) {
  if (layout != kLayout) throw Error{"This file was saved by another version of wxOsprey, whose files cannot be read."};
}

}  // namespace

bool HasHiddenAtoms(const OspreyMolecule& document) {
  return std::ranges::any_of(document.records, [](const molData& record) {
    return std::ranges::any_of(record.atoms,
                               [&](const AtomRecord& atom) { return IsHiddenByUser(atom, record.Frame()); });
  });
}

void SaveNativeFile(const OspreyMolecule& document, const Path& path, const SaveOptions& options) {
  const Version version = ProgramVersion();
  std::string text = Sprintf("OSPREYINTERNAL Version %d.%d.%d%s", version.major, version.minor, version.patch,
                             Sprintf(" layout %s\n", kLayout));
  AppendAsText(TreeToSave(document, options), 0, text);
  WriteFileSafely(path, text.append("END\n"));
}

void SaveXmlFile(const OspreyMolecule& document, const Path& path, const SaveOptions& options) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  text += Sprintf("<structure program=\"wxOsprey\" version=\"%s\" layout=\"%s\">\n", ProgramVersionText(), kLayout);
  AppendAsXml(TreeToSave(document, options), 1, text);
  WriteFileSafely(path, text.append("</structure>\n"));
}

void ReadNativeStructureFile(ReaderContext& context) {
  context.lines.SkipTo("OSPREYINTERNAL");
  CheckLayout(Trim(After(context.lines.Line(), " layout ")));
  XmlNode tree;
  ReadTextBlock(context.lines, 0, tree);
  context.savedDocument = native::DocumentFromTree(tree, context.preferences);
}

void LoadInternalFile(ReaderContext& context) {
  const XmlNode tree = context.file.empty() ? ParseXmlTree(context.WholeText()) : ReadXmlTree(context.file);
  CheckLayout(tree.Attribute("layout").value_or(""));
  context.savedDocument = native::DocumentFromTree(tree, context.preferences);
}

}  // namespace osprey
