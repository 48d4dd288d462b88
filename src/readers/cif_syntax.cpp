#include "readers/cif_syntax.h"

#include <gemmi/cif.hpp>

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

std::string NormalTag(const std::string& tag) { return ReplaceAll(ToLower(tag), ".", "_"); }

std::string Unquoted(const std::string& value) { return IsCifNull(value) ? value : cif::as_string(value); }

CifBlock Convert(const cif::Block& source) {
  CifBlock block{.name = std::string{Trim(source.name)}};
  for (const cif::Item& item : source.items) {
    if (item.type == cif::ItemType::Pair) {
      block.columns[NormalTag(item.pair[0])] = {Unquoted(item.pair[1])};
    } else if (item.type == cif::ItemType::Loop) {
      for (std::size_t c = 0; c < item.loop.width(); ++c) {
        std::vector<std::string>& column = block.columns[NormalTag(item.loop.tags[c])] = {};
        for (std::size_t r = 0; r < item.loop.length(); ++r) column.push_back(Unquoted(item.loop.val(r, c)));
      }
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

std::vector<CifBlock> ParseCif(std::string text, const std::string& source) {
  Tidy(text);
  cif::Document document;
  try {
    // Unlike cif::read_memory this puts up with a tag that stands twice.
    tao::pegtl::memory_input<> input{text.data(), text.size(), source};
    cif::parse_input(document, input);
  } catch (const std::runtime_error& problem) {
    throw Error{Sprintf("Not a valid CIF file: %s", problem.what())};
  }
  std::vector<CifBlock> blocks;
  for (const cif::Block& block : document.blocks) blocks.push_back(Convert(block));
  return blocks;
}

}  // namespace osprey
