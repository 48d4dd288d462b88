// The formats that the program knows, and how a file's name and first lines point to them.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_file_reader.h"
#include "model/format.h"

namespace osprey {

class ReaderContext;

// A rule of the phase Signature that holds is the only one tried: such a file is not text, whatever words it holds.
enum class DetectionPhase { Signature, Name, FirstLine, EveryLine, LastResort };

// What a rule looks at.
struct FormatProbe {
  std::string name;                // of the file, in upper case and without its folder
  std::vector<std::string> lines;  // the first 1001 that are not empty
  std::size_t index = 0;           // of the line being tested
  TextFileReader& file;            // for the few rules that look further

  std::string_view Line(std::size_t at) const { return at < lines.size() ? lines[at] : std::string_view{}; }
};

struct FormatTest {
  DetectionPhase phase;
  std::function<bool(FormatProbe&)> holds;
};

struct FormatRule {
  FormatTest test;
  std::string_view typeName;          // begins the info text; a rule without one only shuts out the later rules
  void (*read)(ReaderContext&) = {};  // null: recognised, but not supported
  Format format = Format::None;
  DataKind kind;  // added to what the reader sets
};

std::span<const FormatRule> FormatTable();

// The rules whose readers are worth trying, in that order: the first that the name fits, the first that the first line
// fits, the first that each line fits, then the others that the name fits. Leaves `file` after the lines that it
// tested.
std::vector<const FormatRule*> DetectFormats(const Path& name, TextFileReader& file);

// Tells XML files apart by the program that they name: Vasp, NativeXml, Espresso or None.
Format SniffXmlType(TextFileReader& file);

}  // namespace osprey
