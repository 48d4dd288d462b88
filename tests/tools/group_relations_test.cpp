#include "tools/crystal/group_relations.h"

#include "base/text.h"
#include "preferences/group_relations_file.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

const GroupRelations& Defaults() {
  static const GroupRelations relations = ParseGroupRelations(DefaultGroupRelations());
  return relations;
}

std::string Chain(const GroupRelations& relations, int start, int end) {
  const std::optional<std::vector<int>> chain = SearchChain(relations, start, end);
  return chain ? ChainText(*chain) : "none";
}

TEST(GroupRelations, ListsCountEachPieceByItsLeadingNumber) {
  const std::string padding(190, ' ');
  const GroupRelations relations = ParseGroupRelations(
      "xx1=(c=2c or a=2a or (a=a+c,c=-a+c))\n\nNr. 230\r\n"
      "a) 139,166,204,211,217;\n"
      "b) 221,222,223,224\n"
      "c)5(ab2),3(c=2c or (a=a+c,c=-a+c)),0,231,x;\n"
      "d)230(x3);\n"
      "e);\n"
      "f)" +
      padding + "223(2x);17\n");
  const auto& lists = relations.lists[230];
  EXPECT_THAT(lists[0], ElementsAre(139, 166, 204, 211, 217));
  EXPECT_THAT(lists[1], ElementsAre(221, 222, 223, 224));
  EXPECT_THAT(lists[2], ElementsAre(5, 3));
  EXPECT_THAT(lists[3], ElementsAre(230));
  EXPECT_THAT(lists[4], IsEmpty());
  EXPECT_THAT(lists[5], ElementsAre(223));  // past 199 bytes, and up to the piece that begins with ";" only
  EXPECT_THAT(relations.warning, IsEmpty());
  EXPECT_TRUE(relations.Linked(230, 5) && relations.Linked(5, 230) && relations.Linked(224, 230));
  EXPECT_FALSE(relations.Linked(230, 230));  // d) to f) link nothing
}

TEST(GroupRelations, DamagedBlocksAreBoundedAndNamedInOneWarning) {
  std::string many = "a)";
  for (int group = 1; group <= 35; ++group) many += std::to_string(group) + ",";
  const GroupRelations relations = ParseGroupRelations(
      "Nr. 231\na)1;\nb);\nc);\nd);\ne);\nf);\n"
      "Nr. 0\na)2;\n"
      "Nr. 5\n" +
      many +
      "\nb)3;\n"
      "Nr. 4\na)1;\nb)2;");
  EXPECT_THAT(relations.warning, HasSubstr("231, 0"));
  EXPECT_THAT(relations.warning, HasSubstr("blocks of 5, 4 end early"));
  EXPECT_THAT(relations.warning, HasSubstr("lists of 5 are cut"));
  EXPECT_EQ(relations.lists[5][0].size(), 29U);
  EXPECT_THAT(relations.lists[5][1], ElementsAre(3));
  EXPECT_THAT(relations.lists[5][2], IsEmpty());
  EXPECT_THAT(relations.lists[4][1], ElementsAre(2));
  for (int list = 2; list < kRelationLists; ++list) EXPECT_THAT(relations.lists[4][list], IsEmpty());
  EXPECT_FALSE(relations.Linked(5, 30));
}

TEST(GroupRelations, MissingFileGivesNothing) { EXPECT_FALSE(LoadGroupRelations("/nonexistent/cryst_rel_pref")); }

TEST(GroupRelations, DefaultFileKeepsToItsFormat) {
  const std::vector<std::string_view> lines = Split(DefaultGroupRelations(), '\n');
  ASSERT_EQ(lines.size(), 1879U);  // the last LF ends the last line
  EXPECT_THAT(lines.back(), IsEmpty());
  int blocks = 0;
  for (std::string_view line : lines) {
    EXPECT_LE(line.size(), 199U) << line;
    blocks += line.starts_with("Nr. ");
  }
  EXPECT_EQ(blocks, 230);
  EXPECT_THAT(Defaults().warning, IsEmpty());
  for (const auto& lists : Defaults().lists) {
    for (const std::vector<int>& list : lists) EXPECT_LE(list.size(), 29U);
  }
  EXPECT_THAT(Defaults().lists[229][0], ElementsAre(139, 166, 204, 211, 217));
  EXPECT_THAT(Defaults().lists[230][0], testing::UnorderedElementsAre(142, 167, 206, 214, 220));
}

TEST(GroupRelations, EveryTwoGroupsAreJoinedWithinSixLinksByNeighbours) {
  const GroupRelations& relations = Defaults();
  std::size_t longest = 0;
  for (int start = 1; start <= 230; ++start) {
    for (int end = start + 1; end <= 230; ++end) {
      const std::optional<std::vector<int>> chain = SearchChain(relations, end, start);
      ASSERT_TRUE(chain) << start << " " << end;
      ASSERT_EQ(chain->front(), start);
      ASSERT_EQ(chain->back(), end);
      for (std::size_t k = 0; k + 1 < chain->size(); ++k) ASSERT_TRUE(relations.Linked((*chain)[k], (*chain)[k + 1]));
      longest = std::max(longest, chain->size());
    }
  }
  EXPECT_LE(longest, 7U);
}

TEST(GroupRelations, ChainsOfTheTables) {
  EXPECT_EQ(Chain(Defaults(), 229, 217), "Im-3m + I-43m ");
  EXPECT_EQ(Chain(Defaults(), 225, 221), "Fm-3m + Pm-3m ");
  EXPECT_EQ(Chain(Defaults(), 221, 225), "Fm-3m + Pm-3m ");
  EXPECT_EQ(Chain(Defaults(), 14, 2), "P2_1/c + P-1 ");
  EXPECT_EQ(Chain(Defaults(), 14, 14), "none");
}

TEST(GroupRelations, SearchTakesTheHigherGroupsOnATieAndStopsAfterEightLinks) {
  // 10 reaches 1 through 7 and through 5.
  const GroupRelations tie = ParseGroupRelations("Nr. 10\na)5,7;\nNr. 5\na)1;\nNr. 7\na)1;\n");
  EXPECT_EQ(Chain(tie, 1, 10), "P2/m + P1 + Pc ");
  EXPECT_THAT(ChainTextOrder(*SearchChain(tie, 10, 1)), ElementsAre(10, 1, 7));

  std::string line;  // 20 - 21 - ... - 29, one link each
  for (int group = 20; group < 29; ++group) line += Sprintf("Nr. %d\na)%d;\n", group, group + 1);
  const GroupRelations row = ParseGroupRelations(line);
  EXPECT_EQ(SearchChain(row, 20, 28)->size(), 9U);
  EXPECT_FALSE(SearchChain(row, 20, 29));
  EXPECT_FALSE(SearchChain(row, 20, 100));  // no link at all
}

TEST(GroupRelations, AChangeOfCellIsALinkListedOnlyUnderC) {
  const GroupRelations relations = ParseGroupRelations(
      "Nr. 221\na);\nb);\nc)229(x2);\nNr. 229\na);\nb)221;\n"
      "Nr. 200\na);\nb);\nc)221(x2);\n");
  const std::vector<int> chain{200, 221, 229};
  EXPECT_TRUE(ChainChangesCell(relations, chain, 0, 1));
  EXPECT_FALSE(ChainChangesCell(relations, chain, 1, 2));  // also in b) of 229
  EXPECT_TRUE(ChainChangesCell(relations, chain, 2, 0));
}

TEST(GroupRelations, GroupsArePlacedInTheirSystems) {
  const std::vector<std::pair<int, GroupPlace>> cases{{1, {0, 0}},    {3, {1, 0}},   {15, {1, 12}},
                                                      {142, {3, 67}}, {143, {4, 0}}, {230, {6, 35}}};
  for (const auto& [group, place] : cases) {
    const std::optional<GroupPlace> found = LocateGroup(group);
    ASSERT_TRUE(found) << group;
    EXPECT_EQ(std::pair(found->system, found->position), std::pair(place.system, place.position)) << group;
    EXPECT_EQ(GroupAt(*found), group);
  }
  EXPECT_FALSE(LocateGroup(231));
  EXPECT_FALSE(LocateGroup(0));
  EXPECT_EQ(GroupTexts(1).at(11), "14 - P2_1/c");
  EXPECT_EQ(GroupTexts(6).size(), 36U);
}

}  // namespace
}  // namespace osprey
