#include "base/xml.h"

#include <expat.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>

#include "base/file_descriptor.h"
#include "base/text.h"

namespace osprey {
namespace {

constexpr std::size_t kBlockSize = 1 << 18;

// Any salt will do: documents are read, not served, and asking the system for one costs a call at every parser.
constexpr unsigned long kHashSalt = 0x5eed;

bool IsAscii(std::string_view text) {
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    any |= word;
  }
  for (; i < text.size(); ++i) any |= static_cast<unsigned char>(text[i]);
  return (any & 0x8080808080808080u) == 0;
}

// The XML declaration names ISO-8859-1. Expat converts every piece of text of such a document, which costs a tenth of
// its time; the reader converts the few bytes above 127 itself and gives expat UTF-8, which it passes on as it is.
bool DeclaresLatin1(std::string_view start) {
  if (!start.starts_with("<?xml")) return false;
  const std::size_t end = start.find("?>");
  if (end == std::string_view::npos) return false;
  const std::string_view declaration = start.substr(0, end);
  const std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return false;
  std::string_view value = declaration.substr(at + 8);
  value = value.substr(std::min(value.size(), value.find_first_of("\"'")));
  if (value.size() < 2) return false;
  value = value.substr(1, value.find(value[0], 1) - 1);
  return EqualsIgnoringCase(value, "ISO-8859-1");
}

// Latin-1 to UTF-8 in place: `text` holds `length` bytes and has room for twice as many. Returns the new length.
std::size_t Latin1ToUtf8(char* text, std::size_t length) {
  std::size_t high = 0;
  for (std::size_t i = 0; i < length; ++i) high += static_cast<unsigned char>(text[i]) >> 7;
  const std::size_t converted = length + high;
  for (std::size_t from = length, to = converted; from < to;) {
    const auto c = static_cast<unsigned char>(text[--from]);
    if (c < 0x80) {
      text[--to] = static_cast<char>(c);
    } else {
      text[--to] = static_cast<char>(0x80 | (c & 0x3f));
      text[--to] = static_cast<char>(0xc0 | (c >> 6));
    }
  }
  return converted;
}

class Parser;
thread_local const Parser* tReporting = nullptr;  // the parser whose handler runs

class Parser {
 public:
  Parser(const XmlHandlers& handlers, std::string source) : handlers_{handlers}, source_{std::move(source)} {
    if (!expat_) throw std::bad_alloc{};
    XML_SetHashSalt(expat_.get(), kHashSalt);
    XML_SetUserData(expat_.get(), this);
    XML_SetElementHandler(expat_.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(expat_.get(), OnText);
  }

  void Feed(std::string_view block) {
    block = Begin(block);
    if (!latin1_ || IsAscii(block)) {
      if (!Parse(block, false)) Fail();
      return;
    }
    std::string converted(2 * block.size(), '\0');
    std::memcpy(converted.data(), block.data(), block.size());
    converted.resize(Latin1ToUtf8(converted.data(), block.size()));
    if (!Parse(converted, false)) Fail();
  }

  // Reads up to `count` bytes straight into the parser's buffer and parses them; returns how many were read.
  template <class Read>
  std::size_t FeedFrom(std::size_t count, const Read& read) {
    char* buffer = static_cast<char*>(XML_GetBuffer(expat_.get(), static_cast<int>(2 * count)));
    if (!buffer) throw std::bad_alloc{};
    const std::size_t got = read(buffer, count);
    if (got == 0) return 0;
    const std::string_view block = Begin({buffer, got});
    std::memmove(buffer, block.data(), block.size());  // moves nothing but at the start
    const std::size_t length = latin1_ && !IsAscii(block) ? Latin1ToUtf8(buffer, block.size()) : block.size();
    if (XML_ParseBuffer(expat_.get(), static_cast<int>(length), false) != XML_STATUS_OK || thrown_) {
      if (thrown_) std::rethrow_exception(thrown_);
      Fail();
    }
    return got;
  }

  std::int64_t Line() const { return XML_GetCurrentLineNumber(expat_.get()) + skippedLines_; }

  XmlEnd Finish() {
    if (Parse({}, true)) return XmlEnd::Complete;
    switch (XML_GetErrorCode(expat_.get())) {
      case XML_ERROR_NO_ELEMENTS:
      case XML_ERROR_UNCLOSED_TOKEN:
      case XML_ERROR_PARTIAL_CHAR:
      case XML_ERROR_UNCLOSED_CDATA_SECTION: return XmlEnd::CutOff;
      default: Fail();
    }
  }

 private:
  bool Parse(std::string_view block, bool isLast) {
    const XML_Status status = XML_Parse(expat_.get(), block.data(), static_cast<int>(block.size()), isLast);
    if (thrown_) std::rethrow_exception(thrown_);
    return status == XML_STATUS_OK;
  }

  // Skips the blanks before the declaration, which many programs write and XML forbids, and chooses the encoding.
  std::string_view Begin(std::string_view block) {
    if (begun_) return block;
    for (; !block.empty() && IsSpace(block[0]); block.remove_prefix(1)) skippedLines_ += block[0] == '\n';
    if (block.empty()) return block;
    begun_ = true;
    latin1_ = DeclaresLatin1(block);
    if (latin1_ && XML_SetEncoding(expat_.get(), "UTF-8") != XML_STATUS_OK) throw std::bad_alloc{};
    return block;
  }

  [[noreturn]] void Fail() const {
    throw Error{
        Sprintf("%s, line %d: Malformed XML: %s", source_, Line(), XML_ErrorString(XML_GetErrorCode(expat_.get())))};
  }

  // An exception must not unwind through the C library, so it waits until XML_Parse has returned.
  template <class Action>
  static void Guarded(void* data, const Action& action) noexcept {
    Parser& self = *static_cast<Parser*>(data);
    if (self.thrown_) return;
    const Parser* const outer = std::exchange(tReporting, &self);
    try {
      action(self);
    } catch (...) {
      self.thrown_ = std::current_exception();
      XML_StopParser(self.expat_.get(), XML_FALSE);
    }
    tReporting = outer;
  }

  void ReportText() const {
    if (handlers_.text && !text_.empty()) handlers_.text(text_);
  }

  static void OnStart(void* data, const char* name, const char** attributes) {
    Guarded(data, [&](Parser& self) {
      self.ReportText();
      self.text_.clear();
      if (self.handlers_.start) self.handlers_.start(name, XmlAttributes{attributes});
    });
  }

  static void OnEnd(void* data, const char* name) {
    Guarded(data, [&](Parser& self) {
      self.ReportText();
      if (self.handlers_.end) self.handlers_.end(name, self.text_);
      self.text_.clear();
    });
  }

  static void OnText(void* data, const char* text, int length) {
    Guarded(data, [&](Parser& self) { self.text_.append(text, length); });
  }

  const XmlHandlers& handlers_;
  std::string source_;
  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> expat_{XML_ParserCreate(nullptr), XML_ParserFree};
  std::string text_;
  std::exception_ptr thrown_;
  bool begun_ = false;
  bool latin1_ = false;
  int skippedLines_ = 0;
};

// `lastLine`, where known, is that of the end of the text, which a document cut off is refused at.
template <class Parse>
XmlNode BuildTree(const std::string& source, const Parse& parse, std::int64_t lastLine = 0) {
  constexpr std::size_t kDeepest = 256;  // the tree is walked and freed by recursion
  XmlNode document;
  std::vector<XmlNode*> open{&document};
  const XmlHandlers handlers{.start =
                                 [&](std::string_view name, const XmlAttributes& attributes) {
                                   if (open.size() > kDeepest)
                                     throw Error{source + ": The XML elements are nested too deeply"};
                                   name = name.substr(name.find(':') + 1);
                                   open.push_back(&open.back()->children.emplace_back(XmlNode{
                                       .name = std::string{name}, .attributes = attributes.All(), .line = XmlLine()}));
                                 },
                             .end = [&](std::string_view, std::string_view) { open.pop_back(); },
                             .text = [&](std::string_view text) { open.back()->text += text; }};
  if (parse(handlers) == XmlEnd::CutOff) {
    if (lastLine > 0) throw Error{{source, lastLine}, "The XML document is cut off"};
    throw Error{source + ": The XML document is cut off"};
  }
  return std::move(document.children.front());
}

void Collect(const XmlNode& node, std::string_view name, std::vector<const XmlNode*>& found) {
  for (const XmlNode& child : node.children) {
    if (child.name == name) {
      found.push_back(&child);
    } else {
      Collect(child, name, found);
    }
  }
}

}  // namespace

std::int64_t XmlLine() { return tReporting ? tReporting->Line() : 0; }

std::optional<std::string_view> XmlAttributes::Find(std::string_view name) const {
  for (const char* const* pair = pairs_; *pair; pair += 2) {
    if (name == pair[0]) return pair[1];
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> XmlAttributes::All() const {
  std::vector<std::pair<std::string, std::string>> all;
  for (const char* const* pair = pairs_; *pair; pair += 2) all.emplace_back(pair[0], pair[1]);
  return all;
}

XmlEnd ParseXmlFile(const Path& path, const XmlHandlers& handlers) {
  const FileDescriptor file = FileDescriptor::OpenForReading(path);
  const auto size = static_cast<double>(file.Size());
  Parser parser{handlers, ToUtf8(path.filename().string())};
  std::uint64_t offset = 0;
  while (const std::size_t got = parser.FeedFrom(
             kBlockSize, [&](char* buffer, std::size_t count) { return file.ReadAt(offset, buffer, count); })) {
    offset += got;
    ReportProgress(handlers.progress, std::min(1.0, static_cast<double>(offset) / size));
  }
  return parser.Finish();
}

XmlEnd ParseXmlText(std::string_view text, const XmlHandlers& handlers, std::string source) {
  Parser parser{handlers, std::move(source)};
  for (std::size_t offset = 0; offset < text.size(); offset += kBlockSize) {
    parser.Feed(text.substr(offset, kBlockSize));
    ReportProgress(handlers.progress, static_cast<double>(offset) / static_cast<double>(text.size()));
  }
  return parser.Finish();
}

std::optional<std::string_view> XmlNode::Attribute(std::string_view attributeName) const {
  for (const auto& [key, value] : attributes) {
    if (key == attributeName) return value;
  }
  return std::nullopt;
}

const XmlNode* XmlNode::Child(std::string_view childName) const {
  for (const XmlNode& child : children) {
    if (child.name == childName) return &child;
  }
  return nullptr;
}

std::vector<const XmlNode*> XmlNode::FindAll(std::string_view elementName) const {
  std::vector<const XmlNode*> found;
  Collect(*this, elementName, found);
  return found;
}

XmlNode ReadXmlTree(const Path& path) {
  return BuildTree(ToUtf8(path.filename().string()),
                   [&](const XmlHandlers& handlers) { return ParseXmlFile(path, handlers); });
}

XmlNode ParseXmlTree(std::string_view text, std::string source) {
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  const std::string_view content = text.substr(0, last == std::string_view::npos ? 0 : last + 1);
  const auto lastLine = static_cast<std::int64_t>(std::ranges::count(content, '\n')) + 1;
  return BuildTree(
      source, [&](const XmlHandlers& handlers) { return ParseXmlText(text, handlers, source); }, lastLine);
}

std::string EscapeXml(std::string_view text) {
  std::string result;
  for (const char c : ToUtf8(text)) {
    switch (c) {
      case '&': result += "&amp;"; break;
      case '<': result += "&lt;"; break;
      case '>': result += "&gt;"; break;
      case '"': result += "&quot;"; break;
      case '\'': result += "&apos;"; break;
      case '\t': result += "&#9;"; break;
      case '\n': result += "&#10;"; break;
      case '\r': result += "&#13;"; break;
      default:
        if (static_cast<unsigned char>(c) >= ' ') result += c;
    }
  }
  return result;
}

}  // namespace osprey
