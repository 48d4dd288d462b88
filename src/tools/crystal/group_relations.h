// The relations between the 230 space groups that the relation file lists, and the shortest chain of group-subgroup
// steps between two groups.
#pragma once

#include <array>
#include <bitset>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"

namespace osprey {

inline constexpr int kRelationLists = 6;  // a) to f)
inline constexpr int kLinkingLists = 3;   // a) to c) join groups, both ways
inline constexpr int kMostRelationEntries = 29;
inline constexpr int kMostChainLinks = 8;

struct GroupRelations {
  // By group number (row 0 unused), the lists a) to f) in file order.
  std::array<std::array<std::vector<int>, kRelationLists>, 231> lists{};
  // Symmetric: m in a), b) or c) of n, or n in those of m.
  std::array<std::bitset<231>, 231> links{};
  // One text for all blocks that were skipped or cut off; empty when there were none.
  std::string warning;

  bool Linked(int first, int second) const { return links.at(first).test(second); }
};

// Never throws: a block whose number is no group is skipped, lines missing at the end of a block are empty lists, a
// list keeps its first 29 group numbers. Each such thing is named in the warning.
GroupRelations ParseGroupRelations(std::string_view text);
// Nothing when the file does not open.
std::optional<GroupRelations> LoadGroupRelations(const Path& file);

// The groups from the lower-numbered of the two to the other, each linked to the next, at most 8 links; nothing when
// they are equal or further apart. Of chains of one length the one with higher-numbered groups, seen from the lower
// end, wins at the first difference.
std::optional<std::vector<int>> SearchChain(const GroupRelations& relations, int start, int end);
// "Fm-3m + Pm-3m ": the symbol of the chain's last group, then the others from the first, each after "+ ".
std::string ChainText(std::span<const int> chain);
// The groups in the order in which ChainText names them.
std::vector<int> ChainTextOrder(std::span<const int> chain);

// True when a step between two neighbours from `from` to `to` (places in the chain) is listed only as a subgroup with
// an enlarged cell, so that the conventional cell of one side is not that of the other.
bool ChainChangesCell(const GroupRelations& relations, std::span<const int> chain, std::size_t from, std::size_t to);

// The seven crystal systems, in the order in which the choices list them.
inline constexpr std::array<const char*, 7> kCrystalSystemNames{"Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal",
                                                                "Trigonal",  "Hexagonal",  "Cubic"};
// 1-2, 3-15, 16-74, 75-142, 143-167, 168-194, 195-230
inline constexpr std::array<int, 7> kFirstGroupOfSystem{1, 3, 16, 75, 143, 168, 195};

struct GroupPlace {
  int system = 0;
  int position = 0;  // within the system, from 0
};
// Nothing for a number outside 1 to 230.
std::optional<GroupPlace> LocateGroup(int group);
// "14 - P2_1/c" for each group of the system.
std::vector<std::string> GroupTexts(int system);
int GroupAt(GroupPlace place);

}  // namespace osprey
