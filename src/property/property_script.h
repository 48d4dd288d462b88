// The "prop" lines of the script language: running them, and writing a page's settings as such lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/files.h"
#include "property/property_book.h"

namespace osprey {

struct PropertyScriptContext {
  PropertyBook& book;
  const PreferenceSet& preferences;
  std::function<void(const Path&)> saveJpeg;  // needs the toolkit
  std::function<void(const Path&, std::string_view)> writeFile = WriteFileSafely;
};

// Runs what follows the word "prop". Words that match nothing, and pages or slots that do not exist, are ignored;
// a file that cannot be written is an Error.
void RunPropertyLine(const PropertyScriptContext& context, std::string_view line);

// The lines that restore the look of a page after its file has been opened again.
std::string SaveScript(const PropertyBook& book, int pageIndex);

}  // namespace osprey
