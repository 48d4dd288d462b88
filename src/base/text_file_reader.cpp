#include "base/text_file_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "base/error.h"
#include "base/file_descriptor.h"
#include "base/text.h"

namespace osprey {
namespace {

constexpr std::size_t kBlockSize = 1 << 17;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The lines of one file, or of text that is all in the buffer.
class LineSource {
 public:
  explicit LineSource(const Path& path) : file_{FileDescriptor::OpenForReading(path)}, size_{file_.Size()} {}
  explicit LineSource(std::string text) : buffer_{std::move(text)}, filled_{buffer_.size()}, size_{filled_} {}

  std::string_view Read() {
    const bool isFirst = offset() == 0;
    std::size_t length = 0;
    while (true) {
      const char* first = buffer_.data() + next_;
      if (const void* lineBreak = std::memchr(first + length, '\n', filled_ - next_ - length)) {
        length = static_cast<const char*>(lineBreak) - first;
        break;
      }
      length = filled_ - next_;
      ended_ = !Refill();
      if (ended_) break;
    }
    std::string_view line{buffer_.data() + next_, length};
    next_ += ended_ ? length : length + 1;
    if (length > 0 && line.back() == '\r') line.remove_suffix(1);
    if (isFirst && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
    return line;
  }

  void Seek(std::uint64_t offset) {
    ended_ = false;
    if (!file_.IsOpen() || (offset >= bufferOffset_ && offset <= bufferOffset_ + filled_)) {
      next_ = std::min<std::uint64_t>(offset - bufferOffset_, filled_);
    } else {
      bufferOffset_ = offset;
      next_ = filled_ = 0;
    }
  }

  bool ended() const { return ended_; }
  std::uint64_t offset() const { return bufferOffset_ + next_; }
  // The file may have grown since it was opened.
  std::uint64_t size() const { return std::max(size_, bufferOffset_ + filled_); }

 private:
  // Moves the unfinished line to the front and reads on behind it.
  bool Refill() {
    if (!file_.IsOpen()) return false;
    std::memmove(buffer_.data(), buffer_.data() + next_, filled_ - next_);
    bufferOffset_ += next_;
    filled_ -= std::exchange(next_, 0);
    const std::size_t firstSize = std::min<std::uint64_t>(kBlockSize, size_ + 1);
    if (filled_ == buffer_.size()) buffer_.resize(std::max(firstSize, 2 * filled_));
    const std::size_t got = file_.ReadAt(bufferOffset_ + filled_, buffer_.data() + filled_, buffer_.size() - filled_);
    filled_ += got;
    return got > 0;
  }

  FileDescriptor file_;
  std::string buffer_;
  std::uint64_t bufferOffset_ = 0;  // of the buffer's first byte in the file
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  std::uint64_t size_ = 0;
  bool ended_ = false;
};

}  // namespace

struct TextFileReader::State {
  Path name;
  std::optional<LineSource> main;
  bool fromLines = false;  // then no empty line follows the last one
  std::optional<LineSource> inserted;
  std::string resumeLine;

  std::string_view line;
  std::string keptLine;  // holds `line` when its source cannot
  std::uint64_t lineOffset = 0;
  std::int64_t lineNumber = 0;
  bool complete = false;
  bool unread = false;

  bool MainEnded() const { return !main || main->ended() || (fromLines && main->offset() == main->size()); }

  void Keep(std::string text) {
    keptLine = std::move(text);
    line = keptLine;
  }

  bool ReadInserted() {
    if (!inserted->ended()) {
      line = inserted->Read();
      complete = !inserted->ended();
      return true;
    }
    inserted.reset();
    Keep(std::exchange(resumeLine, {}));
    complete = true;
    return !line.empty();
  }
};

TextFileReader::TextFileReader() : state_{std::make_unique<State>()} {}

TextFileReader::TextFileReader(const Path& path) : TextFileReader{} {
  state_->main.emplace(path);
  state_->name = path;
}

TextFileReader TextFileReader::FromLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::string_view line : lines) {
    if (line.ends_with('\n')) line.remove_suffix(1);
    for (const char c : line) text += c == '\t' || c == '\n' ? ' ' : c;
    text += '\n';
  }
  TextFileReader reader = FromText(std::move(text));
  reader.state_->fromLines = true;
  return reader;
}

TextFileReader TextFileReader::FromText(std::string text) {
  TextFileReader reader;
  reader.state_->main.emplace(std::move(text));
  return reader;
}

TextFileReader::TextFileReader(TextFileReader&&) noexcept = default;
TextFileReader& TextFileReader::operator=(TextFileReader&&) noexcept = default;
TextFileReader::~TextFileReader() = default;

bool TextFileReader::Open(const Path& path) {
  try {
    *this = TextFileReader{path};
    return true;
  } catch (const Error&) {
    return false;
  }
}

void TextFileReader::Close() {
  Seek({});
  state_->main.reset();
}

const Path& TextFileReader::GetFileName() const { return state_->name; }

bool TextFileReader::ReadNextLine() {
  State& state = *state_;
  if (state.unread) {
    state.unread = false;
  } else {
    state.lineOffset = state.main ? state.main->offset() : 0;
    if (!state.inserted || !state.ReadInserted()) {
      if (state.MainEnded()) {
        state.line = {};
        state.complete = false;
        return false;
      }
      state.line = state.main->Read();
      state.complete = !state.main->ended();
    }
  }
  ++state.lineNumber;
  return true;
}

std::string_view TextFileReader::Line() const { return state_->line; }

bool TextFileReader::LineIsComplete() const { return state_->complete; }

void TextFileReader::Unread() {
  if (state_->unread || state_->line.data() == nullptr) return;
  state_->unread = true;
  --state_->lineNumber;
}

bool TextFileReader::AtEnd() const {
  const State& state = *state_;
  const bool moreInserted = state.inserted && (!state.inserted->ended() || !state.resumeLine.empty());
  return !state.unread && !moreInserted && state.MainEnded();
}

std::int64_t TextFileReader::GetLineNumber() const { return state_->lineNumber; }

std::string_view TextFileReader::Require(std::string_view what) {
  while (ReadNextLine()) {
    if (state_->complete || !state_->line.empty()) return state_->line;
  }
  Fail(Sprintf("The file ends before %s", what));
}

void TextFileReader::Skip(int lineCount, std::string_view what) {
  for (int i = 0; i < lineCount; ++i) Require(what);
}

bool TextFileReader::SkipTo(std::string_view marker) {
  while (ReadNextLine()) {
    if (Contains(state_->line, marker)) return true;
  }
  return false;
}

bool TextFileReader::ReadFilledLine() {
  while (ReadNextLine()) {
    if (!IsBlank(state_->line)) return true;
  }
  return false;
}

std::string_view TextFileReader::RequireFilledLine(std::string_view what) {
  if (!ReadFilledLine()) Fail(Sprintf("The file ends before %s", what));
  return state_->line;
}

Place TextFileReader::Here() const { return {ToUtf8(state_->name.filename().string()), state_->lineNumber}; }

void TextFileReader::Fail(std::string_view problem) const { throw Error{Here(), problem}; }

void TextFileReader::Fail(const Error& problem) const {
  if (problem.HasPlace()) throw problem;
  Fail(problem.what());
}

void TextFileReader::CheckCount(std::int64_t count, int bytesEach, std::string_view what) const {
  // The last line may lack its line break, hence one byte more.
  std::uint64_t left = Size() - Tell().offset + 1;
  if (state_->inserted) left += state_->inserted->size() - state_->inserted->offset();
  if (count < 0 || static_cast<std::uint64_t>(count) > left / std::max(bytesEach, 1))
    Fail(Sprintf("The file cannot hold %d %s; it is cut off or damaged", count, what));
}

void TextFileReader::Rewind() { Seek({}); }

TextFileReader::Position TextFileReader::Tell() const {
  if (!state_->main) return {};
  return {state_->unread ? state_->lineOffset : state_->main->offset(), state_->lineNumber};
}

void TextFileReader::Seek(const Position& position) {
  State& state = *state_;
  if (state.main) state.main->Seek(position.offset);
  state.inserted.reset();
  state.resumeLine.clear();
  state.line = {};
  state.lineNumber = position.lineNumber;
  state.unread = false;
}

std::uint64_t TextFileReader::Size() const { return state_->main ? state_->main->size() : 0; }

double TextFileReader::FractionRead() const {
  return Size() == 0 ? 1 : static_cast<double>(Tell().offset) / static_cast<double>(Size());
}

bool TextFileReader::OpenCompanion(const Path& path) { return OpenInsertStream(path, {}); }

bool TextFileReader::OpenInsertStream(const Path& path, std::string resumeLine) {
  if (path.empty()) return false;
  if (state_->inserted) state_->Keep(std::string{state_->line});
  try {
    state_->inserted.emplace(path);
  } catch (const Error&) {
    return false;
  }
  state_->resumeLine = std::move(resumeLine);
  return true;
}

std::vector<std::string> TextFileReader::GetRecentLines() {
  constexpr std::uint64_t kBytesBack = 1000;
  constexpr std::size_t kMostLines = 2000;
  constexpr std::size_t kLongestShown = 2000;
  const std::uint64_t offset = Tell().offset;
  Seek({.offset = offset > kBytesBack ? offset - kBytesBack : 0});
  std::vector<std::string> lines;
  while (lines.size() < kMostLines && ReadNextLine()) lines.push_back(ToUtf8(Line().substr(0, kLongestShown)));
  return lines;
}

}  // namespace osprey
