// XML, read in blocks: callbacks for documents of any size, and a tree for small ones. External entities are not
// loaded.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/files.h"

namespace osprey {

// Valid during the callback that receives it.
class XmlAttributes {
 public:
  explicit XmlAttributes(const char* const* namesAndValues) : pairs_{namesAndValues} {}

  std::optional<std::string_view> Find(std::string_view name) const;
  std::string_view operator[](std::string_view name) const { return Find(name).value_or(""); }
  std::vector<std::pair<std::string, std::string>> All() const;

 private:
  const char* const* pairs_;
};

// Each may be empty, and each may throw. Names keep their namespace prefix.
struct XmlHandlers {
  std::function<void(std::string_view name, const XmlAttributes& attributes)> start;
  // `text` is all that stands between the tag before and this end tag: the contents of an element without children.
  std::function<void(std::string_view name, std::string_view text)> end;
  // The whole text between two tags, before the second of them is reported.
  std::function<void(std::string_view text)> text;
  Progress progress;
};

// The line of the tag being reported, during a call of a handler; 0 outside one.
std::int64_t XmlLine();

// A document is cut off when it is sound as far as it goes, like that of a run that has not finished.
enum class XmlEnd { Complete, CutOff };

// Throw an Error with the line number for a malformed document.
[[nodiscard]] XmlEnd ParseXmlFile(const Path& path, const XmlHandlers& handlers);
// The text's name (a file's, or "Text") begins the message.
[[nodiscard]] XmlEnd ParseXmlText(std::string_view text, const XmlHandlers& handlers, std::string source = "Text");

struct XmlNode {
  std::string name;  // without a namespace prefix
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;       // its own, without that of its children
  std::int64_t line = 0;  // of its start tag
  std::vector<XmlNode> children;

  std::optional<std::string_view> Attribute(std::string_view attributeName) const;
  // The first child of that name, or null.
  const XmlNode* Child(std::string_view childName) const;
  // The elements of that name at any depth below, in the document's order; a match is not searched further.
  std::vector<const XmlNode*> FindAll(std::string_view elementName) const;
};

// The root element. These also throw for a document that is cut off; `source` names the text in a refusal.
XmlNode ReadXmlTree(const Path& path);
XmlNode ParseXmlTree(std::string_view text, std::string source = "Text");

// For element text and for attribute values. Control characters that XML cannot hold are left out.
std::string EscapeXml(std::string_view text);

}  // namespace osprey
