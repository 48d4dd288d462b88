#include "readers/cif_syntax.h"

#include <gemmi/cif.hpp>
#include <set>

#include "base/error.h"
#include "base/text.h"

namespace osprey {
namespace {

namespace cif = gemmi::cif;

// Programs write mail headers or titles before the first block, leave out its heading, and put accents into bare words.
// None of that is allowed, and none of it matters to the structure.
void Tidy(std::string& text) {
  std::size_t firstBlock = text.npos;
  for (std::size_t at = 0; at < text.size() && firstBlock == text.npos;) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    if (StartsWithIgnoringCase(Trim(std::string_view{text}.substr(at, end - at)), "data_")) firstBlock = at;
    at = end + 1;
  }
  if (firstBlock == text.npos) {
    text.insert(0, "data_ ");
    firstBlock = 0;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<unsigned char>(text[i]);
    if (code == '\n') continue;
    if (i < firstBlock || code < ' ') {
      text[i] = ' ';
    } else if (code > '~') {
      text[i] = '?';
    }
  }
}

// gemmi keeps the line of a tag, but not of each value of a loop; these take note of it, in the order of the file.
struct LinedDocument : cif::Document {
  std::vector<int> loopValueLines;
  std::vector<int> blockLines;  // of each block's heading
};

template <typename Rule>
struct LinedAction : cif::Action<Rule> {};

template <>
struct LinedAction<cif::rules::loop_value> {
  template <typename Input>
  static void apply(const Input& in, cif::Document& out) {
    cif::Action<cif::rules::loop_value>::apply(in, out);
    static_cast<LinedDocument&>(out).loopValueLines.push_back(static_cast<int>(in.iterator().line));
  }
};

template <>
struct LinedAction<cif::rules::datablockname> {
  template <typename Input>
  static void apply(const Input& in, cif::Document& out) {
    cif::Action<cif::rules::datablockname>::apply(in, out);
    static_cast<LinedDocument&>(out).blockLines.push_back(static_cast<int>(in.iterator().line));
  }
};

std::size_t CountLoopValues(const std::vector<cif::Item>& items) {
  std::size_t count = 0;
  for (const cif::Item& item : items) {
    if (item.type == cif::ItemType::Loop) count += item.loop.values.size();
    if (item.type == cif::ItemType::Frame) count += CountLoopValues(item.frame.items);
  }
  return count;
}

std::string NormalTag(const std::string& tag) { return ReplaceAll(ToLower(tag), ".", "_"); }

std::string Unquoted(const std::string& value) { return IsCifNull(value) ? value : cif::as_string(value); }

// `valueLines` is at the block's first loop value, and is moved past its last.
CifBlock Convert(const cif::Block& source, const std::string& file, const int*& valueLines) {
  CifBlock block{.name = std::string{Trim(source.name)}, .source = file};
  for (const cif::Item& item : source.items) {
    if (item.type == cif::ItemType::Pair) {
      if (item.pair[1].empty()) throw Error{Place{file, item.line_number}, Sprintf("%s has no value", item.pair[0])};
      block.columns[NormalTag(item.pair[0])] = {Unquoted(item.pair[1])};
      block.lines[NormalTag(item.pair[0])] = {item.line_number};
    } else if (item.type == cif::ItemType::Loop) {
      // A name given twice, as by a line repeated, would shift every column after it by one.
      std::set<std::string> names;
      for (const std::string& tag : item.loop.tags) {
        if (!names.insert(NormalTag(tag)).second)
          throw Error{Place{file, item.line_number}, Sprintf("The loop names %s twice", tag)};
      }
      for (std::size_t c = 0; c < item.loop.width(); ++c) {
        std::vector<std::string>& column = block.columns[NormalTag(item.loop.tags[c])] = {};
        std::vector<int>& lines = block.lines[NormalTag(item.loop.tags[c])] = {};
        for (std::size_t r = 0; r < item.loop.length(); ++r) {
          column.push_back(Unquoted(item.loop.val(r, c)));
          lines.push_back(valueLines[r * item.loop.width() + c]);
        }
      }
      valueLines += item.loop.values.size();
    } else if (item.type == cif::ItemType::Frame) {
      valueLines += CountLoopValues(item.frame.items);
    }
  }
  return block;
}

}  // namespace

std::span<const std::string> CifBlock::Column(std::initializer_list<std::string_view> tags) const {
  for (const std::string_view tag : tags) {
    const auto found = columns.find(tag);
    if (found != columns.end() && !std::ranges::all_of(found->second, IsCifNull)) return found->second;
  }
  return {};
}

std::string_view CifBlock::Value(std::initializer_list<std::string_view> tags) const {
  const auto column = Column(tags);
  return column.empty() || IsCifNull(column.front()) ? std::string_view{} : Trim(column.front());
}

namespace {

// The line of a value of the block, which is one of its columns' strings; 0 where it is not known.
int LineOf(const CifBlock& block, const std::string& value) {
  for (const auto& [tag, column] : block.columns) {
    if (column.empty() || &value < column.data() || &value >= column.data() + column.size()) continue;
    const auto found = block.lines.find(tag);
    const std::size_t row = static_cast<std::size_t>(&value - column.data());
    if (found != block.lines.end() && row < found->second.size()) return found->second[row];
  }
  return 0;
}

}  // namespace

std::string CifBlock::Where(const std::string& value) const {
  const int line = LineOf(*this, value);
  return line > 0 ? Sprintf("%s, line %d", source, line) : "Data block " + name;
}

void CifBlock::Fail(const std::string& value, std::string_view problem) const {
  if (const int line = LineOf(*this, value); line > 0) throw Error{Place{source, line}, problem};
  throw Error{Sprintf("Data block %s: %s", name, problem)};
}

std::vector<CifBlock> ParseCif(std::string text, const std::string& source) {
  Tidy(text);
  LinedDocument document;
  try {
    // Unlike cif::read_memory this puts up with a tag that stands twice.
    tao::pegtl::memory_input<> input{text.data(), text.size(), source};
    tao::pegtl::parse<cif::rules::file, LinedAction, cif::Errors>(input, static_cast<cif::Document&>(document));
  } catch (const tao::pegtl::parse_error& problem) {
    const std::vector<tao::pegtl::position>& at = problem.positions();
    const std::string what = Sprintf("Not a valid CIF file: %s", std::string{problem.message()});
    if (at.empty()) throw Error{what};
    throw Error{Place{source, static_cast<std::int64_t>(at.front().line)}, what};
  } catch (const std::runtime_error& problem) {
    throw Error{Sprintf("Not a valid CIF file: %s", problem.what())};
  }
  std::vector<CifBlock> blocks;
  const int* valueLines = document.loopValueLines.data();
  for (std::size_t i = 0; i < document.blocks.size(); ++i) {
    blocks.push_back(Convert(document.blocks[i], source, valueLines));
    if (i < document.blockLines.size()) blocks.back().line = document.blockLines[i];
  }
  return blocks;
}

}  // namespace osprey
