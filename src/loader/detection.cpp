#include "base/text.h"
#include "loader/format_table.h"

namespace osprey {
namespace {

constexpr std::size_t kScannedLines = 1001;
constexpr std::size_t kScannedBytesPerLine = 4096;

const FormatRule* FirstRuleThatHolds(DetectionPhase phase, FormatProbe& probe) {
  for (const FormatRule& rule : FormatTable()) {
    if (rule.test.phase == phase && rule.test.holds(probe)) return &rule;
  }
  return nullptr;
}

}  // namespace

std::vector<const FormatRule*> DetectFormats(const Path& name, TextFileReader& file) {
  FormatProbe probe{.name = ToUpper(name.filename().string()), .file = file};
  file.Rewind();
  while (probe.lines.size() < kScannedLines && file.ReadNextLine()) {
    if (!file.Line().empty()) probe.lines.emplace_back(file.Line().substr(0, kScannedBytesPerLine));
  }
  const TextFileReader::Position end = file.Tell();
  if (const FormatRule* binary = FirstRuleThatHolds(DetectionPhase::Signature, probe)) {
    file.Seek(end);
    return {binary};
  }

  std::vector<const FormatRule*> rules;
  const auto add = [&](const FormatRule* rule) {
    if (!rule || rule->typeName.empty()) return;
    const auto isRepeat = [&](const FormatRule* earlier) {
      return earlier->read == rule->read && (rule->read || earlier->typeName == rule->typeName);
    };
    if (std::ranges::none_of(rules, isRepeat)) rules.push_back(rule);
  };
  add(FirstRuleThatHolds(DetectionPhase::Name, probe));
  add(FirstRuleThatHolds(DetectionPhase::FirstLine, probe));
  for (; probe.index < probe.lines.size(); ++probe.index) add(FirstRuleThatHolds(DetectionPhase::EveryLine, probe));
  // A name can fit several rules, as "benzene.mol.xyz" does.
  for (const FormatRule& rule : FormatTable()) {
    if (rule.test.phase != DetectionPhase::Name || !rule.test.holds(probe)) continue;
    if (rule.typeName.empty()) break;
    add(&rule);
  }
  add(FirstRuleThatHolds(DetectionPhase::LastResort, probe));
  file.Seek(end);
  return rules;
}

Format SniffXmlType(TextFileReader& file) {
  file.Rewind();
  while (file.ReadNextLine()) {
    const std::string line = ToLower(file.Line());
    const std::string_view afterFirst = Field(line, 1, line.size());
    // The root of a vasprun.xml: one without its generator is read without the check of the program, and one whose
    // generator names another is refused by the reader, which says so.
    if (Trim(line).starts_with("<modeling")) return Format::Vasp;
    if (Contains(afterFirst, "program")) {
      if (Contains(afterFirst, "vasp")) return Format::Vasp;
      if (Contains(afterFirst, "wxosprey")) return Format::NativeXml;
    } else if (Contains(line, "quantum") && Contains(line, "espresso")) {
      return Format::Espresso;
    }
  }
  return Format::None;
}

}  // namespace osprey
