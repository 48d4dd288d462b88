#include "base/xml.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "base/file_descriptor.h"
#include "base/text.h"

namespace osprey {
namespace {

constexpr std::size_t kBlockSize = 1 << 18;

// What the parser tells its handlers, wherever the events come from.
class Events {
 public:
  explicit Events(const XmlHandlers& handlers) : handlers_{handlers} {}

  void Start(const char* name, const char** attributes) {
    ReportText();
    text_.clear();
    if (handlers_.start) handlers_.start(name, XmlAttributes{attributes});
  }
  void End(const char* name) {
    ReportText();
    if (handlers_.end) handlers_.end(name, text_);
    text_.clear();
  }
  void Text(std::string_view text) { text_.append(text); }

 private:
  void ReportText() const {
    if (handlers_.text && !text_.empty()) handlers_.text(text_);
  }

  const XmlHandlers& handlers_;
  std::string text_;
};

// The XML that files of results are written in: elements, attributes, text, the five named entities and character
// references, CDATA sections, comments and processing instructions, in UTF-8 or ISO-8859-1. It reads several times
// faster than the general parser below, which takes over a document whose prolog declares a document type or another
// encoding.
class PlainXmlScanner {
 public:
  PlainXmlScanner(Events& events, const std::string& source, int skippedLines)
      : events_{events}, source_{source}, line_{1 + skippedLines} {}

  // False: the document needs the general parser, which must be given TakeOver() and the rest.
  bool Feed(std::string_view block) {
    std::string_view rest = block;
    if (!pending_.empty()) {
      pending_ += block;
      rest = pending_;
    }
    std::size_t done = 0;
    start_ = rest.data();
    end_ = rest.data() + rest.size();
    while (done < rest.size()) {
      piece_ = rest.data() + done;
      const std::size_t used = Step(rest.substr(done));
      if (used == kNeedMore) break;
      if (used == kUnsupported) {
        pending_ = std::string{rest.substr(done)};
        return false;
      }
      if (!rootSeen_) {
        prolog_ += rest.substr(done, used);
      } else if (!prolog_.empty()) {
        prolog_.clear();
      }
      done += used;
    }
    line_ += LineBreaks(rest.substr(0, done));
    pending_ = std::string{rest.substr(done)};
    return true;
  }

  // The prolog read so far and what is still pending, for the general parser.
  std::string TakeOver() const { return prolog_ + pending_; }

  XmlEnd Finish() {
    start_ = piece_ = pending_.data();  // the text of the last block is gone
    end_ = start_ + pending_.size();
    const std::string_view left = Trim(pending_);
    if (rootSeen_ && open_.empty() && !left.empty() && left[0] != '<') Fail("junk after document element");
    return rootSeen_ && open_.empty() && left.empty() ? XmlEnd::Complete : XmlEnd::CutOff;
  }

 private:
  static constexpr std::size_t kNeedMore = 0;
  static constexpr std::size_t kUnsupported = std::string_view::npos;

  // At the start of the piece being taken, or after `before`, a part of it.
  [[noreturn]] void Fail(std::string_view what, std::string_view before = {}) const {
    const char* at = before.data() + before.size();
    if (before.empty() || std::less<>{}(at, piece_) || std::less<>{}(end_, at)) at = piece_;  // not in the text read
    const int line = line_ + LineBreaks({start_, static_cast<std::size_t>(at - start_)});
    throw Error{Sprintf("%s, line %d: Malformed XML: %s", source_, line, what)};
  }

  // Eight bytes at a time: a byte of the word is a line break where it becomes zero.
  static int LineBreaks(std::string_view text) {
    constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7FULL;
    int count = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      word ^= 0x0A0A0A0A0A0A0A0AULL;
      const std::uint64_t zeros = ~(((word & kLow) + kLow) | word | kLow);  // 0x80 in each zero byte
      count += static_cast<int>(((zeros >> 7) * 0x0101010101010101ULL) >> 56);
    }
    for (; i < text.size(); ++i) count += text[i] == '\n';
    return count;
  }

  // Text that can be passed on as it stands: no reference, no carriage return, nothing to check or convert.
  static constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '&';
    plain['\n'] = plain['\t'] = true;
    return plain;
  }();
  // In an attribute's value every blank becomes a space.
  static constexpr std::array<bool, 256> kPlainValue = [] {
    std::array<bool, 256> plain = kPlain;
    plain['\n'] = plain['\t'] = false;
    return plain;
  }();
  static constexpr std::array<bool, 256> kNameCharacter = [] {
    std::array<bool, 256> name{};
    for (int c = 0; c < 256; ++c) {
      name[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
                c == '-' || c == '.' || c >= 0x80;
    }
    return name;
  }();

  // Takes one piece from the start of `rest` and gives its length, or kNeedMore where it does not end in `rest`.
  std::size_t Step(std::string_view rest) {
    if (rest[0] != '<') return TakeText(rest);
    if (rest.size() < 2) return kNeedMore;
    if (rest[1] == '/') return TakeEndTag(rest);
    if (rest[1] == '?') return TakeUntil(rest, 2, "?>", [&](std::string_view inside) { return Declaration(inside); });
    if (rest[1] != '!') return TakeStartTag(rest);
    constexpr std::string_view kComment = "<!--";
    constexpr std::string_view kData = "<![CDATA[";
    if (rest.size() < kComment.size() || (rest.size() < kData.size() && kData.starts_with(rest))) return kNeedMore;
    if (rest.starts_with(kComment)) return TakeUntil(rest, 4, "-->", [](std::string_view) { return true; });
    if (rest.starts_with(kData)) {
      if (open_.empty()) Fail("syntax error");
      return TakeUntil(rest, kData.size(), "]]>", [&](std::string_view inside) {
        AddText(inside.substr(kData.size()), false);
        return true;
      });
    }
    if (!rootSeen_) return kUnsupported;  // a document type, perhaps with entities of its own
    Fail("syntax error");
  }

  template <class Take>
  std::size_t TakeUntil(std::string_view rest, std::size_t from, std::string_view close, const Take& take) {
    const std::size_t end = rest.find(close, from);
    if (end == std::string_view::npos) return kNeedMore;
    return take(rest.substr(0, end)) ? end + close.size() : kUnsupported;
  }

  // The declaration of a document in an encoding other than UTF-8, ASCII and ISO-8859-1 goes to the general parser.
  bool Declaration(std::string_view inside) {
    if (!inside.starts_with("<?xml") || rootSeen_) return true;
    const std::size_t at = inside.find("encoding");
    if (at == std::string_view::npos) return true;
    std::string_view value = inside.substr(at + 8);
    value = value.substr(std::min(value.find_first_of("'\""), value.size()));
    if (value.empty()) return false;
    value = value.substr(1, value.find(value[0], 1) - 1);
    latin1_ = EqualsIgnoringCase(value, "ISO-8859-1") || EqualsIgnoringCase(value, "LATIN1");
    return latin1_ || EqualsIgnoringCase(value, "UTF-8") || EqualsIgnoringCase(value, "US-ASCII") ||
           EqualsIgnoringCase(value, "ASCII");
  }

  // The handlers are given UTF-8: in a document of ISO-8859-1 each byte above 127 is a character of two bytes.
  std::string_view Utf8(std::string_view text, std::string& buffer) const {
    if (!latin1_ || std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return text;
    buffer.clear();
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80) {
        buffer += c;
      } else {
        buffer += static_cast<char>(0xC0 | (byte >> 6));
        buffer += static_cast<char>(0x80 | (byte & 0x3F));
      }
    }
    return buffer;
  }

  std::size_t TakeText(std::string_view rest) {
    std::size_t end = rest.find('<');
    if (end == std::string_view::npos) {
      // Keep back what may be cut: an entity, a character of several bytes or a line break of two.
      end = rest.find_last_of(" \n\t") + 1;
      if (end == 0) return kNeedMore;
    }
    const std::string_view text = rest.substr(0, end);
    if (open_.empty()) {
      if (!IsBlank(text)) Fail(rootSeen_ ? "junk after document element" : "syntax error", text);
    } else {
      AddText(text, true);
    }
    return end;
  }

  // Line breaks become "\n"; in attribute values every blank becomes a space, as XML says.
  void AddText(std::string_view raw, bool withReferences) {
    if (std::ranges::all_of(raw, [](char c) { return kPlain[static_cast<unsigned char>(c)]; }))
      return events_.Text(raw);
    Check(raw);
    const std::string_view text = Utf8(raw, transcoded_);
    if (text.find_first_of(withReferences ? "&\r" : "\r") == std::string_view::npos) return events_.Text(text);
    decoded_.clear();
    Decode(text, withReferences, false, decoded_);
    events_.Text(decoded_);
  }

  void Decode(std::string_view text, bool withReferences, bool inAttribute, std::string& out) const {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\r') {
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += inAttribute ? ' ' : '\n';
      } else if (inAttribute && (c == '\n' || c == '\t')) {
        out += ' ';
      } else if (c == '&' && withReferences) {
        const std::size_t end = text.find(';', i);
        if (end == std::string_view::npos) Fail("not well-formed (invalid token)", text.substr(0, i));
        AppendReference(text.substr(i + 1, end - i - 1), out, text.substr(0, i));
        i = end;
      } else {
        out += c;
      }
    }
  }

  void AppendReference(std::string_view name, std::string& out, std::string_view before) const {
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [entity, c] : kNamed) {
      if (name == entity) return void(out += c);
    }
    if (name.size() < 2 || name[0] != '#') Fail("undefined entity", before);
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    unsigned long code = 0;
    for (const char d : digits) {
      const int value = d >= '0' && d <= '9'          ? d - '0'
                        : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                        : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                      : -1;
      if (value < 0 || code > 0x10FFFF) Fail("not well-formed (invalid token)", before);
      code = code * (hex ? 16 : 10) + static_cast<unsigned long>(value);
    }
    const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
    if (digits.empty() || !allowed) Fail("reference to invalid character number", before);
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Control characters and broken UTF-8 are not XML.
  void Check(std::string_view text) const {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c >= 0x20 && (c < 0x80 || latin1_)) continue;
      if (c == '\n' || c == '\t' || c == '\r') continue;
      const int length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
      bool valid = length > 0 && i + length <= text.size();
      for (int k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
      if (!valid) Fail("not well-formed (invalid token)", text.substr(0, i));
      i += length - 1;
    }
  }

  static bool IsNameCharacter(char c) { return kNameCharacter[static_cast<unsigned char>(c)]; }

  std::size_t NameEnd(std::string_view text, std::size_t from) const {
    std::size_t end = from;
    while (end < text.size() && IsNameCharacter(text[end])) ++end;
    const char first = end > from ? text[from] : '-';
    if (first == '-' || first == '.' || (first >= '0' && first <= '9')) Fail("not well-formed (invalid token)");
    return end;
  }

  static std::size_t SkipBlanks(std::string_view text, std::size_t from) {
    while (from < text.size() && IsSpace(text[from])) ++from;
    return from;
  }

  std::size_t TakeEndTag(std::string_view rest) {
    const std::size_t close = rest.find('>');
    if (close == std::string_view::npos) return kNeedMore;
    const std::size_t nameEnd = NameEnd(rest, 2);
    const std::string_view name = Utf8(rest.substr(2, nameEnd - 2), transcoded_);
    if (SkipBlanks(rest, nameEnd) != close) Fail("not well-formed (invalid token)");
    if (open_.empty() || open_.back() != name) Fail("mismatched tag");
    events_.End(open_.back().c_str());
    open_.pop_back();
    return close + 1;
  }

  std::size_t TakeStartTag(std::string_view rest) {
    if (rootSeen_ && open_.empty()) Fail("junk after document element");
    std::size_t at = NameEnd(rest, 1);
    if (at == rest.size()) return kNeedMore;
    std::string name{Utf8(rest.substr(1, at - 1), transcoded_)};
    attributeTexts_.clear();
    bool empty = false;
    while (true) {
      const std::size_t next = SkipBlanks(rest, at);
      if (next == rest.size()) return kNeedMore;
      if (rest[next] == '>' || rest[next] == '/') {
        if (rest[next] == '/' && next + 1 == rest.size()) return kNeedMore;
        empty = rest[next] == '/';
        if (empty && rest[next + 1] != '>') Fail("not well-formed (invalid token)");
        at = next + (empty ? 2 : 1);
        break;
      }
      if (next == at) Fail("not well-formed (invalid token)");
      const std::size_t nameEnd = NameEnd(rest, next);
      const std::size_t equals = SkipBlanks(rest, nameEnd);
      if (equals == rest.size()) return kNeedMore;
      if (rest[equals] != '=') Fail("not well-formed (invalid token)");
      const std::size_t open = SkipBlanks(rest, equals + 1);
      if (open == rest.size()) return kNeedMore;
      if (rest[open] != '"' && rest[open] != '\'') Fail("not well-formed (invalid token)");
      const std::size_t shut = rest.find(rest[open], open + 1);
      if (shut == std::string_view::npos) return kNeedMore;
      const std::string_view value = rest.substr(open + 1, shut - open - 1);
      if (value.find('<') != std::string_view::npos) Fail("not well-formed (invalid token)");
      const std::string key{Utf8(rest.substr(next, nameEnd - next), transcoded_)};
      for (std::size_t k = 0; k < attributeTexts_.size(); k += 2) {
        if (attributeTexts_[k] == key) Fail("duplicate attribute");
      }
      attributeTexts_.push_back(key);
      if (std::ranges::all_of(value, [](char c) { return kPlainValue[static_cast<unsigned char>(c)]; })) {
        attributeTexts_.emplace_back(value);
      } else {
        Check(value);
        Decode(Utf8(value, transcoded_), true, true, attributeTexts_.emplace_back());
      }
      at = shut + 1;
    }
    attributes_.clear();
    for (const std::string& text : attributeTexts_) attributes_.push_back(text.c_str());
    attributes_.push_back(nullptr);
    rootSeen_ = true;
    open_.push_back(std::move(name));
    events_.Start(open_.back().c_str(), attributes_.data());
    if (empty) {
      events_.End(open_.back().c_str());
      open_.pop_back();
    }
    return at;
  }

  Events& events_;
  const std::string& source_;
  int line_;                     // at the start of the text being scanned
  const char* start_ = nullptr;  // of the text being scanned
  const char* end_ = nullptr;
  const char* piece_ = nullptr;  // being taken
  std::string pending_;
  std::string prolog_;  // everything before the root, as long as the general parser may have to take over
  std::vector<std::string> open_;
  bool rootSeen_ = false;
  bool latin1_ = false;
  std::string decoded_;
  std::string transcoded_;
  std::vector<std::string> attributeTexts_;
  std::vector<const char*> attributes_;
};

class Parser {
 public:
  Parser(const XmlHandlers& handlers, std::string source) : events_{handlers}, source_{std::move(source)} {}

  void Feed(std::string_view block) {
    // Many programs write blanks before the declaration, which XML forbids.
    for (; !begun_ && !block.empty() && IsSpace(block[0]); block.remove_prefix(1)) skippedLines_ += block[0] == '\n';
    if (!begun_ && !block.empty()) {
      begun_ = true;
      // A byte order mark of UTF-16 needs the general parser; that of UTF-8 is passed over.
      if (block.starts_with("\xEF\xBB\xBF")) block.remove_prefix(3);
      if (block.starts_with("\xFE\xFF") || block.starts_with("\xFF\xFE")) StartGeneral({});
      if (!general_) scanner_.emplace(events_, source_, skippedLines_);
    }
    if (block.empty()) return;
    if (scanner_ && scanner_->Feed(block)) return;
    if (scanner_) {
      const std::string before = scanner_->TakeOver();
      scanner_.reset();
      StartGeneral(before);
      return;
    }
    if (!Parse(block, false)) Fail();
  }

  XmlEnd Finish() {
    if (scanner_) return scanner_->Finish();
    if (!general_) return XmlEnd::CutOff;  // nothing but blanks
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
  void StartGeneral(std::string_view before) {
    general_ = true;
    expat_.reset(XML_ParserCreate(nullptr));
    if (!expat_) throw std::bad_alloc{};
    XML_SetUserData(expat_.get(), this);
    XML_SetElementHandler(expat_.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(expat_.get(), OnText);
    if (!Parse(before, false)) Fail();
  }

  bool Parse(std::string_view block, bool isLast) {
    const XML_Status status = XML_Parse(expat_.get(), block.data(), static_cast<int>(block.size()), isLast);
    if (thrown_) std::rethrow_exception(thrown_);
    return status == XML_STATUS_OK;
  }

  [[noreturn]] void Fail() const {
    throw Error{Sprintf("%s, line %d: Malformed XML: %s", source_,
                        XML_GetCurrentLineNumber(expat_.get()) + skippedLines_,
                        XML_ErrorString(XML_GetErrorCode(expat_.get())))};
  }

  // An exception must not unwind through the C library, so it waits until XML_Parse has returned.
  template <class Action>
  static void Guarded(void* data, const Action& action) noexcept {
    Parser& self = *static_cast<Parser*>(data);
    if (self.thrown_) return;
    try {
      action(self);
    } catch (...) {
      self.thrown_ = std::current_exception();
      XML_StopParser(self.expat_.get(), XML_FALSE);
    }
  }

  static void OnStart(void* data, const char* name, const char** attributes) {
    Guarded(data, [&](Parser& self) { self.events_.Start(name, attributes); });
  }

  static void OnEnd(void* data, const char* name) {
    Guarded(data, [&](Parser& self) { self.events_.End(name); });
  }

  static void OnText(void* data, const char* text, int length) {
    Guarded(data, [&](Parser& self) { self.events_.Text({text, static_cast<std::size_t>(length)}); });
  }

  Events events_;
  std::string source_;
  std::optional<PlainXmlScanner> scanner_;
  bool general_ = false;
  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> expat_{nullptr, XML_ParserFree};
  std::exception_ptr thrown_;
  bool begun_ = false;
  int skippedLines_ = 0;
};

template <class Parse>
XmlNode BuildTree(const std::string& source, const Parse& parse) {
  constexpr std::size_t kDeepest = 256;  // the tree is walked and freed by recursion
  XmlNode document;
  std::vector<XmlNode*> open{&document};
  const XmlHandlers handlers{
      .start =
          [&](std::string_view name, const XmlAttributes& attributes) {
            if (open.size() > kDeepest) throw Error{source + ": The XML elements are nested too deeply"};
            name = name.substr(name.find(':') + 1);
            open.push_back(&open.back()->children.emplace_back(XmlNode{std::string{name}, attributes.All()}));
          },
      .end = [&](std::string_view, std::string_view) { open.pop_back(); },
      .text = [&](std::string_view text) { open.back()->text += text; }};
  if (parse(handlers) == XmlEnd::CutOff) throw Error{source + ": The XML document is cut off"};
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
  std::string block(kBlockSize, '\0');
  std::uint64_t offset = 0;
  while (const std::size_t got = file.ReadAt(offset, block.data(), block.size())) {
    parser.Feed({block.data(), got});
    offset += got;
    ReportProgress(handlers.progress, std::min(1.0, static_cast<double>(offset) / size));
  }
  return parser.Finish();
}

XmlEnd ParseXmlText(std::string_view text, const XmlHandlers& handlers) {
  Parser parser{handlers, "Text"};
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

XmlNode ParseXmlTree(std::string_view text) {
  return BuildTree("Text", [&](const XmlHandlers& handlers) { return ParseXmlText(text, handlers); });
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
