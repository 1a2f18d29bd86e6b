/*
 * Tests the name-to-value store CDynamicVariables. Absent names read as zero, false, empty text or
 * null. TryGet reports absence and keeps its output. Each entry keeps the type it was last set
 * with, and the process-wide instance can be deleted and made anew.
 */
#include "APPLICATION/CDynamicVariables.h"
#include "APPLICATION/CommandLine.h"

#include <gtest/gtest.h>

namespace navarel {
namespace {

TEST(CDynamicVariables, AbsentNamesReadAsEmptyValues)
{
    const CDynamicVariables variables;
    EXPECT_EQ(variables.GetInt("missing"), 0);
    EXPECT_FALSE(variables.GetBool("missing"));
    EXPECT_EQ(variables.GetString("missing"), "");
    EXPECT_EQ(variables.GetAny<CArgumentMap>("missing"), nullptr);
}

TEST(CDynamicVariables, TryGetLeavesOutUnchangedWhenAbsent)
{
    CDynamicVariables variables;
    bool flag = true;
    std::string text = "keep";
    // TryGet returns true when the name is missing, the reverse of a success flag, and then writes
    // nothing.
    EXPECT_TRUE(variables.TryGetBool("missing", flag));
    EXPECT_TRUE(variables.TryGetString("missing", text));
    EXPECT_TRUE(flag);
    EXPECT_EQ(text, "keep");

    variables.Set("flag", false);
    variables.Set("text", "");
    // Stored values, even false and empty text, are found: the call returns false and overwrites
    // the output.
    EXPECT_FALSE(variables.TryGetBool("flag", flag));
    EXPECT_FALSE(variables.TryGetString("text", text));
    EXPECT_FALSE(flag);
    EXPECT_EQ(text, "");
}

TEST(CDynamicVariables, EntryTakesTheTypeItWasLastSetWith)
{
    CDynamicVariables variables;
    variables.Set("value", 42);
    EXPECT_EQ(variables.GetInt("value"), 42);
    // A string literal is stored as text, not converted to bool.
    variables.Set("value", "text");
    EXPECT_EQ(variables.GetString("value"), "text");
    EXPECT_EQ(variables.GetInt("value"), 0);
    variables.Set("value", true);
    EXPECT_TRUE(variables.GetBool("value"));
    // Reading with another type gives that type's empty value rather than a conversion.
    EXPECT_EQ(variables.GetString("value"), "");
    bool flag = false;
    std::string text = "keep";
    EXPECT_FALSE(variables.TryGetBool("value", flag));
    // An entry of another type behaves like an absent name: true is returned and "keep" stays.
    EXPECT_TRUE(variables.TryGetString("value", text));
    EXPECT_EQ(text, "keep");
}

TEST(CDynamicVariables, HoldsValuesOfAnyType)
{
    CDynamicVariables variables;
    // Wrapping in std::any stores the map itself; GetAny answers a pointer only for the stored
    // type and null for any other.
    variables.Set("ApplicationArguments", std::any(CArgumentMap {{"fsr", ""}}));
    const CArgumentMap* arguments = variables.GetAny<CArgumentMap>("ApplicationArguments");
    ASSERT_NE(arguments, nullptr);
    EXPECT_TRUE(arguments->contains("fsr"));
    EXPECT_EQ(variables.GetAny<std::string>("ApplicationArguments"), nullptr);
}

TEST(CDynamicVariables, ProcessInstanceIsFreshAfterDeletion)
{
    CDynamicVariables::GetInstance().Set("name", 1);
    EXPECT_EQ(&CDynamicVariables::GetInstance(), &CDynamicVariables::GetInstance());
    EXPECT_EQ(CDynamicVariables::GetInstance().GetInt("name"), 1);
    // The next GetInstance builds an empty store; the final DeleteInstance leaves no state for
    // later tests.
    CDynamicVariables::DeleteInstance();
    EXPECT_FALSE(CDynamicVariables::GetInstance().Contains("name"));
    CDynamicVariables::DeleteInstance();
}

}  // namespace
}  // namespace navarel
