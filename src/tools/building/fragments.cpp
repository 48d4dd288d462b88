#include "tools/building/fragments.h"

#include <algorithm>

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"

namespace osprey {
namespace {

std::optional<int> FindLabel(const Fragment& fragment, std::string_view label) {
  for (int i = 0; i < std::ssize(fragment.atoms); ++i) {
    if (fragment.atoms[i].label == label) return i;
  }
  return std::nullopt;
}

std::string NameOf(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {};
  Tokens words{line.substr(colon + 1)};
  return std::string{words.Next()};
}

// Reads one atom line; what is wrong with it when it cannot be read.
std::optional<std::string> ReadAtom(Fragment& fragment, std::string_view line) {
  Tokens words{line};
  FragmentAtom atom{.label = std::string{words.Next()}};
  const std::optional<int> element = ElementIndexOfSymbol(atom.label);
  if (!element) return "names no known element";
  atom.element = *element;
  std::optional<std::string> garbled;
  // A value that is no number would be offered as 0, or as its leading digits, as if the file said so.
  const auto reference = [&](std::optional<int>& index, double& value) {
    if (words.AtEnd()) return false;
    index = FindLabel(fragment, words.Next());
    const std::string_view text = words.Next();
    const std::optional<double> number = ParseDouble(ReplaceAll(text, ",", "."));
    if (!number && !garbled) garbled = Sprintf("gives \"%s\" where a number belongs", text);
    value = number.value_or(0);
    return true;
  };
  const int count = static_cast<int>(fragment.atoms.size());
  if (count >= 1 && reference(atom.distanceAtom, atom.distance) && count >= 2 &&
      reference(atom.angleAtom, atom.angle) && count >= 3) {
    reference(atom.dihedralAtom, atom.dihedral);
  }
  if (garbled) return garbled;
  fragment.atoms.push_back(std::move(atom));
  return std::nullopt;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

std::string Numbered(const Fragment& fragment, int index, int offset) {
  return Sprintf("%s%d", ElementSymbol(fragment.atoms[index].element), index + 1 + offset);
}

}  // namespace

std::vector<Fragment> ReadFragmentFile(std::string_view text) {
  const std::vector<std::string_view> lines = SplitLines(text);
  std::vector<Fragment> fragments;
  if (lines.empty() || lines[0].find("wxOsprey Fragmentfile 1.") == std::string_view::npos) return fragments;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].find("Frag ") == std::string_view::npos) continue;
    Fragment fragment{.name = NameOf(lines[i])};
    std::optional<std::size_t> unknown;
    std::optional<std::string> problem;
    for (++i; i < lines.size(); ++i) {
      Tokens words{lines[i]};
      const std::string_view first = words.Next();
      if (first.empty() || first.find("END") != std::string_view::npos) break;
      if (!unknown && (problem = ReadAtom(fragment, lines[i]))) unknown = i;
    }
    if (unknown) {
      ShowMessage(Sprintf("The fragment \"%s\" is left out: line %d %s.", fragment.name, static_cast<int>(*unknown + 1),
                          *problem));
    } else {
      fragments.push_back(std::move(fragment));
    }
  }
  return fragments;
}

LineFields OfferFragmentAtom(const Fragment& fragment, int index, int offset) {
  const FragmentAtom& atom = fragment.atoms.at(index);
  LineFields fields{.atom = Numbered(fragment, index, offset)};
  if (atom.distanceAtom) {
    fields.distanceAtom = Numbered(fragment, *atom.distanceAtom, offset);
    fields.distance = Sprintf("%f", atom.distance);
  }
  if (atom.angleAtom) {
    fields.angleAtom = Numbered(fragment, *atom.angleAtom, offset);
    fields.angle = Sprintf("%f", atom.angle);
  }
  if (atom.dihedralAtom) {
    fields.dihedralAtom = Numbered(fragment, *atom.dihedralAtom, offset);
    fields.dihedral = Sprintf("%f", atom.dihedral);
  }
  return fields;
}

bool FragmentAtomComplete(const Fragment& fragment, int index, int offset) {
  const FragmentAtom& atom = fragment.atoms.at(index);
  const int line = offset + index;
  return (line < 1 || atom.distanceAtom) && (line < 2 || atom.angleAtom) && (line < 3 || atom.dihedralAtom);
}

}  // namespace osprey
