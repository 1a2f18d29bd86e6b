/*
 * Exercises the var tag's system functions end to end: each test fills a variable store and a fake
 * engine-state object, runs CVarTag::Execute with a parameter map, then reads back the variables
 * it wrote and the log lines it sent. The VarTag fixture owns the store, the fake and the tag,
 * wires the tag to both, and collects every log call into m_log, so a test can check results and
 * messages together. FakeQueries returns screen, message-layer, backlog, layer, sound and font
 * data that tests assign directly. File-based tests first build a temporary game folder, sometimes
 * with a packed archive.
 */
#include "VARIABLE/CVarTag.h"

#include "FILE/CharsetText.h"
#include "VARIABLE/CNavarelVariables.h"
#include "pack/CPackArchiveWriter.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace navarel {
namespace {

using Layer = IVarTagQueries::CLayerInfo;
using Effect = IVarTagQueries::CSoundEffectInfo;

// Engine state as a test sets it up.
class FakeQueries : public IVarTagQueries {
public:
    // Every getter returns the matching public field unchanged, so a test sets engine state by
    // assigning the fields below before calling Run.
    std::int32_t GetScreenWidth() const override { return m_screenWidth; }
    std::int32_t GetScreenHeight() const override { return m_screenHeight; }
    bool IsFullScreen() const override { return m_fullScreen; }
    std::int32_t GetMessageLayerWidth() const override { return m_messageWidth; }
    std::int32_t GetMessageLayerHeight() const override { return m_messageHeight; }
    // Pages are keyed by layer id, and the empty id is an ordinary key; an id with no entry yields
    // nullopt, which the tag must treat as nothing to store.
    std::optional<std::vector<std::string>> GetMessageTags(std::string_view layerId, bool allFont) const override
    {
        const auto found = m_pages.find(std::string(layerId));
        if (found == m_pages.end())
            return std::nullopt;
        return WithFonts(found->second, allFont);
    }
    std::int32_t GetBacklogSize() const override { return static_cast<std::int32_t>(m_backlog.size()); }
    std::vector<std::string> GetBacklogTags(std::int32_t page, bool allFont) const override
    {
        // at() throws std::out_of_range for a bad page, so the backlog test's out-of-range pages
        // pass only if the tag checks the page against GetBacklogSize before calling here.
        return WithFonts(m_backlog.at(static_cast<std::size_t>(page)), allFont);
    }
    std::optional<Layer> FindLayer(std::string_view id) const override
    {
        // Linear search that returns a copy of the first layer whose id matches exactly.
        for (const Layer& layer : m_layers) {
            if (layer.m_id == id)
                return layer;
        }
        return std::nullopt;
    }
    std::vector<Layer> GetLayers() const override { return m_layers; }
    bool IsMusicPlaying() const override { return m_musicPlaying; }
    std::optional<Effect> FindSoundEffect(std::string_view id) const override
    {
        for (const Effect& effect : m_effects) {
            if (effect.m_id == id)
                return effect;
        }
        return std::nullopt;
    }
    std::vector<Effect> GetSoundEffects() const override { return m_effects; }
    std::vector<std::string> EnumerateFonts(bool monospaceOnly) const override
    {
        // The two lists are independent: a monospace request never filters m_fonts, it returns the
        // other list whole.
        return monospaceOnly ? m_monospaceFonts : m_fonts;
    }

    // blocks is taken by value so the font records can be put in front without touching the stored
    // page; with allFont, {"fontinit"} and {"r"} give {"fontinit", "r"}.
    std::vector<std::string> WithFonts(std::vector<std::string> blocks, bool allFont) const
    {
        if (allFont)
            blocks.insert(blocks.begin(), m_fontRecords.begin(), m_fontRecords.end());
        return blocks;
    }

    // The defaults are what FunctionsStoreTheirResultInName expects, e.g. screen_width reads back
    // as "1280" and fullscreen as "1".
    std::int32_t m_screenWidth = 1280;
    std::int32_t m_screenHeight = 720;
    bool m_fullScreen = true;
    std::int32_t m_messageWidth = 800;
    std::int32_t m_messageHeight = 200;
    // Message pages by layer id; each string is one tag block, returned in order.
    std::map<std::string, std::vector<std::string>> m_pages;
    std::vector<std::string> m_fontRecords;
    // Backlog pages indexed from 0; GetBacklogSize reports this vector's length.
    std::vector<std::vector<std::string>> m_backlog;
    std::vector<Layer> m_layers;
    // With no id, get_sound_info is expected to report all.playing as 1 while this stays true.
    bool m_musicPlaying = true;
    std::vector<Effect> m_effects;
    std::vector<std::string> m_fonts;
    std::vector<std::string> m_monospaceFonts;
};

// One call of the log callback, its level and message; the defaulted == lets a whole vector of
// lines be compared in one EXPECT_EQ.
struct LogLine {
    int m_level = 0;
    std::string m_message;
    bool operator==(const LogLine&) const = default;
};

class VarTag : public ::testing::Test {
protected:
    // The charset decides how the store and the tag treat text; VarTagShiftJis passes ShiftJis so
    // messages arrive converted.
    explicit VarTag(Charset charset = Charset::Utf8) : m_variables(charset) { }

    // Each log call is appended to m_log, with the viewed text copied into a string so the line
    // outlives the call.
    void Run(const CScriptParams& params)
    {
        m_tag.Execute(params, [this](int level, std::string_view message) {
            m_log.push_back({level, std::string(message)});
        });
    }
    std::string Get(std::string_view name) const { return m_variables.GetString(name); }
    // Packs one entry under the given name into root.pfs in the folder, where the tag's file
    // lookups find it; a fatal assertion here ends only this helper, not the calling test.
    static void WriteArchive(const test::TemporaryGameFolder& folder, std::string entryName, std::string bytes)
    {
        CPackArchiveWriter writer;
        writer.AddData(std::move(entryName), std::move(bytes));
        // Write is expected to return a false value on success; otherwise the writer's error text
        // is printed.
        ASSERT_FALSE(writer.Write(folder.GetPath() / "root.pfs", CPackArchiveWriter::Format::Pf3)) << writer.GetError();
    }
    // Reads an array as the tag writes it: an integer name.size and elements name.0 up to
    // name.(size-1); the size is re-read each pass, but nothing changes it here.
    std::vector<std::string> GetArray(const std::string& name) const
    {
        std::vector<std::string> elements;
        for (std::int32_t i = 0; i < m_variables.GetInt(name + ".size"); ++i)
            elements.push_back(Get(name + "." + std::to_string(i)));
        return elements;
    }

    // Declared before m_tag, so the store and the fake are constructed before m_tag takes
    // references to them.
    CNavarelVariables m_variables;
    FakeQueries m_queries;
    // The second settings value seeds the random generator, as RandomFollowsItsSeed shows by
    // comparing 42 with 43.
    CVarTag m_tag {m_variables, m_queries, {"save", 42}};
    std::vector<LogLine> m_log;
};

class VarTagShiftJis : public VarTag {
protected:
    // Same fixture with a Shift_JIS store, so text given to the log callback is converted from
    // UTF-8.
    VarTagShiftJis() : VarTag(Charset::ShiftJis) { }
};

// Level-1 message that substr logs when position plus length runs past the source; held in UTF-8
// and compared as-is by the UTF-8 fixture.
const std::string SubstrTooLong =
    "positionパラメータとlengthパラメータの合計が、sourceパラメータの長さを超えています。";

TEST_F(VarTag, DataIsStoredAsTheStringItHolds)
{
    // f.x starts as an integer; data "3" must replace it with the string "3", and system is
    // ignored when data is present, otherwise os would store "windows".
    m_variables.SetInt("f.x", 9);
    Run({{"name", "f.x"}, {"data", "3"}, {"system", "os"}});
    ASSERT_NE(m_variables.Find("f.x"), nullptr);
    EXPECT_TRUE(m_variables.Find("f.x")->IsString());
    EXPECT_EQ(Get("f.x"), "3");

    // An empty data value still stores, so the old "3" must not remain.
    Run({{"name", "f.x"}, {"data", ""}});
    EXPECT_EQ(Get("f.x"), "");
}

TEST_F(VarTag, UnknownOrMissingSystemChangesNothing)
{
    m_variables.SetString("keep", "1");
    // Function names are matched case-sensitively, so "OS" is unknown; none of the three runs may
    // create r or log, which leaves only keep in the store.
    Run({{"name", "r"}, {"system", "no_such_function"}});
    Run({{"name", "r"}});
    Run({{"name", "r"}, {"system", "OS"}});
    EXPECT_EQ(m_variables.GetCount(), 1u);
    EXPECT_TRUE(m_log.empty());
}

struct ResultCase {
    CScriptParams m_params;
    std::string m_expected;  // the value of "r" afterwards
};

TEST_F(VarTag, FunctionsStoreTheirResultInName)
{
    // length counts bytes: "日本a" is 3 + 3 + 1 = 7 in UTF-8, and four Shift_JIS bytes count 4 even
    // in a UTF-8 store. find returns a byte offset, -1 when absent and 0 for an empty needle.
    // url_encode keeps letters, digits and -._~ and writes every other byte as upper-case %XX;
    // url_decode turns + into a space, accepts lower-case hex, and leaves a % without two valid
    // hex digits as written.
    const std::vector<ResultCase> cases {
        {{{"system", "length"}, {"source", "日本a"}}, "7"},
        {{{"system", "length"}}, "0"},
        {{{"system", "find"}, {"source", "abcabc"}, {"string", "ca"}}, "2"},
        {{{"system", "find"}, {"source", "abc"}, {"string", "x"}}, "-1"},
        {{{"system", "find"}, {"source", "abc"}, {"string", ""}}, "0"},
        {{{"system", "substr"}, {"source", "abcdef"}, {"position", "0"}, {"length", "6"}}, "abcdef"},
        {{{"system", "substr"}, {"source", "abcdef"}, {"position", "2"}, {"length", "3"}}, "cde"},
        {{{"system", "substr"}, {"source", "abcdef"}, {"position", "6"}, {"length", "0"}}, ""},
        {{{"system", "url_encode"}, {"source", " "}}, "%20"},
        {{{"system", "url_encode"}, {"source", "Az09-._~+/?&="}}, "Az09-._~%2B%2F%3F%26%3D"},
        {{{"system", "url_encode"}, {"source", "日"}}, "%E6%97%A5"},
        {{{"system", "url_encode"}, {"source", "\x93\xFA\x95\x5C"}}, "%93%FA%95%5C"},
        {{{"system", "length"}, {"source", "\x93\xFA\x95\x5C"}}, "4"},
        {{{"system", "url_decode"}, {"source", "+"}}, " "},
        {{{"system", "url_decode"}, {"source", "a%41%e6%97%a5b"}}, "aA日b"},
        {{{"system", "url_decode"}, {"source", "100%"}}, "100%"},
        {{{"system", "url_decode"}, {"source", "%4"}}, "%4"},
        {{{"system", "url_decode"}, {"source", "%zz%2"}}, "%zz%2"},
        {{{"system", "character_reference_to_utf8"}, {"source", "&#26085;&#x672C;&#X8A9E;!"}}, "日本語!"},
        {{{"system", "character_reference_to_utf8"}, {"source", "a&#65;b&#66"}}, "aAbB"},
        // The character after the digits is dropped whatever it is.
        {{{"system", "character_reference_to_utf8"}, {"source", "&#65 x"}}, "Ax"},
        {{{"system", "character_reference_to_utf8"}, {"source", "&#;&#x;&#"}}, "&#;&#x;&#"},
        // Only the low 16 bits count; an overflowing number saturates.
        {{{"system", "character_reference_to_utf8"}, {"source", "&#65601;"}}, "A"},
        {{{"system", "character_reference_to_utf8"}, {"source", "&#99999999999999;"}}, "\xEF\xBF\xBF"},
        {{{"system", "character_reference_to_utf8"}, {"source", "&#xD83D;&#233;"}}, "?é"},
        {{{"system", "os"}}, "windows"},
        {{{"system", "to_utf8"}, {"source", "\x93\xFA\x96\x7B"}}, "日本"},
        {{{"system", "to_sjis"}, {"source", "日本"}}, "\x93\xFA\x96\x7B"},
        {{{"system", "screen_width"}}, "1280"},
        {{{"system", "screen_height"}}, "720"},
        {{{"system", "fullscreen"}}, "1"},
        {{{"system", "get_message_layer_width"}}, "800"},
        {{{"system", "get_message_layer_height"}}, "200"},
        {{{"system", "get_backlog_size"}}, "0"},
    };
    // Each case runs on a fresh store. Among them, &#65601; is 0x10041, whose low 16 bits 0x0041
    // give A; a number past 0xFFFF stops at U+FFFF, EF BF BF in UTF-8; and the lone surrogate D83D
    // becomes ?.
    for (const ResultCase& test : cases) {
        CScriptParams params = test.m_params;
        // Every case writes to r, so name is forced here instead of being repeated in the table.
        params.insert_or_assign("name", "r");
        // Emptied before each case so that no earlier case's r can satisfy this one.
        m_variables.Erase("");
        Run(params);
        // params["source"] adds an empty source to this copy when absent, which is harmless after
        // Run.
        EXPECT_EQ(Get("r"), test.m_expected) << params.find("system")->second << " of " << params["source"];
    }
    // None of these functions may log on valid input.
    EXPECT_TRUE(m_log.empty());
}

TEST_F(VarTag, SubstrPastTheEndLogsAndSetsNothing)
{
    // 0 + 7 and 6 + 1 both exceed the 6-byte source; each run logs once at level 1 and stores
    // nothing, while 6 + 0 above was allowed.
    Run({{"system", "substr"}, {"source", "abcdef"}, {"position", "0"}, {"length", "7"}, {"name", "r"}});
    Run({{"system", "substr"}, {"source", "abcdef"}, {"position", "6"}, {"length", "1"}, {"name", "r"}});
    EXPECT_EQ(m_variables.Find("r"), nullptr);
    EXPECT_EQ(m_log, (std::vector<LogLine> {{1, SubstrTooLong}, {1, SubstrTooLong}}));

    // A negative position or length selects nothing, quietly.
    m_log.clear();
    Run({{"system", "substr"}, {"source", "abc"}, {"position", "-1"}, {"length", "1"}, {"name", "r"}});
    Run({{"system", "substr"}, {"source", "abc"}, {"position", "1"}, {"length", "-1"}, {"name", "r"}});
    // 2147483647 + 2147483647 overflows 32 bits; the single expected log line comes from this run,
    // since the two negative cases are quiet, so the tag must still see this sum as too long.
    Run({{"system", "substr"}, {"source", "abc"}, {"position", "2147483647"}, {"length", "2147483647"}, {"name", "r"}});
    EXPECT_EQ(m_variables.Find("r"), nullptr);
    EXPECT_EQ(m_log, (std::vector<LogLine> {{1, SubstrTooLong}}));
}

TEST_F(VarTagShiftJis, MessagesArriveInTheGamesCharset)
{
    // Source "a" is 1 byte, so 0 + 2 is too long; the message must reach the callback converted to
    // Shift_JIS, convert back to the same UTF-8 text, and differ from it byte for byte.
    Run({{"system", "substr"}, {"source", "a"}, {"position", "0"}, {"length", "2"}, {"name", "r"}});
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_EQ(m_log[0].m_message, ConvertFromUtf8(Charset::ShiftJis, SubstrTooLong));
    EXPECT_EQ(ConvertToUtf8(Charset::ShiftJis, m_log[0].m_message), SubstrTooLong);
    EXPECT_NE(m_log[0].m_message, SubstrTooLong);
}

TEST_F(VarTag, VarExistLooksInTheInnermostScopeOrEverywhere)
{
    struct Case {
        const char* m_target;
        const char* m_local;  // null: absent
        const char* m_expected;
    };
    m_variables.SetString("global", "1");
    // No scope is pushed yet, so with local=1 even an existing global reads 0.
    Run({{"system", "var_exist"}, {"target", "global"}, {"local", "1"}, {"name", "outside"}});
    EXPECT_EQ(Get("outside"), "0");

    // PushScope returns the new innermost scope, where param is defined; global stays outside it.
    m_variables.PushScope().SetString("param", "1");
    // Without local, or with local=0, every scope is searched; local=1 limits the search to the
    // innermost, so global reads 1 in those forms and 0 with local=1.
    const std::vector<Case> cases {
        {"global", nullptr, "1"},
        {"param", nullptr, "1"},
        {"missing", nullptr, "0"},
        {"param", "1", "1"},
        {"global", "1", "0"},
        {"global", "0", "1"},
    };
    for (const Case& test : cases) {
        CScriptParams params {{"system", "var_exist"}, {"target", test.m_target}, {"name", "r"}};
        if (test.m_local)
            params.insert_or_assign("local", test.m_local);
        Run(params);
        EXPECT_EQ(Get("r"), test.m_expected) << test.m_target << " local " << (test.m_local ? test.m_local : "-");
    }
}

TEST_F(VarTag, DeleteRemovesOneVariableOrClearsTheStore)
{
    m_variables.SetString("a", "1");
    m_variables.SetString("b", "2");
    // Deleting a removes only that variable.
    Run({{"system", "delete"}, {"name", "a"}});
    EXPECT_EQ(m_variables.Find("a"), nullptr);
    EXPECT_EQ(Get("b"), "2");
    // An empty name clears every variable in the store.
    Run({{"system", "delete"}, {"name", ""}});
    EXPECT_EQ(m_variables.GetCount(), 0u);

    // array creates name.size as integer 0, not as a string, so the array helpers see an empty
    // array.
    Run({{"system", "array"}, {"name", "list"}});
    ASSERT_NE(m_variables.Find("list.size"), nullptr);
    EXPECT_FALSE(m_variables.Find("list.size")->IsString());
    EXPECT_EQ(m_variables.GetInt("list.size"), 0);
}

struct ExplodeCase {
    Charset m_charset;
    CScriptParams m_params;
    std::vector<std::string> m_pieces;
};

TEST_F(VarTag, ExplodeSplitsAtUnescapedDelimitersSteppingWholeCharacters)
{
    // In Shift_JIS the second bytes of 表 (95 5C) and ソ (83 5C) are the
    // backslash's.
    const std::string hyo = "\x95\x5C";
    const std::string so = "\x83\x5C";
    // The defaults are a comma delimiter and a backslash escape. An escape keeps the next
    // character literal and is itself dropped, an escaped escape yields one backslash, a lone
    // trailing escape vanishes, and an empty source still gives one empty piece. An empty
    // delimiter turns splitting off and an empty escape turns escaping off. Because scanning steps
    // over whole characters of the store's charset, a second byte equal to the backslash inside a
    // double-byte character is neither an escape nor a split point.
    const std::vector<ExplodeCase> cases {
        {Charset::ShiftJis, {{"source", "a,b,c"}}, {"a", "b", "c"}},
        {Charset::ShiftJis, {{"source", "a\\,b,c"}}, {"a,b", "c"}},
        {Charset::ShiftJis, {{"source", ""}}, {""}},
        {Charset::ShiftJis, {{"source", ",x,"}}, {"", "x", ""}},
        {Charset::ShiftJis, {{"source", hyo + "," + so}}, {hyo, so}},
        {Charset::ShiftJis, {{"source", hyo + "\\," + so + "," + so + "\\\\"}}, {hyo + "," + so, so + "\\"}},
        {Charset::ShiftJis, {{"source", "\\" + hyo + "\\"}}, {hyo}},
        {Charset::ShiftJis, {{"source", "a::b#::c::"}, {"delimiter", "::"}, {"escape", "#"}}, {"a", "b::c", ""}},
        {Charset::ShiftJis, {{"source", "a,b"}, {"delimiter", ""}}, {"a,b"}},
        {Charset::ShiftJis, {{"source", "a\\,b"}, {"escape", ""}}, {"a\\", "b"}},
        // UTF-8: 、 is E3 80 81; a delimiter byte never matches inside it.
        {Charset::Utf8, {{"source", "日本、語\\、x"}, {"delimiter", "、"}}, {"日本", "語、x"}},
        {Charset::Utf8, {{"source", "\xE3\x80"}, {"delimiter", "\x80"}}, {"\xE3\x80"}},
    };
    // Each case starts from an empty store set to its own charset, since character stepping
    // depends on it.
    for (const ExplodeCase& test : cases) {
        m_variables.Erase("");
        m_variables.SetCharset(test.m_charset);
        CScriptParams params = test.m_params;
        params.insert_or_assign("system", "explode");
        params.insert_or_assign("name", "r");
        Run(params);
        EXPECT_EQ(GetArray("r"), test.m_pieces) << params["source"];
        // The piece count must be stored as an integer.
        EXPECT_FALSE(m_variables.Find("r.size")->IsString());
    }
}

TEST_F(VarTag, ImplodeJoinsAnArrayAndUndoesExplode)
{
    // The two trailing commas yield two empty pieces, and implode with its default comma must
    // rebuild the source exactly.
    const std::string source = "one,二,three,,";
    Run({{"system", "explode"}, {"source", source}, {"name", "list"}});
    Run({{"system", "implode"}, {"source", "list"}, {"name", "joined"}});
    EXPECT_EQ(Get("joined"), source);

    // The custom delimiter goes between every pair of elements, empty ones included.
    Run({{"system", "implode"}, {"source", "list"}, {"delimiter", " - "}, {"name", "dashed"}});
    EXPECT_EQ(Get("dashed"), "one - 二 - three -  - ");

    // A negative size counts as no elements: the result is an empty string, yet none is still
    // created.
    m_variables.SetInt("empty.size", -3);
    Run({{"system", "implode"}, {"source", "empty"}, {"name", "none"}});
    EXPECT_EQ(Get("none"), "");
    ASSERT_NE(m_variables.Find("none"), nullptr);

    // With no source parameter neither function writes anything under the name or its size.
    Run({{"system", "implode"}, {"name", "absent"}});
    Run({{"system", "explode"}, {"name", "absent"}});
    EXPECT_EQ(m_variables.Find("absent"), nullptr);
    EXPECT_EQ(m_variables.Find("absent.size"), nullptr);
}

// One text in each of the four character codes.
const std::vector<std::pair<std::string, std::string>> SameText {
    {"sjis",
        "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67\x81\x41\x83\x4A\x83\x69\x81\x42"
        "ABC"},
    {"euc",
        "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8\xA1\xA2\xA5\xAB\xA5\xCA\xA1\xA3"
        "ABC"},
    {"jis",
        "\x1B\x24\x42\x46\x7C\x4B\x5C\x38\x6C\x24\x4E\x25\x46\x25\x2D\x25\x39\x25\x48\x21\x22\x25\x2B\x25\x4A"
        "\x21\x23\x1B\x28\x42"
        "ABC"},
    {"utf8", "日本語のテキスト、カナ。ABC"},
};

TEST_F(VarTag, ConvertEncodingBetweenEveryPairOfCharacterCodes)
{
    // All 12 ordered pairs of the four codes are converted and converted back, so each direction
    // is checked against the table and each round trip against the original.
    for (const auto& [from, source] : SameText) {
        for (const auto& [to, expected] : SameText) {
            if (from == to)
                continue;
            Run({{"system", "convert_encoding"}, {"from", from}, {"to", to}, {"source", source}, {"name", "r"}});
            EXPECT_EQ(Get("r"), expected) << from << " to " << to;
            Run({{"system", "convert_encoding"}, {"from", to}, {"to", from}, {"source", Get("r")}, {"name", "back"}});
            EXPECT_EQ(Get("back"), source) << from << " to " << to << " and back";
        }
    }
    EXPECT_TRUE(m_log.empty());
}

TEST_F(VarTag, ConvertEncodingRefusesMissingAndUnknownCodes)
{
    const std::string missing = "[var system=\"convert_encoding\"] "
                                "変換元文字コード(from)または変換先文字コード(to)の指定がありません。";
    const std::string unknownFrom =
        "[var system=\"convert_encoding\"] 変換元文字コード(from)に未知の文字コードが指定されています。";
    const std::string unknownTo =
        "[var system=\"convert_encoding\"] 変換先文字コード(to)に未知の文字コードが指定されています。";
    // Codes are matched as exact lower-case names, so "SJIS", "" and "utf-8" are unknown, and
    // naming the same code on both sides is reported as an unknown target; a missing from or to
    // gets its own message.
    const std::vector<std::pair<CScriptParams, std::string>> cases {
        {{{"to", "utf8"}}, missing},
        {{{"from", "sjis"}}, missing},
        {{{"from", "SJIS"}, {"to", "utf8"}}, unknownFrom},
        {{{"from", ""}, {"to", "utf8"}}, unknownFrom},
        {{{"from", "sjis"}, {"to", "sjis"}}, unknownTo},
        {{{"from", "euc"}, {"to", "utf-8"}}, unknownTo},
    };
    for (const auto& [given, message] : cases) {
        CScriptParams params = given;
        params.insert_or_assign("system", "convert_encoding");
        params.insert_or_assign("source", "x");
        params.insert_or_assign("name", "r");
        // Cleared per case so that each run must produce exactly one level-1 line.
        m_log.clear();
        Run(params);
        EXPECT_EQ(m_log, (std::vector<LogLine> {{1, message}})) << params["from"] << " to " << params["to"];
    }
    // No refused conversion stores a result.
    EXPECT_EQ(m_variables.Find("r"), nullptr);
}

TEST_F(VarTag, Base64MatchesTheStandardVectors)
{
    // One leftover byte gives two = signs of padding and two leftover bytes give one; the last
    // case checks that bytes 00 and FF are encoded like any other.
    const std::vector<std::pair<std::string, std::string>> cases {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\x00\xFF\xFE", 3), "AP/+"},
    };
    for (const auto& [source, expected] : cases) {
        Run({{"system", "base64_encode"}, {"source", source}, {"name", "r"}});
        EXPECT_EQ(Get("r"), expected) << source;
    }
    // Long texts are encoded in pieces; the seams must not show.
    const std::string longText(100000, 'x');
    // 100000 bytes are 33333 full 3-byte groups, each "xxx" encoding to "eHh4", plus one leftover
    // x that encodes as "eA=="; a piece boundary off a 3-byte multiple would change the middle of
    // the output.
    Run({{"system", "base64_encode"}, {"source", longText}, {"name", "r"}});
    std::string expected;
    for (int i = 0; i < 33333; ++i)
        expected += "eHh4";
    EXPECT_EQ(Get("r"), expected + "eA==");
}

TEST_F(VarTag, HmacSha1MatchesTheStandardVectors)
{
    struct Case {
        std::string m_key;
        std::string m_message;
        std::string m_expected;  // Base64 of the digest in the comment
    };
    // Bytes 1 through 25, the 25-byte key of one vector.
    std::string key25;
    for (char c = 1; c <= 25; ++c)
        key25 += c;
    // The 4-byte key is shorter than the 20-byte SHA-1 digest and must give an empty result; the
    // 80-byte keys exceed the 64-byte block and are hashed before use.
    const std::vector<Case> cases {
        // b617318655057264e28bc0b6fb378c8ef146be00
        {std::string(20, '\x0B'), "Hi There", "thcxhlUFcmTii8C2+zeMjvFGvgA="},
        // Keys shorter than the digest are refused.
        {"Jefe", "what do ya want for nothing?", ""},
        // 125d7342b9ac11cd91a39af48aa17b4f63f175d3
        {std::string(20, '\xAA'), std::string(50, '\xDD'), "El1zQrmsEc2Ro5r0iqF7T2PxddM="},
        // 4c9007f4026250c6bc8414f9bf50c86c2d7235da
        {key25, std::string(50, '\xCD'), "TJAH9AJiUMa8hBT5v1DIbC1yNdo="},
        // 4c1a03424b55e07fe7f27be1d58bb9324a9a5a04
        {std::string(20, '\x0C'), "Test With Truncation", "TBoDQktV4H/n8nvh1Yu5MkqaWgQ="},
        // aa4ae5e15272d00e95705637ce8a3b55ed402112
        {std::string(80, '\xAA'), "Test Using Larger Than Block-Size Key - Hash Key First",
            "qkrl4VJy0A6VcFY3zoo7Ve1AIRI="},
        // e8e99d0f45237d786d6bbaa7965c7808bbff1a91
        {std::string(80, '\xAA'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
            "6OmdD0UjfXhta7qnllx4CLv/GpE="},
    };
    for (const Case& test : cases) {
        // Setting r to stale first means an empty expectation checks that a refused key does not
        // leave the old value behind.
        m_variables.SetString("r", "stale");
        Run({{"system", "hmac_sha1_base64"}, {"message", test.m_message}, {"key", test.m_key}, {"name", "r"}});
        EXPECT_EQ(Get("r"), test.m_expected) << test.m_message;
    }
}

TEST_F(VarTag, RandomDrawsWithinItsRange)
{
    struct Case {
        const char* m_min;  // null: absent
        const char* m_max;
        std::int32_t m_low;
        std::int32_t m_high;
    };
    // With no bounds the range is 0 to 65535, and a single bound pairs with that default. For min
    // 10 and max 5 the span max - min + 1 is -4; a non-negative draw's remainder by -4 is 0 to 3,
    // so results fall in 10 to 13.
    const std::vector<Case> cases {
        {nullptr, nullptr, 0, 65535},
        {"1", "6", 1, 6},
        {"-3", "-1", -3, -1},
        {"7", "7", 7, 7},
        // One bound alone: the other is the generator's own.
        {"65530", nullptr, 65530, 65535},
        {nullptr, "2", 0, 2},
        // max below min - 1: the remainder of a negative divisor.
        {"10", "5", 10, 13},
    };
    for (const Case& test : cases) {
        CScriptParams params {{"system", "random"}, {"name", "r"}};
        if (test.m_min)
            params.insert_or_assign("min", test.m_min);
        if (test.m_max)
            params.insert_or_assign("max", test.m_max);
        std::set<std::int32_t> seen;
        // 2000 draws per case, collected as distinct values.
        for (int i = 0; i < 2000; ++i) {
            Run(params);
            seen.insert(m_variables.GetInt("r"));
        }
        const std::string label = std::string(test.m_min ? test.m_min : "-") + " " + (test.m_max ? test.m_max : "-");
        // The extremes of the set must lie within bounds. For the 65536-value full range, 2000
        // uniform draws repeat about 2000²/(2·65536) ≈ 30 times, so more than 1900 distinct values
        // is a loose check.
        EXPECT_GE(*seen.begin(), test.m_low) << label;
        EXPECT_LE(*seen.rbegin(), test.m_high) << label;
        // Small ranges are covered completely; the full one widely.
        if (test.m_high - test.m_low < 100)
            EXPECT_EQ(seen.size(), static_cast<std::size_t>(test.m_high - test.m_low + 1)) << label;
        else
            EXPECT_GT(seen.size(), 1900u) << label;
    }

    // An empty range draws nothing and leaves the variable alone.
    m_variables.SetString("r", "before");
    // min 5 and max 4 give a span of 0, so no draw is stored and r keeps "before".
    Run({{"system", "random"}, {"min", "5"}, {"max", "4"}, {"name", "r"}});
    // The full 32-bit span does not fit in int32; the result is expected to lie no more than 65535
    // above min.
    Run({{"system", "random"}, {"min", "-2147483648"}, {"max", "2147483647"}, {"name", "wide"}});
    EXPECT_EQ(Get("r"), "before");
    EXPECT_GE(m_variables.GetInt("wide"), -2147483648LL);
    EXPECT_LE(m_variables.GetInt("wide"), -2147483648LL + 65535);
}

TEST_F(VarTag, RandomFollowsItsSeed)
{
    CNavarelVariables other;
    // Both extra tags write into one separate store, so each value is read right after its own
    // Execute, and both run without a log callback.
    CVarTag same(other, m_queries, {"", 42});
    CVarTag different(other, m_queries, {"", 43});
    std::vector<std::int32_t> ours, sameSeed, otherSeed;
    for (int i = 0; i < 20; ++i) {
        Run({{"system", "random"}, {"name", "r"}});
        ours.push_back(m_variables.GetInt("r"));
        same.Execute({{"system", "random"}, {"name", "r"}}, nullptr);
        sameSeed.push_back(other.GetInt("r"));
        different.Execute({{"system", "random"}, {"name", "r"}}, nullptr);
        otherSeed.push_back(other.GetInt("r"));
    }
    // The same seed 42 must repeat the fixture's sequence; seed 43 must differ somewhere in 20
    // draws.
    EXPECT_EQ(ours, sameSeed);
    EXPECT_NE(ours, otherSeed);
}

TEST_F(VarTag, DateAndUnixTimeReadTheClock)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Both results belong to one second only if time() is unchanged across the runs; otherwise
        // the attempt is repeated, up to five times.
        const std::time_t before = std::time(nullptr);
        Run({{"system", "unixtime"}, {"name", "now"}});
        Run({{"system", "date"}, {"name", "d"}});
        const std::time_t after = std::time(nullptr);
        if (before != after)
            continue;  // the second changed in between; try again
        EXPECT_EQ(m_variables.GetInt("now"), static_cast<std::int32_t>(before));
        std::tm local {};
        // localtime_r is the POSIX reentrant form; the d.* fields hold the calendar year and a
        // 1-based month, hence + 1900 and + 1.
        localtime_r(&before, &local);
        EXPECT_EQ(m_variables.GetInt("d.year"), local.tm_year + 1900);
        EXPECT_EQ(m_variables.GetInt("d.month"), local.tm_mon + 1);
        EXPECT_EQ(m_variables.GetInt("d.day"), local.tm_mday);
        EXPECT_EQ(m_variables.GetInt("d.hour"), local.tm_hour);
        EXPECT_EQ(m_variables.GetInt("d.minute"), local.tm_min);
        EXPECT_EQ(m_variables.GetInt("d.second"), local.tm_sec);
        return;
    }
    FAIL() << "the clock never held still for a moment";
}

TEST_F(VarTag, FileExistLooksInTheGameDataOrTheSaveFolder)
{
    // Game data lives under data/ on disk and inside root.pfs; save/ holds slot.dat.
    const test::TemporaryGameFolder folder;
    folder.WriteFile("data/Image.png", "x");
    folder.WriteFile("save/slot.dat", "x");
    WriteArchive(folder, "packed\\entry.txt", "x");
    // Without save, names resolve against game data, case-insensitively, with either slash, and
    // including archive entries; save=1 looks only in the save folder, so game files read 0 there
    // and slot.dat reads 1 only there.
    const std::vector<std::pair<CScriptParams, std::string>> cases {
        {{{"file", "packed\\entry.txt"}}, "1"},
        {{{"file", "packed\\entry.txt"}, {"save", "1"}}, "0"},
        {{{"file", "data\\image.png"}}, "1"},
        {{{"file", "data/Image.png"}, {"save", "0"}}, "1"},
        {{{"file", "data\\missing.png"}}, "0"},
        {{{"file", "slot.dat"}}, "0"},
        {{{"file", "slot.dat"}, {"save", "1"}}, "1"},
        {{{"file", "data\\image.png"}, {"save", "1"}}, "0"},
    };
    for (const auto& [given, expected] : cases) {
        CScriptParams params = given;
        params.insert_or_assign("system", "file_exist");
        params.insert_or_assign("name", "r");
        Run(params);
        EXPECT_EQ(Get("r"), expected) << params["file"] << " save " << params["save"];
    }
}

TEST_F(VarTag, FileUpdateTimeFormatsTheLocalModificationTime)
{
    const test::TemporaryGameFolder folder;
    const auto path = folder.WriteFile("save/slot.dat", "x");
    std::tm local {};
    // tm_mon is 0-based, so 8 is September and prints as 09; tm_isdst -1 lets mktime decide on
    // daylight time, so the stamp is exactly that local wall time.
    local.tm_year = 2012 - 1900;
    local.tm_mon = 8;
    local.tm_mday = 3;
    local.tm_hour = 4;
    local.tm_min = 5;
    local.tm_sec = 6;
    local.tm_isdst = -1;
    const std::time_t changed = std::mktime(&local);
    // The modification time goes from time_t to system_clock and then to file_clock, which is the
    // form last_write_time takes.
    std::filesystem::last_write_time(
        path, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(changed)));

    // The cases use the tokens yyyy, yy, MM, M, d, hh, h, m and s. When a long form such as hh
    // appears, the short h stays literal, while m and s still expand because mm and ss are absent.
    // A missing file stores noexist, or an empty string when noexist is not given.
    const std::vector<std::pair<CScriptParams, std::string>> cases {
        {{{"file", "slot.dat"}}, "2012/09/03 04:05:06"},
        {{{"file", "SLOT.DAT"}, {"format", "yy-M-d"}}, "12-9-3"},
        // A long form present leaves the short form of the same field alone.
        {{{"file", "slot.dat"}, {"format", "h:m:s hh"}}, "h:5:6 04"},
        {{{"file", "slot.dat"}, {"format", "yyyy yy MM M"}}, "2012 yy 09 M"},
        {{{"file", "slot.dat"}, {"format", ""}}, ""},
        {{{"file", "none.dat"}, {"noexist", "never"}}, "never"},
        {{{"file", "none.dat"}}, ""},
    };
    for (const auto& [given, expected] : cases) {
        CScriptParams params = given;
        params.insert_or_assign("system", "file_update_time");
        params.insert_or_assign("name", "r");
        // Setting r to stale makes the empty expectations show the value was replaced.
        m_variables.SetString("r", "stale");
        Run(params);
        EXPECT_EQ(Get("r"), expected) << params["file"] << " as " << params["format"];
    }
}

TEST_F(VarTag, FileCrcOfKnownFiles)
{
    const test::TemporaryGameFolder folder;
    folder.WriteFile("check.txt", "123456789");
    folder.WriteFile("empty.txt", "");
    // Longer than one read block of 1 MiB.
    std::string large(1048576 + 5, '\0');
    // 1048576 + 5 bytes, so the last 5 fall past the first 1 MiB read block, filled with a
    // non-constant byte pattern.
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    folder.WriteFile("large.bin", large);
    WriteArchive(folder, "packed\\check.txt", "123456789");
    // Output is lower-case hex without padding by default: caps switches to upper case, zerox adds
    // 0x, and the empty file prints 0x0. cbf43926 is the CRC-32 of 123456789, the same for the
    // loose and the packed copy; a missing file stores an empty result.
    const std::vector<std::pair<CScriptParams, std::string>> cases {
        {{{"file", "check.txt"}}, "cbf43926"},
        {{{"file", "check.txt"}, {"caps", "1"}}, "CBF43926"},
        {{{"file", "check.txt"}, {"zerox", "1"}}, "0xcbf43926"},
        {{{"file", "CHECK.TXT"}, {"zerox", "1"}, {"caps", "1"}}, "0xCBF43926"},
        {{{"file", "check.txt"}, {"zerox", "0"}, {"caps", "0"}}, "cbf43926"},
        {{{"file", "empty.txt"}, {"zerox", "1"}}, "0x0"},
        {{{"file", "large.bin"}, {"caps", "1"}}, "287EA17B"},
        {{{"file", "packed\\check.txt"}, {"caps", "1"}}, "CBF43926"},
        {{{"file", "missing.bin"}}, ""},
    };
    for (const auto& [given, expected] : cases) {
        CScriptParams params = given;
        params.insert_or_assign("system", "file_crc");
        params.insert_or_assign("name", "r");
        m_variables.SetString("r", "stale");
        Run(params);
        EXPECT_EQ(Get("r"), expected) << params["file"];
    }
}

TEST_F(VarTag, LayerInfoOfOneLayerOrAll)
{
    // Fields in order are id, left, top, width, height, alpha, x scale, y scale, rotate, layer
    // mode and visible; the scales are 16.16 fixed point, so 0x10000 is 100 percent.
    m_queries.m_layers = {
        {"bg", 1, 2, 640, 480, 255, 0x10000, 0x18000, 0, 0, true},
        {"bg.ch", -5, 7, 100, 200, 128, 0x14CCC, 0x8000, 90, 2, false},
    };
    Run({{"system", "get_layer_info"}, {"id", "bg.ch"}, {"name", "one"}});
    // 0x14CCC is 85196, and 85196 × 100 / 65536 ≈ 129.99 truncates to 129; 0x8000 gives exactly
    // 50, and bg's 0x18000 gives 150.
    const std::vector<std::pair<std::string, std::string>> one {
        {"one.left", "-5"},
        {"one.top", "7"},
        {"one.width", "100"},
        {"one.height", "200"},
        {"one.alpha", "128"},
        {"one.xscale", "129"},
        {"one.yscale", "50"},
        {"one.rotate", "90"},
        {"one.layermode", "2"},
        {"one.visible", "0"},
    };
    for (const auto& [name, value] : one)
        EXPECT_EQ(Get(name), value) << name;

    // An unknown id stores nothing under none.
    Run({{"system", "get_layer_info"}, {"id", "nothing"}, {"name", "none"}});
    Run({{"system", "get_layer_info"}, {"name", "all"}});
    // Without id every layer is listed as name.size plus name.N.field; style map keys the entries
    // by layer id instead, so bg.ch's fields land under map.bg.ch next to map.bg's.
    Run({{"system", "get_layer_info"}, {"style", "map"}, {"name", "map"}});
    EXPECT_EQ(m_variables.Find("none.left"), nullptr);
    const std::vector<std::pair<std::string, std::string>> all {
        {"all.size", "2"},
        {"all.0.id", "bg"},
        {"all.0.yscale", "150"},
        {"all.0.visible", "1"},
        {"all.1.id", "bg.ch"},
        {"all.1.left", "-5"},
        {"map.size", "2"},
        {"map.bg.id", "bg"},
        {"map.bg.width", "640"},
        {"map.bg.ch.xscale", "129"},
    };
    for (const auto& [name, value] : all)
        EXPECT_EQ(Get(name), value) << name;
}

TEST_F(VarTag, SoundInfoOfOneEffectOrAll)
{
    // Effects are id, playing flag and gain.
    m_queries.m_effects = {{"se1", true, 800}, {"voice", false, 1000}};
    Run({{"system", "get_sound_info"}, {"id", "se1"}, {"name", "one"}});
    Run({{"system", "get_sound_info"}, {"id", "gone"}, {"name", "gone"}});
    Run({{"system", "get_sound_info"}, {"name", "all"}});
    // An unknown id still stores playing as 0 but no gain; without id, all.playing is 1 while the
    // fake reports music, and each effect becomes all.N.id, playing and gain.
    const std::vector<std::pair<std::string, std::string>> expected {
        {"one.playing", "1"},
        {"one.gain", "800"},
        {"gone.playing", "0"},
        {"all.playing", "1"},
        {"all.size", "2"},
        {"all.0.id", "se1"},
        {"all.0.playing", "1"},
        {"all.0.gain", "800"},
        {"all.1.id", "voice"},
        {"all.1.playing", "0"},
        {"all.1.gain", "1000"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(Get(name), value) << name;
    EXPECT_EQ(m_variables.Find("gone.gain"), nullptr);
}

TEST_F(VarTag, MessageAndBacklogTagsBecomeArrays)
{
    // The page under the empty key is the one expected when no id is given.
    m_queries.m_pages[""] = {"font,size,24", "\\\\,Hello"};
    m_queries.m_pages["sub"] = {"r"};
    m_queries.m_fontRecords = {"fontinit"};
    // Two backlog pages with 0-based indices; allfont puts the font records before a page's own
    // blocks.
    m_queries.m_backlog = {{"\\\\,first page"}, {"\\\\,second", "r"}};

    Run({{"system", "get_message_tags"}, {"name", "page"}});
    EXPECT_EQ(GetArray("page"), (std::vector<std::string> {"font,size,24", "\\\\,Hello"}));
    Run({{"system", "get_message_tags"}, {"id", "sub"}, {"allfont", "1"}, {"name", "sub"}});
    EXPECT_EQ(GetArray("sub"), (std::vector<std::string> {"fontinit", "r"}));
    Run({{"system", "get_message_tags"}, {"id", "none"}, {"name", "none"}});
    EXPECT_EQ(m_variables.Find("none.size"), nullptr);

    Run({{"system", "get_backlog_size"}, {"name", "size"}});
    EXPECT_EQ(Get("size"), "2");
    Run({{"system", "get_backlog_tags"}, {"page", "1"}, {"allfont", "0"}, {"name", "log"}});
    EXPECT_EQ(GetArray("log"), (std::vector<std::string> {"\\\\,second", "r"}));
    Run({{"system", "get_backlog_tags"}, {"page", "0"}, {"allfont", "1"}, {"name", "log0"}});
    EXPECT_EQ(GetArray("log0"), (std::vector<std::string> {"fontinit", "\\\\,first page"}));
    // Pages 2 and -1 are outside 0 to 1 and must store nothing; the fake's at() would throw for
    // them.
    Run({{"system", "get_backlog_tags"}, {"page", "2"}, {"name", "past"}});
    Run({{"system", "get_backlog_tags"}, {"page", "-1"}, {"name", "past"}});
    EXPECT_EQ(m_variables.Find("past.size"), nullptr);
}

TEST_F(VarTag, FontsAreListedByPitchAndDirection)
{
    // Vertical fonts are those whose names start with @; monospace selects the second list.
    m_queries.m_fonts = {"Noto Sans", "@Noto Sans", "Mono"};
    m_queries.m_monospaceFonts = {"Mono", "@Mono"};
    // Without vertical, @ names are dropped, so the default lists Noto Sans and Mono; vertical=1
    // keeps only the @ names.
    const std::vector<std::pair<CScriptParams, std::vector<std::string>>> cases {
        {{}, {"Noto Sans", "Mono"}},
        {{{"vertical", "1"}}, {"@Noto Sans"}},
        {{{"monospace", "1"}}, {"Mono"}},
        {{{"monospace", "1"}, {"vertical", "1"}}, {"@Mono"}},
        {{{"monospace", "0"}, {"vertical", "0"}}, {"Noto Sans", "Mono"}},
    };
    for (const auto& [given, expected] : cases) {
        CScriptParams params = given;
        params.insert_or_assign("system", "get_font");
        params.insert_or_assign("name", "fonts");
        m_variables.Erase("");
        Run(params);
        EXPECT_EQ(GetArray("fonts"), expected) << params["monospace"] << params["vertical"];
    }
}

}  // namespace
}  // namespace navarel
