#include "mm/model/path_search.h"

#include <string>
#include <unordered_map>

#include "base/error.h"

namespace osprey::mm {
namespace {

void CheckBit(int mark_bit) {
  if (mark_bit < 0 || mark_bit > 2) throw Error("BUG: a path search was given a mark bit outside 0..2.");
}

struct PathWalk {
  const atom& to;
  std::optional<std::string_view> pattern;
  int length;
  int bit;
  std::string trail;  // bond symbol, then the atomic number reached, for every bond of the path

  bool Matches() const {
    if (!pattern) return true;
    for (std::size_t i = 0; i < pattern->size(); ++i) {
      const char wanted = (*pattern)[i];
      const bool wildcard = i % 2 == 0 ? wanted == kAnyBond : wanted == kAnyElement;
      if (!wildcard && (i >= trail.size() || trail[i] != wanted)) return false;
    }
    return true;
  }

  bool From(atom& current, int depth) {
    if (depth > 0 && &current == &to) return depth == length && Matches();
    if (depth == length) return false;
    for (const connection& c : current.cr_list) {
      if (c.link->flags[bit]) continue;
      if (pattern) {
        trail += c.link->bt.GetSymbol1();
        trail += static_cast<char>(c.partner->el.GetAtomicNumber());
      }
      c.link->flags[bit] = true;
      const bool found = From(*c.partner, depth + 1);
      c.link->flags[bit] = false;
      if (pattern) trail.resize(trail.size() - 2);
      if (found) return true;
    }
    return false;
  }
};

// Breadth-first search from `from`; answers the bond by which each atom reached was first reached.
std::unordered_map<const atom*, const connection*> Reach(const atom& from, const atom& to, int limit, int bit,
                                                         int& length) {
  std::unordered_map<const atom*, const connection*> reached{{&from, nullptr}};
  std::vector<const atom*> layer{&from};
  length = kNoPath;
  for (int depth = 0; !layer.empty(); ++depth) {
    for (const atom* a : layer)
      if (a == &to) {
        length = depth;
        return reached;
      }
    if (depth == limit) break;
    std::vector<const atom*> next;
    for (const atom* a : layer)
      for (const connection& c : a->cr_list)
        if (!c.link->flags[bit] && reached.emplace(c.partner, &c).second) next.push_back(c.partner);
    layer = std::move(next);
  }
  return reached;
}

}  // namespace

bool FindPath(atom& from, const atom& to, std::optional<std::string_view> pattern, int length, int mark_bit) {
  CheckBit(mark_bit);
  PathWalk walk{to, pattern, length, mark_bit, {}};
  return walk.From(from, 0);
}

int GetPathLength(const atom& from, const atom& to, int limit, int mark_bit) {
  CheckBit(mark_bit);
  int length = kNoPath;
  Reach(from, to, limit, mark_bit, length);
  return length;
}

std::optional<std::vector<bond*>> FindShortestPath(const atom& from, const atom& to, int limit, int mark_bit) {
  CheckBit(mark_bit);
  int length = kNoPath;
  const auto reached = Reach(from, to, limit, mark_bit, length);
  if (length == kNoPath) return std::nullopt;
  std::vector<bond*> path;
  for (const atom* a = &to; a != &from;) {
    const connection* by = reached.at(a);
    path.push_back(by->link);
    a = by->link->other(a);
  }
  return path;
}

}  // namespace osprey::mm
