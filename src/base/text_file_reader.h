// The line reader under every file reader: whole lines, as bytes, from a file or from text in memory.
//
// A file is read in blocks, so memory does not grow with its size. A file that ends with a line break gives one
// final empty line, and AtEnd is true from the read that ran into the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/files.h"

namespace osprey {

class TextFileReader {
 public:
  // A place in the main file to come back to.
  struct Position {
    std::uint64_t offset = 0;
    std::int64_t lineNumber = 0;
  };

  TextFileReader();
  explicit TextFileReader(const Path& path);  // throws when the file does not open
  // Each element is one line; tabs become blanks.
  static TextFileReader FromLines(const std::vector<std::string>& lines);
  // Behaves like a file with these contents.
  static TextFileReader FromText(std::string text);
  TextFileReader(TextFileReader&&) noexcept;
  TextFileReader& operator=(TextFileReader&&) noexcept;
  ~TextFileReader();

  bool Open(const Path& path);
  void Close();
  const Path& GetFileName() const;

  bool ReadNextLine();
  // The line read last, without its line break. Valid until the next read.
  std::string_view Line() const;
  // False when the data ended before the line's break, as in a file that is still being written.
  bool LineIsComplete() const;
  // Makes the next read give the same line again.
  void Unread();
  bool AtEnd() const;
  std::int64_t GetLineNumber() const;

  // The next line, which must exist (the empty line after a file's last line break does not count). `what` completes
  // the message "The file ends before ...".
  std::string_view Require(std::string_view what);
  void Skip(int lineCount, std::string_view what);
  // Reads on to the next line that contains `marker`; false at the end of the data.
  bool SkipTo(std::string_view marker);
  // Like ReadNextLine and Require, but pass over blank lines.
  bool ReadFilledLine();
  std::string_view RequireFilledLine(std::string_view what);

  // The file's name and the number of the line read last, for an Error that names its place.
  Place Here() const;
  // Throws an Error with the file's name and the line number before `problem`.
  [[noreturn]] void Fail(std::string_view problem) const;
  // Passes on an Error that names its place, and places one that does not at the current line.
  [[noreturn]] void Fail(const Error& problem) const;
  // Fails unless `count` items of at least `bytesEach` bytes fit into the rest of the data. Call it before allocating
  // for a count that a file states.
  void CheckCount(std::int64_t count, int bytesEach, std::string_view what) const;

  void Rewind();
  Position Tell() const;
  void Seek(const Position& position);
  std::uint64_t Size() const;
  double FractionRead() const;

  // Read another file's lines in between, then `resumeLine` unless it is empty, then go on with the main file.
  bool OpenCompanion(const Path& path);
  bool OpenInsertStream(const Path& path, std::string resumeLine);

  // The lines from about 1000 bytes before the current place, for the report on a file that was not recognised.
  std::vector<std::string> GetRecentLines();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace osprey
