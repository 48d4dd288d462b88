#include "readers/periodic/fdf.h"

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"

namespace osprey {

std::string FdfKey(std::string_view label) {
  std::string key = ToLower(label);
  std::erase_if(key, [](char c) { return c == '.' || c == '_' || c == '-'; });
  return key;
}

FdfFile::FdfFile(TextFileReader& lines) {
  Read(lines);
  if (open_) FailBlock(lines, Sprintf("The file ends inside the block \"%s\"", ToUtf8(open_->first)));
  if (echo_ == Echo::Inside) {
    notes_.emplace_back(dumpAt_, "The file ends inside the dump of the input that begins here, whose rest is missing.");
  }
}

std::string_view FdfFile::Value(std::string_view label) const {
  const auto found = values_.find(FdfKey(label));
  return found == values_.end() ? std::string_view{} : found->second;
}

bool FdfFile::Has(std::string_view label) const { return values_.contains(FdfKey(label)); }

const FdfFile::Block* FdfFile::FindBlock(std::string_view label) const {
  const auto found = blocks_.find(FdfKey(label));
  return found == blocks_.end() ? nullptr : &found->second;
}

void FdfFile::Fail(std::string_view label, std::string_view problem) const { Fail(label, 0, problem); }

Place FdfFile::PlaceOf(std::string_view label, std::size_t row) const {
  const auto found = places_.find(FdfKey(label));
  return found == places_.end() || row >= found->second.size() ? Place{} : found->second[row];
}

void FdfFile::Fail(std::string_view label, std::size_t row, std::string_view problem) const {
  const Place place = PlaceOf(label, row);
  if (place.number == 0) throw Error{std::string{problem}};
  throw Error{place, problem};
}

void FdfFile::Read(TextFileReader& lines) {
  const auto closeBlock = [&] {
    if (open_ && !blocks_.contains(open_->first)) blocks_.insert(std::move(*open_));
    open_.reset();
  };
  while (lines.ReadNextLine()) {
    // SIESTA's output dumps its input between two such rules; the rest of it is no input, whose rows would read as
    // labels or as rows of numbers that lost their block.
    if ((echo_ == Echo::None || echo_ == Echo::Awaited) && Contains(lines.Line(), "Dump of input data file")) {
      values_.clear();
      blocks_.clear();
      places_.clear();
      echo_ = Echo::Inside;
      dumpAt_ = lines.Here();
      continue;
    }
    if (echo_ == Echo::Inside && Contains(lines.Line(), "End of input data file")) {
      if (open_) {
        lines.Fail(Sprintf("The dump of the input ends inside the block %s of line %d", ToUtf8(openedName_),
                           openedAt_.number));
      }
      echo_ = Echo::Ended;
      return;
    }
    if (echo_ == Echo::None && lines.Line().starts_with("reinit: Reading from")) echo_ = Echo::Awaited;
    // SIESTA prints both rules or neither: a closing rule alone is a dump that lost its first line, which would
    // otherwise be taken for the output of a version that dumps no input.
    if (echo_ == Echo::Awaited && Contains(lines.Line(), "End of input data file"))
      lines.Fail("The dump of the input ends here, but the line that begins it (\"Dump of input data file\") is lost");
    if (echo_ == Echo::Awaited) continue;
    isLookupLog_ |= Contains(lines.Line(), "# default value");
    const std::string_view line = Trim(StripComment(lines.Line(), "#!;"));
    if (line.empty()) continue;
    const Place place = lines.Here();
    Tokens tokens{line, "<=:"};
    const std::string_view label = tokens.Next();
    const std::string key = FdfKey(label);
    // SIESTA passes over a line such as "%PDOS.kgrid_Monkhorst_Pack", which lacks its "block", and the rows of numbers
    // under it up to their %endblock, and runs on.
    if (std::exchange(isPassingOver_, false) && !open_) {
      if (ParseDouble(label)) {
        isPassingOver_ = true;
        continue;
      }
      if (key == "%endblock" || key == "%end") continue;
    }
    if (key.starts_with('%') && key != "%include" && key != "%endblock" && key != "%end" && key != "%block" &&
        !open_) {
      notes_.emplace_back(place, Sprintf("\"%s\" begins no block (\"%%block\" does); SIESTA passes over it and the "
                                         "rows under it, and so does wxOsprey.",
                                         ToUtf8(line)));
      isPassingOver_ = true;
      continue;
    }
    if (key == "%include") {
      ReadIncluded(lines, tokens.Rest());
    } else if (key == "%endblock" || key == "%end") {
      // SIESTA stops at an end without its beginning: the block's first line is lost, and its rows were read as
      // labels.
      if (!open_) FailBlock(lines, Sprintf("\"%s\" ends a block that does not begin", ToUtf8(line)));
      closeBlock();
    } else if (key == "%block") {
      if (open_) {
        FailBlock(lines, Sprintf("The block %s of line %d has no %%endblock before this block begins",
                                 ToUtf8(openedName_), openedAt_.number));
      }
      openedName_ = tokens.Next();
      open_.emplace(FdfKey(openedName_), Block{});
      openedAt_ = place;
      if (!blocks_.contains(open_->first)) places_[open_->first].clear();
      // "%block Label < file" takes the block's lines from that file.
      if (!Contains(line, "<")) continue;
      ReadIncluded(lines, After(line, "<"));
      closeBlock();
    } else if (open_) {
      open_->second.emplace_back(line);
      if (!blocks_.contains(open_->first)) places_[open_->first].push_back(place);
    } else if (ParseDouble(label)) {
      // A label begins with a letter: this is a row of a block whose "%block" line is lost, which SIESTA stops at.
      lines.Fail("A row of numbers stands where a label belongs: the line that begins its block may be lost");
    } else {
      const std::string_view value = tokens.Rest();
      if (values_.emplace(key, value.starts_with('=') || value.starts_with(':') ? Trim(value.substr(1)) : value).second)
        places_[key] = {place};
    }
  }
}

void FdfFile::FailBlock(const TextFileReader& lines, const std::string& problem) const {
  if (!isLookupLog_) lines.Fail(problem);
  lines.Fail(
      "The file is SIESTA's log of the labels that a run looked up (\"# default value\"), not an input: its blocks "
      "are begun again or not ended. Open the run's fdf input or its output instead");
}

// Such a file often holds only settings, so the structure may be whole without it.
void FdfFile::ReadIncluded(const TextFileReader& from, std::string_view name) {
  name = Tokens{name, "\"'"}.Next();
  if (std::optional<TextFileReader> included = includes_.Open(from, name)) return Read(*included);
  notes_.emplace_back(from.Here(), Sprintf("The included file %s is missing.", ToUtf8(name)));
}

LineNumbers FdfFile::Row(std::string_view label, std::size_t row, std::string_view alsoSeparating) const {
  return Numbers(label, row, FindBlock(label)->at(row), alsoSeparating);
}

LineNumbers FdfFile::Numbers(std::string_view label, std::size_t row, std::string_view text,
                             std::string_view alsoSeparating) const {
  return LineNumbers{PlaceOf(label, row), text, alsoSeparating};
}

}  // namespace osprey
