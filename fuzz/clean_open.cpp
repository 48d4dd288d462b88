#include "fuzz/clean_open.h"

#include <algorithm>

#include "base/error.h"
#include "base/text.h"
#include "fuzz/exercise.h"
#include "loader/finish_record.h"
#include "loader/format_table.h"
#include "loader/load_property.h"
#include "loader/property_table.h"

namespace osprey {
namespace {

bool AnyReaderFits(const Path& path) {
  if (IsPropertyFileName(path)) return true;
  try {
    TextFileReader lines = OpenInputFile(path);
    return std::ranges::any_of(DetectFormats(path, lines), [](const FormatRule* rule) { return rule->read != nullptr; });
  } catch (const Error&) {
    return true;  // a file that cannot be read at all is the loader's refusal to give
  }
}

}  // namespace

std::string FormatReadAs(const Path& path, const Documents& documents) {
  // A property file's record names its companion structure's format first.
  // A kind whose record gives no name (ABINIT's DOS, say) is named by its type code.
  // A file that its name alone made a property file, and whose content made it a structure, is named as that.
  const bool isProperty = !documents.empty() && documents.front()->Current().source.propertyCode != 0;
  if (IsPropertyFileName(path) && (isProperty || documents.empty())) {
    const PropertyType type = PropertyTypeOfFile(path);
    const std::string name{Trim(FindPropertyRule(type).typeName)};
    return name.empty() ? Sprintf("property type %d", static_cast<int>(type)) : name;
  }
  for (const auto& document : documents) {
    for (const molData& record : document->records) return std::string{Trim(Before(record.source.infoText, "\n"))};
  }
  return {};
}

CleanOpen OpenClean(const Path& path, const PreferenceSet& preferences) {
  CleanOpen open;
  {
    const MessageHandler keep{[&](const std::string& text) { open.messages.push_back(text); }};
    try {
      open.documents = OpenAsBatch(path, {}, preferences);
    } catch (const Cancelled&) {
      open.kind = CleanOpen::Refused;
      open.detail = "cancelled";
      return open;
    } catch (const Error& error) {
      open.kind = AnyReaderFits(path) ? CleanOpen::Refused : CleanOpen::NoReader;
      open.detail = error.what();
      return open;
    } catch (const std::exception& error) {
      open.kind = CleanOpen::Failed;
      open.detail = std::string{"a fault: "} + error.what();
      return open;
    }
  }
  open.format = FormatReadAs(path, open.documents);
  if (!open.messages.empty()) {
    open.kind = CleanOpen::Said;
    open.detail = open.messages.front();
  }
  return open;
}

const char* KindName(CleanOpen::Kind kind) {
  switch (kind) {
    case CleanOpen::Clean: return "clean";
    case CleanOpen::Said: return "said";
    case CleanOpen::Refused: return "refused";
    case CleanOpen::NoReader: return "no reader";
    case CleanOpen::Failed: return "fault";
  }
  return "";
}

}  // namespace osprey
