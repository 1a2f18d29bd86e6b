/*
 * Checks that script parameters behave as a map kept in ascending byte order, with map-style
 * insert, lookup and erase. Unlike std::map's initializer list, a later entry with a repeated name
 * replaces the earlier one.
 */
#include "SCRIPT/CScriptParams.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace navarel {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

Entries EntriesOf(const CScriptParams& params)
{
    return Entries(params.begin(), params.end());
}

TEST(ScriptParams, EntriesStayInAscendingByteOrder)
{
    CScriptParams params;
    // insert_or_assign sets second to true only when the name was new.
    EXPECT_TRUE(params.insert_or_assign("time", "10").second);
    EXPECT_TRUE(params.insert_or_assign("\x95\x5C", "sjis").second);
    EXPECT_TRUE(params.insert_or_assign("Time", "upper").second);
    EXPECT_TRUE(params.insert_or_assign("alpha", "1").second);
    EXPECT_FALSE(params.insert_or_assign("time", "20").second) << "an existing name is replaced";
    params["layer"] = "bg";
    // operator[] returns the stored value, so += appends to the existing 1, giving 128.
    params["alpha"] += "28";
    EXPECT_EQ(EntriesOf(params),
        (Entries {{"Time", "upper"}, {"alpha", "128"}, {"layer", "bg"}, {"time", "20"}, {"\x95\x5C", "sjis"}}));
}

TEST(ScriptParams, FindAndErase)
{
    CScriptParams params {{"b", "2"}, {"a", "1"}, {"c", "3"}};
    ASSERT_NE(params.find("b"), params.end());
    EXPECT_EQ(params.find("b")->second, "2");
    EXPECT_EQ(params.find("bb"), params.end());
    EXPECT_EQ(params.find(""), params.end());
    EXPECT_TRUE(params.contains("c"));
    EXPECT_EQ(params.count("d"), 0u);

    EXPECT_EQ(params.erase("a"), 1u);
    EXPECT_EQ(params.erase("a"), 0u);
    // Erasing by iterator returns the entry after the erased one, here c.
    const auto next = params.erase(params.find("b"));
    ASSERT_NE(next, params.end());
    EXPECT_EQ(next->first, "c");
    EXPECT_EQ(EntriesOf(params), (Entries {{"c", "3"}}));
    params.clear();
    EXPECT_TRUE(params.empty());
}

TEST(ScriptParams, LaterInitialEntryOfTheSameNameWins)
{
    const CScriptParams params {{"a", "1"}, {"b", "x"}, {"a", "2"}};
    EXPECT_EQ(EntriesOf(params), (Entries {{"a", "2"}, {"b", "x"}}));
    // Equality depends on the entries alone, not on the order they were given in.
    EXPECT_EQ(params, (CScriptParams {{"b", "x"}, {"a", "2"}}));
    EXPECT_NE(params, (CScriptParams {{"a", "2"}}));
}

}  // namespace
}  // namespace navarel
