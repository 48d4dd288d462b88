// The values of the native files that are rows of numbers: numbers, vectors, matrices, colours, and lists of these.
// Reals are written with as many digits as it takes to read the same value back.
#pragma once

#include <fmt/format.h>

#include <tuple>
#include <utility>

#include "base/error.h"
#include "base/text.h"
#include "base/tokens.h"
#include "document/osprey_molecule.h"

namespace osprey::native {

// The numbers that make up a compound value, in the order in which they are stored.
inline auto Numbers(Vector3& v) { return std::tie(v.x, v.y, v.z); }
inline auto Numbers(Matrix3& m) { return std::tie(m.rows); }
inline auto Numbers(Segment& s) { return std::tie(s.from, s.to); }
inline auto Numbers(Colour& c) { return std::tie(c.red, c.green, c.blue); }
inline auto Numbers(Quaternion& q) { return std::tie(q.x, q.y, q.z, q.w); }
inline auto Numbers(OrbitalTerm& t) { return std::tie(t.atomIndex, t.code, t.coefficient); }
template <class Enum>
auto Numbers(Flags<Enum>& flags) {
  return std::tie(flags.bits);
}
template <class T, std::size_t kSize>
auto Numbers(std::array<T, kSize>& items) {
  return std::apply([](auto&... item) { return std::tie(item...); }, items);
}

template <class T>
concept Compound = requires(T value) {
  Numbers(value);
};
template <class T>
concept FixedRow = std::is_arithmetic_v<T> || std::is_enum_v<T> || Compound<T>;

template <class T>
inline constexpr bool kIsRow = FixedRow<T>;
template <class T>
inline constexpr bool kIsRow<std::vector<T>> = FixedRow<T>;
template <class T>
inline constexpr bool kIsRow<Series<T>> = FixedRow<T>;

// The first and the last enumerator.
constexpr std::pair<int, int> Bounds(Axis) { return {0, 2}; }
constexpr std::pair<int, int> Bounds(KeyPosition) { return {1, 4}; }
constexpr std::pair<int, int> Bounds(RenderQuality) { return {0, 4}; }
constexpr std::pair<int, int> Bounds(DrawStyle) { return {-1, 5}; }
constexpr std::pair<int, int> Bounds(CellBoxMode) { return {0, 3}; }
constexpr std::pair<int, int> Bounds(BondForce) { return {0, 2}; }
constexpr std::pair<int, int> Bounds(BondType) { return {-5, 10}; }
constexpr std::pair<int, int> Bounds(AtomKind) { return {1, 2}; }
constexpr std::pair<int, int> Bounds(AxisChoice) { return {0, 1}; }
constexpr std::pair<int, int> Bounds(FaceDrawKind) { return {0, 2}; }

// An atom is named by its place in `atoms`, from 1; 0 is no atom.
template <class T>
void AppendWords(const T& value, const AtomList& atoms, std::string& text) {
  if constexpr (Compound<T>) {
    T copy = value;
    std::apply([&](const auto&... number) { (AppendWords(number, atoms, text), ...); }, Numbers(copy));
  } else if constexpr (!FixedRow<T>) {
    for (const auto& item : value) AppendWords(item, atoms, text);
  } else {
    if (!text.empty()) text += ' ';
    if constexpr (std::is_same_v<T, AtomId>) {
      text += std::to_string(atoms.IndexOf(value).value_or(-1) + 1);
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!std::isfinite(value)) throw Error{"The structure holds a value that is not a number and cannot be saved."};
      fmt::format_to(std::back_inserter(text), "{}", value);
    } else {
      text += std::to_string(static_cast<int>(value));
    }
  }
}

template <FixedRow T>
void TakeWords(T& value, const AtomList& atoms, Tokens& words) {
  if constexpr (Compound<T>) {
    std::apply([&](auto&... number) { (TakeWords(number, atoms, words), ...); }, Numbers(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    value = words.NextDouble();
  } else if constexpr (std::is_same_v<T, AtomId>) {
    const int place = words.NextInt();
    if (place < 0 || place > atoms.size()) throw Error{Sprintf("There is no atom %d", place)};
    value = place == 0 ? AtomId::None : atoms[place - 1].id;
  } else if constexpr (std::is_enum_v<T>) {
    const int number = words.NextInt();
    if (number < Bounds(value).first || number > Bounds(value).second)
      throw Error{Sprintf("%d is no valid code", number)};
    value = static_cast<T>(number);
  } else {
    value = static_cast<T>(words.NextInt());
  }
}

template <FixedRow T>
void TakeWords(std::vector<T>& list, const AtomList& atoms, Tokens& words) {
  while (!words.AtEnd()) TakeWords(list.emplace_back(), atoms, words);
}

template <FixedRow T>
void TakeWords(Series<T>& series, const AtomList& atoms, Tokens& words) {
  for (T value{}; !words.AtEnd(); series.Set(series.size(), value)) TakeWords(value, atoms, words);
}

}  // namespace osprey::native
