// The shared line reader of the job text and of the parameter table.
#include "base/text.h"
#include "eht/engine.h"

namespace osprey {

namespace {
bool Skipped(const std::string& line) { return line.empty() || line.front() == ';'; }
}  // namespace

int GetNextInputLine(std::span<const std::string> lines, std::string& line, std::size_t& cursor) {
  if (cursor >= lines.size()) return -1;
  line = std::string{Trim(lines[cursor++])};
  while (Skipped(line) && cursor < lines.size()) line = std::string{Trim(lines[cursor++])};
  return cursor >= lines.size() ? -1 : 0;
}

}  // namespace osprey
