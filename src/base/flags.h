// A set of the enumerators of an enum whose values are single bits.
#pragma once

#include <initializer_list>
#include <type_traits>

namespace osprey {

template <class Enum>
struct Flags {
  using Bits = std::underlying_type_t<Enum>;
  Bits bits = 0;

  constexpr Flags() = default;
  constexpr Flags(Enum flag) : bits{static_cast<Bits>(flag)} {}
  constexpr Flags(std::initializer_list<Enum> flags) {
    for (const Enum flag : flags) Set(flag);
  }

  constexpr bool Has(Flags all) const { return (bits & all.bits) == all.bits; }
  constexpr bool HasAny(Flags some) const { return (bits & some.bits) != 0; }
  constexpr bool IsEmpty() const { return bits == 0; }
  constexpr void Set(Flags flags, bool on = true) { bits = on ? bits | flags.bits : bits & ~flags.bits; }
  constexpr void Clear(Flags flags) { Set(flags, false); }
  bool operator==(const Flags&) const = default;
};

}  // namespace osprey
