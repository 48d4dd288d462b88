#include "tools/crystal/group_relations.h"

#include <algorithm>

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "spacegroup/space_group_table.h"

namespace osprey {
namespace {

constexpr std::string_view kBlockHead = "Nr.";

bool IsGroup(int number) { return number >= 1 && number <= kSpaceGroupCount; }

// From the first ")" up to a piece that begins with ";": each piece counts by its leading number.
// A piece counts by the number it begins with, as "5(ab2)"; one without is no group, and is passed over.
int LeadingNumber(std::string_view piece) {
  piece = Trim(piece);
  int number = 0;
  ScanInt(piece.data(), piece.data() + piece.size(), number);
  return number;
}

std::vector<int> ReadList(std::string_view line, bool& cut) {
  std::vector<int> groups;
  const std::size_t open = line.find(')');
  if (open == std::string_view::npos) return groups;
  for (std::string_view piece : Split(line.substr(open + 1), ',')) {
    if (piece.starts_with(';')) break;
    const int number = LeadingNumber(piece);
    if (!IsGroup(number)) continue;
    if (groups.size() == kMostRelationEntries) {
      cut = true;
      break;
    }
    groups.push_back(number);
  }
  return groups;
}

std::string JoinNumbers(const std::vector<int>& numbers) {
  std::vector<std::string> texts;
  for (int number : numbers) texts.push_back(std::to_string(number));
  return Join(texts, ", ");
}

void BuildLinks(GroupRelations& relations) {
  for (int group = 1; group <= kSpaceGroupCount; ++group) {
    for (int list = 0; list < kLinkingLists; ++list) {
      for (int other : relations.lists[group][list]) {
        relations.links[group].set(other);
        relations.links[other].set(group);
      }
    }
  }
}

}  // namespace

GroupRelations ParseGroupRelations(std::string_view text) {
  GroupRelations relations;
  std::vector<int> skipped, shortBlocks, longLists;
  std::vector<std::string_view> lines = Split(text, '\n');
  for (std::string_view& line : lines) {
    if (line.ends_with('\r')) line.remove_suffix(1);
  }
  for (std::size_t head = 0; head < lines.size(); ++head) {
    if (lines[head].find(kBlockHead) == std::string_view::npos) continue;
    const std::vector<std::string_view> words = SplitWords(lines[head]);
    const int group = words.size() > 1 ? LeadingNumber(words[1]) : 0;
    if (!IsGroup(group)) {
      skipped.push_back(group);
      continue;
    }
    auto& lists = relations.lists[group];
    lists = {};
    bool cut = false;
    int list = 0;
    // A block ends early at the end of the file or at the next head; its missing lists stay empty.
    for (; list < kRelationLists && head + 1 < lines.size(); ++list) {
      if (lines[head + 1].find(kBlockHead) != std::string_view::npos) break;
      lists[list] = ReadList(lines[++head], cut);
    }
    if (list < kRelationLists) shortBlocks.push_back(group);
    if (cut) longLists.push_back(group);
  }
  BuildLinks(relations);

  std::vector<std::string> notes;
  if (!skipped.empty()) notes.push_back("skipped the blocks numbered " + JoinNumbers(skipped) + ", which are no group");
  if (!shortBlocks.empty()) notes.push_back("the blocks of " + JoinNumbers(shortBlocks) + " end early");
  if (!longLists.empty()) notes.push_back("lists of " + JoinNumbers(longLists) + " are cut to 29 groups");
  if (!notes.empty()) relations.warning = "The relation file is damaged: " + Join(notes, "; ") + ".";
  return relations;
}

std::optional<GroupRelations> LoadGroupRelations(const Path& file) {
  if (!FileExists(file)) return std::nullopt;
  try {
    return ParseGroupRelations(ReadWholeFile(file));
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::optional<std::vector<int>> SearchChain(const GroupRelations& relations, int start, int end) {
  if (start == end || !IsGroup(start) || !IsGroup(end)) return std::nullopt;
  const int low = std::min(start, end);
  const int high = std::max(start, end);
  std::array<int, 231> parent{};
  std::array<int, 231> level{};
  parent[high] = high;
  level[high] = 1;
  for (int depth = 2; depth <= kMostChainLinks + 1; ++depth) {
    bool reached = false;
    for (int from = kSpaceGroupCount; from >= 1; --from) {
      if (level[from] != depth - 1 || parent[from] == 0) continue;
      for (int to = kSpaceGroupCount; to >= 1; --to) {
        if (!relations.Linked(from, to) || parent[to] != 0) continue;
        parent[to] = from;
        level[to] = depth;
        reached = true;
        if (to != low) continue;
        std::vector<int> chain{low};
        while (chain.back() != high) chain.push_back(parent[chain.back()]);
        return chain;
      }
    }
    if (!reached) break;
  }
  return std::nullopt;
}

std::vector<int> ChainTextOrder(std::span<const int> chain) {
  if (chain.empty()) return {};
  std::vector<int> order{chain.back()};
  order.insert(order.end(), chain.begin(), chain.end() - 1);
  return order;
}

std::string ChainText(std::span<const int> chain) {
  std::string text;
  for (int group : ChainTextOrder(chain)) {
    if (!text.empty()) text += "+ ";
    text += std::string{GetSpaceGroupInfo(group).symbol} + " ";
  }
  return text;
}

bool ChainChangesCell(const GroupRelations& relations, std::span<const int> chain, std::size_t from, std::size_t to) {
  if (from > to) std::swap(from, to);
  const auto listed = [&](int group, int list, int other) {
    return std::ranges::find(relations.lists[group][list], other) != relations.lists[group][list].end();
  };
  constexpr int kSameCell[] = {0, 1};  // a) and b)
  constexpr int kNewCell = 2;          // c)
  for (std::size_t k = from; k + 1 <= to && k + 1 < chain.size(); ++k) {
    const int one = chain[k];
    const int two = chain[k + 1];
    const bool same =
        std::ranges::any_of(kSameCell, [&](int list) { return listed(one, list, two) || listed(two, list, one); });
    if (!same && (listed(one, kNewCell, two) || listed(two, kNewCell, one))) return true;
  }
  return false;
}

std::optional<GroupPlace> LocateGroup(int group) {
  if (!IsGroup(group)) return std::nullopt;
  const auto next = std::ranges::upper_bound(kFirstGroupOfSystem, group);
  const int system = static_cast<int>(next - kFirstGroupOfSystem.begin()) - 1;
  return GroupPlace{system, group - kFirstGroupOfSystem[system]};
}

int GroupAt(GroupPlace place) { return kFirstGroupOfSystem.at(place.system) + place.position; }

std::vector<std::string> GroupTexts(int system) {
  const int last =
      system + 1 < std::ssize(kFirstGroupOfSystem) ? kFirstGroupOfSystem.at(system + 1) - 1 : kSpaceGroupCount;
  std::vector<std::string> texts;
  for (int group = kFirstGroupOfSystem.at(system); group <= last; ++group) {
    texts.push_back(Sprintf("%d - %s", group, std::string{GetSpaceGroupInfo(group).symbol}));
  }
  return texts;
}

}  // namespace osprey
