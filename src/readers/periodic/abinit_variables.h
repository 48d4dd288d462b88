// ABINIT's input variables, as an input file gives them and as the output echoes them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace osprey {

class AbinitVariables {
 public:
  // An input is written freely; the output's echo writes a variable's name and values on one line and goes on, in as
  // many lines as it needs, with no more values on a line than on the first.
  enum class Layout { kInput, kEcho };
  explicit AbinitVariables(Layout layout = Layout::kInput) : layout_{layout} {}

  // A variable's values may go on over any number of lines. With the line's place, a value that does not read is
  // refused by its file and line. A line that goes on with more values than its variable takes (a variable of one
  // value, or in the echo more than on its first line) belongs to a variable whose name is lost, and is refused.
  void AddLine(std::string_view line, const Place& place = {});

  // A name with the number of this dataset after it then holds over the bare name.
  void SelectDataset(int number) { dataset_ = number; }
  int FirstDataset() const;

  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  // Given for any dataset, or for all.
  bool HasInAnyDataset(std::string_view name) const;
  // The first `count` values, with repeats ("3*1.5", "*0"), fractions and "sqrt()" worked out, and lengths in bohr.
  // Throws when there are fewer; a variable that is not given takes `otherwise`, if there is one.
  std::vector<double> Numbers(std::string_view name, std::size_t count, std::optional<double> otherwise = {}) const;
  // The same for a variable of a fixed size, such as acell: more values mean that a line lost its name.
  std::vector<double> ExactNumbers(std::string_view name, std::size_t count,
                                   std::optional<double> otherwise = {}) const;
  int Integer(std::string_view name, int otherwise) const;
  // The text between double quotes that a variable has, as written: xyzfile "Si.xyz".
  std::optional<std::string> Text(std::string_view name) const;
  // Takes those of `names` that `earlier` gives, in any dataset, and these variables do not; returns them.
  std::vector<std::string> KeepFrom(const AbinitVariables& earlier, const std::vector<std::string_view>& names);

 private:
  void AddWords(std::string_view line, const Place& place, bool startsLine);
  // Refuses the values of a line that goes on with the variable before it, where they cannot belong to it.
  void RequireRoomFor(const std::vector<std::string_view>& words, const Place& place) const;

  template <class Value>
  const Value* Find(const std::map<std::string, Value>& values, std::string_view name) const;
  const std::vector<std::string>* Find(std::string_view name) const;

  // The line of the value that `words` gives, or of the variable's name.
  std::int64_t LineOf(std::string_view name, std::size_t word) const;
  Error Placed(std::string_view name, std::size_t word, std::string_view problem) const;

  std::map<std::string, std::vector<std::string>> words_;
  std::map<std::string, std::vector<std::int64_t>> wordLines_;  // parallel to words_; 0 where not known
  std::map<std::string, std::int64_t> nameLines_;
  std::string file_;
  std::map<std::string, std::string> texts_;
  std::string current_;  // the variable that further values belong to
  std::size_t firstLineValues_ = 0;  // that current_ has on the line of its name
  bool onNameLine_ = false;          // the line being read gave current_'s name
  Layout layout_;
  int dataset_ = 0;
};

}  // namespace osprey
