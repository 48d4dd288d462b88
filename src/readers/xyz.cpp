// XYZ and XMol files: frames of an atom count, a comment and one "element x y z" line an atom; or such lines alone.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/structure_readers.h"

namespace osprey {
namespace {

// The words of a line, split at blanks and commas: the first few kept, all counted. Lines of atoms are many, so nothing
// is allocated.
struct LineWords {
  static constexpr std::size_t kKept = 8;
  std::array<std::string_view, kKept> kept;
  std::size_t count = 0;

  std::span<const std::string_view> First() const { return {kept.data(), std::min(count, kKept)}; }
};

// Blanks and commas, looked up: a line of atoms is scanned character by character.
constexpr auto kSeparators = [] {
  std::array<bool, 256> separators{};
  for (int c = 0; c < 256; ++c) separators[c] = IsSpace(static_cast<char>(c)) || c == ',';
  return separators;
}();

bool IsSeparator(char c) { return kSeparators[static_cast<unsigned char>(c)]; }

LineWords WordsOf(std::string_view line) {
  LineWords words;
  const char* next = line.data();
  const char* const end = next + line.size();
  while (true) {
    while (next != end && IsSeparator(*next)) ++next;
    if (next == end) return words;
    const char* const first = next;
    while (next != end && !IsSeparator(*next)) ++next;
    if (words.count < LineWords::kKept) words.kept[words.count] = {first, static_cast<std::size_t>(next - first)};
    ++words.count;
  }
}

// The first three numbers of these words, each of which holds whole numbers, one or several run together as Fortran
// writes them ("0.15D+01-2.0"); none when a piece of a word is no number, as in "1.2.3", so that it is not read as 1.2
// and 0.3.
std::optional<Vector3> PositionOfWords(std::span<const std::string_view> words) {
  std::array<double, 3> numbers{};
  std::size_t found = 0;
  for (auto word = words.begin(); word != words.end() && found < 3; ++word) {
    const char* last = word->data() + word->size();
    for (const char* first = word->data(); first != last;) {
      double value = 0;
      const char* end =
          first == word->data() || *first == '-' || *first == '+' ? ScanDouble(first, last, value) : first;
      if (end == first) return std::nullopt;
      if (found < 3) numbers[found] = value;
      ++found;
      first = end;
    }
  }
  if (found < 3) return std::nullopt;
  return Vector3{numbers[0], numbers[1], numbers[2]};
}

// The columns of an atom's line that an extended XYZ comment names, as "Properties=species:S:1:pos:R:3:Z:I:1": each
// property's name, type and number of columns. An atom is its "species" (a symbol) or "Z" (an atomic number), at
// "pos"; where the comment names neither, the first column is taken for the atom, and the position follows it.
struct PropertyColumns {
  std::size_t count = 0;    // of every atom's line
  std::size_t element = 0;  // the column of the species or of Z
  std::size_t position = 1;
};

// None without them, or where they do not read.
std::optional<PropertyColumns> ColumnsOfProperties(std::string_view comment) {
  const std::size_t at = comment.find("Properties=");
  if (at == std::string_view::npos) return std::nullopt;
  const std::vector<std::string_view> value = SplitWords(comment.substr(at + 11), "\"");
  if (value.empty()) return std::nullopt;
  const std::vector<std::string_view> fields = SplitWords(value[0], ":");
  if (fields.size() % 3 != 0) return std::nullopt;
  PropertyColumns columns;
  std::optional<std::size_t> species, number, position;
  for (std::size_t i = 0; i < fields.size(); i += 3) {
    const std::optional<int> count = ParseInt(fields[i + 2]);
    if (!count || *count < 1) return std::nullopt;
    if (fields[i] == "species" && *count == 1) species = columns.count;
    if (fields[i] == "Z" && *count == 1) number = columns.count;
    if (fields[i] == "pos" && *count == 3) position = columns.count;
    columns.count += *count;
  }
  // Only the first words of a line are kept (LineWords::kKept).
  const std::optional<std::size_t> element = species ? species : number;
  if (element && position && *element < LineWords::kKept && *position + 3 <= LineWords::kKept) {
    columns.element = *element;
    columns.position = *position;
  }
  return columns;
}

class XyzReader {
 public:
  explicit XyzReader(ReaderContext& context) : context_{context}, lines_{context.lines} {}

  void Read() {
    if (!lines_.ReadFilledLine()) return;
    if (!AtomCount()) return ReadWithoutHeader();
    do {
      if (!ReadFrame()) return context_.NoteCutOff(Sprintf("step %d", context_.record.NumberOfSteps() + 1));
    } while (lines_.ReadFilledLine() && BeginsFrame());
  }

 private:
  // None on an atom's line, which may begin with an atomic number.
  std::optional<int> AtomCount() const {
    const LineWords words = WordsOf(lines_.Line());
    if (words.count == 0) return std::nullopt;
    const bool isAtom = PositionOfWords(words.First().subspan(1)).has_value();
    const std::optional<int> count = isAtom ? std::nullopt : ParseInt(words.kept[0]);
    if (!isAtom && !count && words.count == 1 && ParseDouble(words.kept[0]))
      RefuseNumber(lines_, "The atom count", words.kept[0], true);
    return count;
  }

  // Some writers give a periodic frame's cell as three rows after its atoms, a vector each under one name numbered 1
  // to 3: ASE's extended XYZ with vec_cell and AMS "VEC1" to "VEC3", Open Babel's (whose comment ends in "%PBC")
  // "Vector1" to "Vector3" after a blank line, then the origin, "Offset". The lattice is not interpreted, as that of
  // the comment line is not. A row is told from an atom beyond the count by its form: a name of three letters or more
  // and its number, in order; an atom's label ("C1", "OW1") has a shorter stem, and stays an atom. True when a line
  // follows the rows.
  bool PassCellRows() {
    const auto rowName = [&] {
      Tokens tokens{lines_.Line()};
      const std::string_view name = tokens.Next();
      return tokens.TryVector() && tokens.AtEnd() ? std::string{name} : std::string{};
    };
    const std::string first = rowName();
    const std::string_view stem = std::string_view{first}.substr(0, first.empty() ? 0 : first.size() - 1);
    if (stem.size() < 3 || !first.ends_with('1') || !std::ranges::all_of(stem, IsLetter)) return true;
    for (const char number : {'1', '2', '3'}) {
      if (rowName() != std::string{stem} + number) return true;
      if (!lines_.ReadFilledLine()) return false;
    }
    return rowName() != "Offset" || lines_.ReadFilledLine();
  }

  // Some programs append notes to the last frame, but a further atom means that the count is wrong.
  bool BeginsFrame() {
    if (!PassCellRows()) return false;
    if (AtomCount()) return true;
    Tokens tokens{lines_.Line()};
    if (GuessElement(tokens.Next()) && tokens.TryVector()) lines_.Fail("There are more atoms than the count says");
    context_.Note(Sprintf("The text from line %d on is no XYZ frame and is left out.", lines_.GetLineNumber()));
    return false;
  }

  // Further columns are allowed. A symbol with "=" or a quote is the comment of an extended XYZ file, such as
  // 'Lattice="4.21 0 0 ..."', and no element "La".
  bool ReadSite(std::size_t index) {
    const LineWords words = WordsOf(lines_.Line());
    if (words.count == 0 || words.kept[0].find_first_of("=\"") != std::string_view::npos) return false;
    const PropertyColumns layout = columns_.value_or(PropertyColumns{});
    if (words.count <= std::max(layout.element, layout.position)) return false;
    const std::optional<Vector3> position = PositionOfWords(words.First().subspan(layout.position));
    if (!position) return false;
    if (columns_ && words.count != columns_->count && lines_.LineIsComplete())
      lines_.Fail(
          Sprintf("The atom has %d columns, not the %d of the comment's Properties", words.count, columns_->count));
    // Where the atoms have further columns, a number cut out of a line would move one of them into the position.
    if (firstColumns_ == 0) firstColumns_ = words.count;
    if (words.count != firstColumns_ && std::max(words.count, firstColumns_) > 4 && lines_.LineIsComplete())
      lines_.Fail(Sprintf("The atom has %d columns, and the first of its frame %d", words.count, firstColumns_));
    const std::string_view symbol = words.kept[layout.element];
    if (index == sites_.size()) {
      sites_.emplace_back();
      symbolOfSite_.push_back(kNoSymbol);
    }
    std::uint32_t& known = symbolOfSite_[index];
    if (known == kNoSymbol || *symbols_[known] != symbol) {
      known = SymbolIndex(symbol);
      sites_[index].element = elementOfSymbol_[known];
    }
    sites_[index].position = *position;
    return true;
  }

  // The number of columns of a line that reads as an element and three coordinates, else 0.
  static std::size_t ColumnsOfAtomLike(std::string_view line) {
    const LineWords words = WordsOf(line);
    if (words.count < 4 || !GuessElement(words.kept[0]) || !PositionOfWords(words.First().subspan(1))) return 0;
    return words.count;
  }

  [[noreturn]] void FailAtSite() const { lines_.Fail("Expected an element and three coordinates"); }

  // False when a frame after the first is cut off.
  bool ReadFrame() {
    const int count = *AtomCount();
    const bool isFirst = context_.record.steps.empty();
    const std::uint64_t start = lines_.Tell().offset;
    if (count < 0) lines_.Fail("The atom count is negative");
    lines_.ReadNextLine();
    if (isFirst) context_.record.source.commentLine = ToUtf8(Trim(lines_.Line()));
    columns_ = ColumnsOfProperties(lines_.Line());
    firstColumns_ = 0;
    const std::int64_t commentLine = lines_.GetLineNumber();
    const std::size_t commentColumns = ColumnsOfAtomLike(lines_.Line());

    // A first frame that is cut off fails the file, so its atoms are made as they are read, a run of sites at a time;
    // a later one is held whole until it is known to be complete.
    if (isFirst) context_.AddStep({});
    const int run = isFirst ? kSitesARun : count;
    for (int i = 0; i < count; ++i) {
      const bool isRead = lines_.ReadNextLine() && ReadSite(i % run);
      if (!isRead && lines_.LineIsComplete() && !(IsBlank(lines_.Line()) && !lines_.ReadFilledLine())) FailAtSite();
      if (!isRead && isFirst) lines_.Fail(Sprintf("The file ends before atom %d of %d", i + 1, count));
      if (!isRead) return false;
      // A comment that reads as an atom of the frame's columns is one: the count above it is not the frame's, as
      // when a digit of it or the line was lost.
      if (i == 0 && commentColumns == firstColumns_)
        throw Error{context_.PlaceOfLine(commentLine),
                    Sprintf("The comment line of step %d reads as an atom: the atom count %d above it does not fit",
                            context_.record.NumberOfSteps() + (isFirst ? 0 : 1), count)};
      if (isFirst && (i % run == run - 1 || i == count - 1)) {
        context_.AddSites({sites_.data(), static_cast<std::size_t>(i % run + 1)},
                          static_cast<std::size_t>(i / run * run));
        context_.ReportProgress();
      }
    }
    // A last line without its line break may have lost digits; the frames before tell how many it should have.
    if (!isFirst && count > 0 && !lines_.LineIsComplete() && DecimalsAtEnd() < fewestDecimals_) return false;
    fewestDecimals_ = std::min(fewestDecimals_, DecimalsAtEnd());

    if (!isFirst) context_.AddStep({sites_.data(), static_cast<std::size_t>(count)});
    if (isFirst) ReserveFrames(lines_.Tell().offset - start);
    return true;
  }

  std::size_t DecimalsAtEnd() const {
    const std::string_view line = lines_.Line();
    return line.size() - line.find_last_not_of("0123456789") - 1;
  }

  // Growing by doubling would take up to twice the memory.
  void ReserveFrames(std::uint64_t bytesPerFrame) {
    const double frames = static_cast<double>(lines_.Size()) / static_cast<double>(bytesPerFrame + 1);
    if (frames < 2) return;
    for (AtomRecord& atom : context_.record.atoms)
      atom.ReserveFrames(static_cast<int>(std::min(frames * 1.02 + 1, 1e7)));
  }

  void ReadWithoutHeader() {
    if (Contains(lines_.Line(), "=")) lines_.Fail("A comment line stands where the atom count should be");
    do {
      if (!ReadSite(sites_.size())) FailAtSite();
    } while (lines_.ReadFilledLine());
    context_.AddStep(sites_);
  }

  static constexpr int kSitesARun = 4096;

  ReaderContext& context_;
  TextFileReader& lines_;
  std::vector<AtomSite> sites_;
  std::optional<PropertyColumns> columns_;  // of each atom's line, as the frame's comment names them
  std::size_t firstColumns_ = 0;           // of the frame's first atom; 0 before it
  // The symbols met, each looked up once, and the one that each site had in the frame before.
  std::uint32_t SymbolIndex(std::string_view symbol) {
    const auto [place, isNew] = indexOfSymbol_.try_emplace(std::string{symbol}, symbols_.size());
    if (isNew) {
      symbols_.push_back(&place->first);
      elementOfSymbol_.push_back(context_.ElementOf(symbol));
    }
    return place->second;
  }

  static constexpr std::uint32_t kNoSymbol = UINT32_MAX;
  std::vector<const std::string*> symbols_;  // the keys of indexOfSymbol_
  std::vector<int> elementOfSymbol_;
  std::unordered_map<std::string, std::uint32_t> indexOfSymbol_;
  std::vector<std::uint32_t> symbolOfSite_;
  std::size_t fewestDecimals_ = SIZE_MAX;
};

}  // namespace

void ReadXyzFile(ReaderContext& context) { XyzReader{context}.Read(); }

}  // namespace osprey
