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

// Runs what follows the word "prop". A page or slot that does not exist, a number that does not read and a file that
// cannot be written are an Error. A line whose words name nothing that the page has is passed over, as scripts that
// were written for other pages need: the result says why, and is empty when the line took effect.
std::string RunPropertyLine(const PropertyScriptContext& context, std::string_view line);

// The lines that restore the look of a page after its file has been opened again.
std::string SaveScript(const PropertyBook& book, int pageIndex);

}  // namespace osprey
