/*
 * Tests CNavarelVariables as a store: a global map plus a stack of scopes, each itself a
 * CNavarelVariables returned by PushScope. Reading looks only at the innermost scope, then at the
 * global store. Writing and erasing always act on the global store, and the change flags follow
 * the g. and s. prefixes. The store also serializes through CSerializer, both as a whole save slot
 * and as per-prefix maps, and truncated or forged input must load without crashing.
 */
#include "VARIABLE/CNavarelVariables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace navarel {
namespace {

// An arbitrary record key; SaveSlot and LoadSlot must use the same one.
constexpr std::uint32_t SlotKey = 30;

std::vector<std::uint8_t> SaveSlot(const CNavarelVariables& variables)
{
    CSerializer archive;
    archive.Write(SlotKey, variables);
    return archive.GetBytes();
}

// Returns Read's result, which the tests treat as false on success.
bool LoadSlot(const std::vector<std::uint8_t>& bytes, CNavarelVariables& variables)
{
    CSerializer archive;
    // The archive reads the vector's bytes directly, so the vector must outlive the Read call.
    archive.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return archive.Read(SlotKey, variables);
}

TEST(NavarelVariables, LookupSeesOnlyTheInnermostScopeThenTheGlobalStore)
{
    // An outer scope is never consulted while an inner one is pushed, as the y case below shows.
    CNavarelVariables variables;
    variables.SetString("x", "global");
    variables.SetString("y", "global y");
    variables.PushScope().SetString("y", "outer");
    EXPECT_EQ(variables.GetString("y"), "outer");

    variables.PushScope().SetString("x", "inner");
    EXPECT_EQ(variables.GetString("x"), "inner");
    // The outer scope's y is hidden by nothing in the inner scope, yet it is
    // not consulted: the global y shows through.
    EXPECT_EQ(variables.GetString("y"), "global y");
    // A missing name reads 0 or an empty string without being created.
    EXPECT_EQ(variables.GetInt("missing"), 0);
    EXPECT_EQ(variables.GetString("missing"), "");
    EXPECT_EQ(variables.Find("missing"), nullptr);

    variables.PopScope();
    EXPECT_EQ(variables.GetString("x"), "global");
    EXPECT_EQ(variables.GetString("y"), "outer");
    // Three pops after two pushes: the extra pop on an empty stack leaves TopScope null and
    // reading still works.
    variables.PopScope();
    variables.PopScope();
    EXPECT_EQ(variables.TopScope(), nullptr);
    EXPECT_EQ(variables.GetString("y"), "global y");
}

TEST(NavarelVariables, AssignmentAndErasureAlwaysWorkOnTheGlobalStore)
{
    CNavarelVariables variables;
    variables.SetString("x", "global");
    variables.PushScope().SetString("x", "parameter");

    // Assignment goes to the global store even though the scope holds x, so the parameter still
    // shows when reading.
    variables.SetString("x", "assigned");
    variables.SetInt("fresh", 7);
    EXPECT_EQ(variables.GetString("x"), "parameter");
    EXPECT_EQ(variables.TopScope()->Find("fresh"), nullptr);

    // Erasing removes the global x; the scope's x stays visible until it is popped.
    variables.Erase("x");
    EXPECT_EQ(variables.GetString("x"), "parameter");
    variables.PopScope();
    EXPECT_EQ(variables.Find("x"), nullptr);
    EXPECT_EQ(variables.GetInt("fresh"), 7);

    variables.PushScope().SetInt("kept", 1);
    // An empty name clears the whole global store but leaves pushed scopes alone.
    variables.Erase("");
    EXPECT_EQ(variables.Find("fresh"), nullptr);
    EXPECT_EQ(variables.GetInt("kept"), 1);
}

TEST(NavarelVariables, EqualAssignmentKeepsTheStoredFormAndRaisesNoFlag)
{
    CNavarelVariables variables;
    variables.SetString("g.a", "5");
    EXPECT_TRUE(variables.TakeGlobalChanged());
    EXPECT_FALSE(variables.TakeGlobalChanged());

    // SetInt compares as integers: "5" reads as 5, so nothing changes and the string form is kept.
    variables.SetInt("g.a", 5);
    EXPECT_FALSE(variables.TakeGlobalChanged());
    EXPECT_TRUE(variables.Find("g.a")->IsString());

    variables.SetString("g.a", "5");
    EXPECT_FALSE(variables.TakeGlobalChanged());

    // "05" reads as 5 but is a different string.
    variables.SetString("g.a", "05");
    EXPECT_TRUE(variables.TakeGlobalChanged());
    // "05" reads as 5, so this SetInt is equal and raises nothing.
    variables.SetInt("g.a", 5);
    EXPECT_FALSE(variables.TakeGlobalChanged());

    // The flag checked below was raised by creating g.b here. SetString("5") then matches the
    // stored 5 and keeps its integer form.
    variables.SetInt("g.b", 5);
    variables.SetString("g.b", "5");
    EXPECT_TRUE(variables.TakeGlobalChanged());
    EXPECT_FALSE(variables.Find("g.b")->IsString());
}

TEST(NavarelVariables, PrefixSelectsWhichChangedFlagIsRaised)
{
    struct Case {
        const char* name;
        bool global;
        bool system;
    };
    // Only a name that begins with "g." or "s." raises a flag; "g", "s" and "gx.y" do not.
    const Case cases[] = {
        {"g.x", true, false},
        {"s.x", false, true},
        {"t.x", false, false},
        {"f.x", false, false},
        {"g", false, false},
        {"gx.y", false, false},
        {"s", false, false},
    };
    for (const auto& [name, global, system] : cases) {
        CNavarelVariables variables;
        variables.SetInt(name, 1);
        EXPECT_EQ(variables.TakeGlobalChanged(), global) << name;
        EXPECT_EQ(variables.TakeSystemChanged(), system) << name;
        // A value equal to the stored one changes nothing.
        variables.SetString(name, "1");
        EXPECT_FALSE(variables.TakeGlobalChanged()) << name;
        EXPECT_FALSE(variables.TakeSystemChanged()) << name;
    }
}

TEST(NavarelVariables, MacroParameterHidesGlobalForReadingOnly)
{
    CNavarelVariables variables;
    // The quote character is needed for the '!' literal.
    variables.AddQuoteCharacter('\'');
    variables.SetString("x", "global");
    variables.PushScope().SetString("x", "parameter");
    EXPECT_EQ(variables.EvaluateToString("x + '!'"), "parameter!");
    // The assignment changes the global x, hidden while the scope is pushed and visible after it
    // is popped.
    variables.SetString("x", "changed");
    EXPECT_EQ(variables.EvaluateToString("x"), "parameter");
    variables.PopScope();
    EXPECT_EQ(variables.EvaluateToString("x"), "changed");
}

TEST(NavarelVariables, SaveAndLoadKeepSlotVariablesAsStringsAndTheScopes)
{
    CNavarelVariables saved(Charset::Utf8);
    saved.AddQuoteCharacter('\'');
    saved.SetInt("f.int", 5);
    saved.SetInt("f.negative", -12);
    saved.SetString("f.text", "a'b\\c");
    saved.SetString("f.empty", "");
    // Name and value hold a NUL byte, so the explicit lengths 9 and 2 keep them whole.
    saved.SetString(std::string("f.\0binary", 9), std::string("\x00\xFF", 2));
    saved.SetInt("g.global", 1);
    saved.SetInt("s.system", 2);
    saved.SetInt("t.temporary", 3);
    saved.PushScope().SetString("p", "outer");
    CNavarelVariables& inner = saved.PushScope();
    inner.SetString("p", "inner");
    inner.SetInt("q", 9);

    CNavarelVariables loaded(Charset::Utf8);
    // Pre-existing variables must be replaced by the slot, not merged with it.
    loaded.SetString("f.stale", "gone");
    loaded.SetString("g.global", "from saveg");
    // ASSERT_FALSE because Read returns false on success.
    ASSERT_FALSE(LoadSlot(SaveSlot(saved), loaded));

    EXPECT_EQ(loaded.GetQuoteCharacters(), "'");
    EXPECT_EQ(loaded.Find("f.stale"), nullptr);
    // The global, system and temporary variables are not part of the slot;
    // the loader reads the first two from their own files afterwards.
    EXPECT_EQ(loaded.Find("g.global"), nullptr);
    EXPECT_EQ(loaded.Find("s.system"), nullptr);
    EXPECT_EQ(loaded.Find("t.temporary"), nullptr);

    ASSERT_NE(loaded.Find("f.int"), nullptr);
    // Integers come back in string form, yet they still compute as numbers, as the last checks
    // show.
    EXPECT_TRUE(loaded.Find("f.int")->IsString());
    EXPECT_EQ(loaded.GetString("f.int"), "5");
    EXPECT_EQ(loaded.GetInt("f.negative"), -12);
    EXPECT_EQ(loaded.GetString("f.text"), "a'b\\c");
    ASSERT_NE(loaded.Find("f.empty"), nullptr);
    EXPECT_EQ(loaded.GetString(std::string("f.\0binary", 9)), std::string("\x00\xFF", 2));

    ASSERT_EQ(loaded.GetScopeCount(), 2u);
    EXPECT_EQ(loaded.GetString("p"), "inner");
    EXPECT_EQ(loaded.GetInt("q"), 9);
    EXPECT_EQ(loaded.TopScope()->GetCharset(), Charset::Utf8);
    loaded.PopScope();
    EXPECT_EQ(loaded.GetString("p"), "outer");
    loaded.PopScope();

    // Arithmetic and comparisons still work on the string forms.
    EXPECT_EQ(loaded.EvaluateToString("f.int == 5"), "1");
    EXPECT_EQ(loaded.EvaluateToString("f.int + 1"), "6");
    EXPECT_EQ(loaded.EvaluateToString("f.negative * 2"), "-24");
}

TEST(NavarelVariables, LoadingARecordWithoutVariablesKeepsTheStore)
{
    CSerializer writer;
    // A record holding only the integer 0 under key 1; loading it must leave the existing
    // variables and scope as they were.
    writer.Write(1, std::uint32_t {0});
    const auto bytes = writer.GetBytes();
    CNavarelVariables variables;
    variables.AddQuoteCharacter('\'');
    variables.SetInt("f.kept", 4);
    variables.PushScope();
    CSerializer reader;
    reader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    variables.Deserialize(reader);
    EXPECT_EQ(variables.GetInt("f.kept"), 4);
    EXPECT_EQ(variables.GetScopeCount(), 1u);
}

TEST(NavarelVariables, TruncatedOrForgedRecordsLoadWithoutFault)
{
    CNavarelVariables saved;
    saved.AddQuoteCharacter('\'');
    for (int i = 0; i < 4; ++i)
        saved.SetInt("f.v" + std::to_string(i), i);
    saved.PushScope().SetString("p", "value");
    saved.PushScope().SetString("q", "value");
    const auto bytes = SaveSlot(saved);

    // Every proper prefix of a valid slot is loaded. Read's result is ignored, since only the
    // counts are bounded: never more scopes or variables than were saved.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const std::vector<std::uint8_t> truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        CNavarelVariables loaded;
        LoadSlot(truncated, loaded);
        EXPECT_LE(loaded.GetScopeCount(), 2u) << length;
        EXPECT_LE(loaded.GetCount(), 4u) << length;
    }

    // A scope count far beyond the records that follow it.
    CSerializer writer;
    // A count of 0xFFFFFFFF under key 3, followed by one whole store under key 0. Loading stops
    // after the one store present, which brings its own two scopes along.
    writer.Write(3, std::uint32_t {0xFFFFFFFF});
    writer.Write(0, saved);
    const auto forged = writer.GetBytes();
    CSerializer reader;
    reader.Attach(forged.data(), static_cast<std::uint32_t>(forged.size()));
    CNavarelVariables loaded;
    loaded.Deserialize(reader);
    EXPECT_EQ(loaded.GetScopeCount(), 1u);
    EXPECT_EQ(loaded.TopScope()->GetScopeCount(), 2u);
}

TEST(NavarelVariables, PrefixMapsWriteAndMergeStrings)
{
    CNavarelVariables variables;
    variables.SetInt("g.count", 3);
    variables.SetString("g.name", "alice");
    variables.SetInt("s.volume", 1000);
    variables.SetInt("gx", 1);
    CSerializer writer;
    // The second argument is the record key: g. variables go under 2 and s. under 1. gx has no
    // "g." prefix and is written nowhere.
    variables.WriteByPrefix(writer, "g.", 2);
    variables.WriteByPrefix(writer, "s.", 1);
    const auto bytes = writer.GetBytes();

    CNavarelVariables loaded;
    loaded.SetString("g.other", "kept");
    loaded.SetString("g.name", "bob");
    // Clears the flag raised by the setup, which plays no part in this test.
    loaded.TakeGlobalChanged();
    CSerializer reader;
    reader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // Reading merges: g.name is overwritten, g.other is kept, and values arrive as strings.
    loaded.ReadByPrefix(reader, 2);

    EXPECT_EQ(loaded.CopyAll(),
        (std::map<std::string, std::string> {{"g.count", "3"}, {"g.name", "alice"}, {"g.other", "kept"}}));
    EXPECT_TRUE(loaded.Find("g.count")->IsString());

    loaded.ReadByPrefix(reader, 1);
    EXPECT_EQ(loaded.GetInt("s.volume"), 1000);
    // Key 7 was never written, so nothing is added. The four variables are g.count, g.name,
    // g.other and s.volume.
    loaded.ReadByPrefix(reader, 7);
    EXPECT_EQ(loaded.GetCount(), 4u);
}

TEST(NavarelVariables, CopyAllTakesGlobalVariablesAsStrings)
{
    CNavarelVariables variables;
    variables.SetInt("f.n", -1);
    variables.SetString("t.s", "x");
    variables.PushScope().SetString("local", "hidden");
    // Only the global store is copied, with integers as decimal text; the scope's variable is left
    // out.
    EXPECT_EQ(variables.CopyAll(), (std::map<std::string, std::string> {{"f.n", "-1"}, {"t.s", "x"}}));
}

}  // namespace
}  // namespace navarel
