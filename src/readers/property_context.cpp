#include "readers/property_context.h"

#include "base/text.h"

namespace osprey {

void PropertyContext::Note(std::string_view note) const {
  const Path& file = lines.GetFileName();
  ShowMessage(file.empty() ? std::string{note} : ToUtf8(file.filename().string()) + ": " + std::string{note});
}

void PropertyContext::Note(std::string_view note, std::int64_t line) const {
  ShowMessage(Error{{ToUtf8(lines.GetFileName().filename().string()), line}, note}.what());
}

void PropertyContext::Note(const Error& problem, std::string_view consequence) const {
  ShowMessage(Placed(lines.Here(), problem) + "\n" + std::string{consequence});
}

}  // namespace osprey
