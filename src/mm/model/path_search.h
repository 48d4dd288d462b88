// Walks a model's bonds: the pattern search of the typing rules (rings and bonded motifs), and the shortest path
// between two atoms, as a length or as its bonds. A search marks the bonds of its current path with one of the
// bond's three mark bits and clears them again, so searches with different bits can run inside one another.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "mm/model/atom.h"

namespace osprey::mm {

inline constexpr int kNoPath = 2147483647;
inline constexpr char kAnyBond = '?';
inline constexpr char kAnyElement = '\xFF';

// True when a path of exactly `length` bonds, none marked with `mark_bit`, leads from `from` to `to` (the same atom
// asks for a ring). A pattern is read in pairs against the path: a bond symbol ("~-=#%", or '?') and an atomic
// number as a character value (or 0xFF); only its own characters are compared.
bool FindPath(atom& from, const atom& to, std::optional<std::string_view> pattern, int length, int mark_bit);

// The number of bonds of the shortest path that uses no bond marked with `mark_bit`, or kNoPath when there is none
// within `limit` bonds (-1: no limit). Breadth first: linear in the bonds, also in fused rings.
int GetPathLength(const atom& from, const atom& to, int limit, int mark_bit);

// The bonds of a shortest such path, from the `to` end back to the `from` end; empty when `from` is `to`.
std::optional<std::vector<bond*>> FindShortestPath(const atom& from, const atom& to, int limit, int mark_bit);

}  // namespace osprey::mm
