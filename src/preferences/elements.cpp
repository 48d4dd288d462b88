#include "preferences/elements.h"

#include <array>

#include "base/text.h"

namespace osprey {
namespace {

constexpr std::array<std::string_view, kElementCount> kSymbols{
    "X",  "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",  "Cl", "Ar",
    "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb",
    "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba",
    "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re",
    "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U",  "Np", "Pu",
    "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "Rf", "Db", "Sg", "Bh", "Hs", "Mt"};

// The element of each key: a first letter, and a second letter or none.
constexpr int kSecondLetters = 27;
constexpr int SymbolKey(char first, char second) {
  const auto place = [](char letter) { return (letter | 0x20) - 'a'; };
  return place(first) * kSecondLetters + (IsLetter(second) ? place(second) + 1 : 0);
}
constexpr auto kElementOfKey = [] {
  std::array<signed char, 26 * kSecondLetters> elements{};
  elements.fill(-1);
  for (int element = 0; element < kElementCount; ++element) {
    const std::string_view symbol = kSymbols[element];
    elements[SymbolKey(symbol[0], symbol.size() > 1 ? symbol[1] : ' ')] = static_cast<signed char>(element);
  }
  return elements;
}();

// A stretch of the periodic table, and the electrons that are core in it.
struct Block {
  int lastElement;
  int core;
  int coreWithoutFilledShells;
};
constexpr Block kBlocks[] = {{2, 0, 0},     {10, 2, 2},     {18, 10, 10},  {30, 18, 18}, {36, 28, 18},
                             {48, 36, 36},  {54, 46, 36},   {71, 54, 54},  {80, 68, 54}, {86, 78, 54},
                             {103, 86, 86}, {112, 100, 86}, {118, 110, 86}};
constexpr int kLastKnownElement = 118;

}  // namespace

std::string_view ElementSymbol(int element) { return IsElement(element) ? kSymbols[element] : std::string_view{}; }

std::optional<int> ElementIndexOfSymbol(std::string_view label) {
  label = Trim(label);
  if (label.empty() || !IsLetter(label[0])) return std::nullopt;
  if (label.size() > 2 && !IsSpace(label[1])) {
    const char third = label[2];
    if (!IsSpace(third) && !IsDigit(third) && third != '+' && third != '-') return std::nullopt;
  }
  const int element = kElementOfKey[SymbolKey(label[0], label.size() > 1 ? label[1] : ' ')];
  return element < 0 ? std::nullopt : std::optional{element};
}

int ValenceElectronsOfZ(int atomicNumber, bool countFilledShells) {
  for (const Block& block : kBlocks) {
    if (atomicNumber <= block.lastElement) {
      return atomicNumber - (countFilledShells ? block.coreWithoutFilledShells : block.core);
    }
  }
  return 0;
}

double ValenceElectronsOfZSimple(int atomicNumber) {
  const int z = atomicNumber;
  if (z > kLastKnownElement) return -1;
  if ((z >= 57 && z <= 71) || (z >= 89 && z <= 103)) return 3;
  const bool hasFilledFShell = (z >= 72 && z <= 86) || z >= 104;
  return ValenceElectronsOfZ(z, true) - (hasFilledFShell ? 14 : 0);
}

}  // namespace osprey
