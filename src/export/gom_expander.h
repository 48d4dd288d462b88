// The template language of generic output modules. Units and number formats carry over from step to step.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_atoms.h"

namespace osprey {

class GomExpander {
 public:
  void ExpandStep(const molData& record, std::span<const std::string> lines);
  std::string TakeText() { return std::move(text_); }

 private:
  // "__a(xyz" is two blanks, the letter a and the argument "xyz".
  struct Token {
    std::size_t blanks = 0;
    char letter = 0;
    std::string_view argument;
  };
  using TokenList = std::vector<Token>;

  // Where a per-atom line has got to.
  struct AtomCursor {
    bool isFirst = true;
    int run = 0;
    int usesInRun = 0;
  };

  static TokenList Tokenize(std::string_view line);
  void ExpandGomLine(std::string_view line);
  void ExpandOnce(const TokenList& tokens);
  void ExpandForAtoms(const TokenList& tokens);
  void ExpandForBonds(const TokenList& tokens);
  void WriteLiteral(const Token& token);

  void SetUnit(std::string_view argument);
  void SetFormat(std::string_view argument);
  void WriteCellKeyword(std::string_view keyword);
  void WriteSpeciesKeyword(std::string_view keyword);
  bool WriteAtomBlock(std::string_view keyword);
  void WriteAtomKeyword(const ExportAtom& atom, std::string_view keyword, AtomCursor& cursor);
  void WriteValueKeyword(const AtomRecord& atom, std::string_view keyword);
  // False, writing nothing, for a keyword that names no coordinates or needs a cell that is not there.
  bool WriteCoordinates(const ExportAtom& atom, std::string_view keyword, std::string_view separator = " ");
  void WriteNumber(const std::string& format, double value);
  void WriteVector(const std::string& format, const Vector3& vector, std::string_view separator = " ");

  std::string text_;
  std::string atomFormat_ = "%.10f";
  std::string cellFormat_ = "%.10f";
  double unit_ = 1;

  // Of the step being written.
  const molData* record_ = nullptr;
  ExportAtoms atoms_;
  std::vector<Species> runs_;
};

}  // namespace osprey
