/*
 * Checks CLua, which runs Lua code and hands each called function an engine object whose methods
 * forward to an ILuaHost. Here the host records debug text, tags, status, positions and handlers,
 * and answers queries with fixed values that Lua code can assert exactly. RunChunk and
 * CallFunction give true on failure and leave the message in GetLastError. The tests cover
 * parameter passing, the standard libraries, method results, tag building, wrong arguments, Lua
 * errors, a nested call made from a tag, and a memory limit. After each failure they check that
 * the same state keeps working.
 */
#include "LUA/CLua.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace navarel::test {
namespace {

// An engine stand-in that records what Lua asked of it. Engine texts stay
// UTF-8, so the messages compare with the literals.
class CFakeHost : public ILuaHost {
public:
    void WriteDebug(std::string_view text) override { m_debug.emplace_back(text); }
    std::string ToGameText(std::string_view utf8) const override { return std::string(utf8); }
    std::uint32_t GetNow() const override { return 4321; }
    std::int32_t DrawRandom() override { return 77; }
    // Records the block before any nested call, so m_tags holds a calllua block even when the Lua
    // function it calls fails.
    void ExecuteTag(const CScriptBlock& block) override
    {
        // For calllua, calls the Lua function named by the block's function parameter, passes all
        // the block's parameters, and keeps whether that call failed.
        m_tags.push_back(block);
        // A tag that calls Lua again, as "calllua" does.
        if (block.GetName() == "calllua" && m_lua)
            m_nestedFailed = m_lua->CallFunction(block.GetParams().find("function")->second, block.GetParams());
    }
    std::string Evaluate(std::string_view expression) override { return "value of " + std::string(expression); }
    std::int32_t GetScriptStatus() const override { return m_status; }
    void SetScriptStatus(std::int32_t state) override { m_status = state; }
    // Lua sees this stack from index 0: s[0] is main.iet 3 and s[1] is macro.iet 7.
    std::vector<CPosition> GetScriptStack() const override { return {{"main.iet", 3}, {"macro.iet", 7}}; }
    void SetScriptPosition(CPosition position) override { m_position = position; }
    const CScriptBlock* FindBlock(std::string_view file, std::int32_t index) const override
    {
        // Only main.iet block 2 resolves. Any other file or index gives null, which getScriptBlock
        // turns into its not-found error.
        return file == "main.iet" && index == 2 ? &m_block : nullptr;
    }
    void SetEventHandler(Handler handler, std::string name) override { m_handlers.emplace_back(handler, name); }
    // Only a Down query for key 13 is true. So isDecide(13) and isDown(14) give false.
    bool QueryKey(KeyQuery query, std::int32_t key) override { return query == KeyQuery::Down && key == 13; }
    CPoint GetMousePoint() override { return {12, 34}; }

    CLua* m_lua = nullptr;
    bool m_nestedFailed = false;
    std::vector<std::string> m_debug;
    std::vector<CScriptBlock> m_tags;
    std::int32_t m_status = 1;
    CPosition m_position;
    CScriptBlock m_block {CScriptBlock::Type::Tag, 5, "lyc", {{"id", "bg"}, {"file", "sky"}}};
    std::vector<std::pair<Handler, std::string>> m_handlers;
};

class LuaBridge : public ::testing::Test {
protected:
    // m_host is declared first, so it is built before m_lua takes it. The back pointer lets
    // ExecuteTag call into the same state.
    explicit LuaBridge(CLua::CSettings settings = {}) : m_lua(m_host, settings) { m_host.m_lua = &m_lua; }

    // Runs body as a function of the engine object e; true on failure.
    bool Run(const std::string& body)
    {
        EXPECT_FALSE(m_lua.RunChunk("function test(e)\n" + body + "\nend")) << m_lua.GetLastError();
        return m_lua.CallFunction("test", {});
    }

    CFakeHost m_host;
    CLua m_lua;
};

TEST_F(LuaBridge, CallFunctionPassesTheEngineObjectAloneOrWithATableOfParameters)
{
    // f checks that empty parameters arrive as nil rather than as an empty table. g shows that
    // parameter values reach Lua as strings: time is '500' of type string.
    ASSERT_FALSE(m_lua.RunChunk("function f(e, p)\n"
                                "  assert(e ~= nil and p == nil and getmetatable(e) ~= nil)\n"
                                "  e:debug('alone')\n"
                                "end\n"
                                "function g(e, p) e:debug(p['function'] .. ' ' .. p.time .. ' ' .. type(p.time)) end"));
    EXPECT_FALSE(m_lua.CallFunction("f", {})) << m_lua.GetLastError();
    EXPECT_FALSE(m_lua.CallFunction("g", CScriptParams {{"function", "g"}, {"time", "500"}})) << m_lua.GetLastError();
    EXPECT_EQ(m_host.m_debug, (std::vector<std::string> {"alone", "g 500 string"}));
    // The engine object is never a global.
    EXPECT_FALSE(Run("for k, v in pairs(_G) do assert(type(v) ~= 'userdata', k) end"));
}

TEST_F(LuaBridge, StandardLibrariesAreOpen)
{
    EXPECT_FALSE(Run("assert(string.rep('a', 3) == 'aaa' and math.floor(2.5) == 2 and table.concat({1, 2}) == '12')\n"
                     "assert(io.write and os.time and debug.traceback and package.loaded)"))
        << m_lua.GetLastError();
}

TEST_F(LuaBridge, MethodResults)
{
    // setScriptStack ignores the extra field. setEventHandler keeps only the three known keys, the
    // empty name included, and drops other and [1].
    EXPECT_FALSE(
        Run("assert(e:now() == 4321 and e:random() == 77 and e:getScriptStatus() == 1)\n"
            "assert(e:var('f.x + 1') == 'value of f.x + 1')\n"
            "assert(e:isDown(13) == true and e:isDown(14) == false and e:isDecide(13) == false)\n"
            "local p = e:getMousePoint() assert(p.x == 12 and p.y == 34)\n"
            "local s = e:getScriptStack()\n"
            "assert(s[0].file == 'main.iet' and s[0].index == 3 and s[1].file == 'macro.iet' and s[1].index == 7)\n"
            "assert(s[2] == nil)\n"
            "local b = e:getScriptBlock({file = 'main.iet', index = 2})\n"
            "assert(b.type == 2 and b.line == 5 and b.command == 'lyc')\n"
            "assert(b.parameter.id == 'bg' and b.parameter.file == 'sky')\n"
            "e:setScriptStatus(4)\n"
            "e:setScriptStack({file = 'other.iet', index = 9, extra = 1})\n"
            "e:setEventHandler({onEnterFrame = 'a', onClickWait = 'b', onClickWaitOut = '', other = 'x', [1] = 'y'})"))
        << m_lua.GetLastError();
    EXPECT_EQ(m_host.m_status, 4);
    EXPECT_EQ(m_host.m_position.m_file, "other.iet");
    EXPECT_EQ(m_host.m_position.m_index, 9);
    std::vector<std::pair<ILuaHost::Handler, std::string>> handlers = m_host.m_handlers;
    // The copy is sorted because the order of Lua table traversal is unspecified.
    std::sort(handlers.begin(), handlers.end());
    EXPECT_EQ(handlers,
        (std::vector<std::pair<ILuaHost::Handler, std::string>> {
            {ILuaHost::Handler::EnterFrame, "a"},
            {ILuaHost::Handler::ClickWaitIn, "b"},
            {ILuaHost::Handler::ClickWaitOut, ""},
        }));
}

TEST_F(LuaBridge, TagBuildsATagBlockFromAStringOrATable)
{
    EXPECT_FALSE(Run("assert(e:tag('flip') == nil)\n"
                     "e:tag({'wait', time = 500, scale = 12.7, neg = -3.5, on = true, [2] = 'x', [{}] = 'y'})"))
        << m_lua.GetLastError();
    ASSERT_EQ(m_host.m_tags.size(), 2u);
    EXPECT_EQ(m_host.m_tags[0], CScriptBlock(CScriptBlock::Type::Tag, 0, "flip"));
    EXPECT_EQ(m_host.m_tags[1],
        CScriptBlock(CScriptBlock::Type::Tag, 0, "wait", {{"neg", "-3"}, {"scale", "12"}, {"time", "500"}}));
}

struct CWrongArgument {
    const char* m_call;
    const char* m_message;
};

TEST_F(LuaBridge, WrongArgumentsSetTheLastErrorAndGiveNil)
{
    // An index of 2 ^ 40, beyond 32 bits, gives the same not-found message as a missing block.
    const std::vector<CWrongArgument> cases {
        {"e:debug(12)", "Lua: debugメソャhの引数が不正です。"},
        {"e:tag(12)", "Lua: tagメソャhの引数が不正です。"},
        {"e:var({})", "Lua: varメソャhの引数が不正です。"},
        {"e:setScriptStatus('4')", "Lua: setScriptStatusメソャhの引数が不正です。"},
        {"e:setScriptStack({file = 'a.iet'})", "Lua: setScriptStackメソャhの引数が不正です。"},
        {"e:getScriptBlock('main.iet')", "Lua: getScriptBlockメソャhの引数が不正です。"},
        {"e:getScriptBlock({file = 'main.iet', index = 3})",
            "Lua: getScriptBlockメソャhの引数が不正です。指定されたブロックは見つかりません。"},
        {"e:getScriptBlock({file = 'main.iet', index = 2 ^ 40})",
            "Lua: getScriptBlockメソャhの引数が不正です。指定されたブロックは見つかりません。"},
        {"e:setEventHandler('f')", "Lua: setEventHandlerメソャhの引数が不正です。"},
        {"e:isPush('a')", "Lua: isPushメソャhの引数が不正です。"},
        {"e:isDown()", "Lua: isDownメソャhの引数が不正です。"},
        {"e:isDownEdge(nil)", "Lua: isDownEdgeメソャhの引数が不正です。"},
        {"e:isUpEdge({})", "Lua: isUpEdgeメソャhの引数が不正です。"},
        {"e:isDecide(true)", "Lua: isDecideメソャhの引数が不正です。"},
    };
    for (const CWrongArgument& wrong : cases) {
        // The wrong call must give nil without raising, and the following e:now() must still run.
        // The message is read after Run succeeded, so a later successful call leaves the last
        // error in place.
        EXPECT_FALSE(Run(std::string("assert(") + wrong.m_call + " == nil)\ne:now()")) << m_lua.GetLastError();
        EXPECT_EQ(m_lua.GetLastError(), wrong.m_message) << wrong.m_call;
    }
    // No wrong call reached the host: there are no tags and the status is still 1.
    EXPECT_TRUE(m_host.m_tags.empty());
    EXPECT_EQ(m_host.m_status, 1);
}

struct CFailure {
    const char* m_body;
    const char* m_error;
};

TEST_F(LuaBridge, LuaErrorsEndOnlyTheCallWithTheirMessage)
{
    // Non-string errors are turned into text: a plain table gets a generic description, a
    // __tostring result is used as given, and 42 becomes "42". A dot call passes the string as
    // self, so the self check names CLua.
    const std::vector<CFailure> cases {
        {"error('broken')", "lua:2: broken"},
        {"local x = nil; x.y = 1", "lua:2: attempt to index local 'x' (a nil value)"},
        {"error({})", "(error object is a table value)"},
        {"error(setmetatable({}, {__tostring = function() return 'described' end}))", "described"},
        {"error(42)", "42"},
        // An error while turning the error into text is an error inside an
        // error.
        {"local mt = {} mt.__tostring = function(s) error(s) end error(setmetatable({}, mt))",
            "error in error handling"},
        {"error(setmetatable({}, {__tostring = function() error('again') end}))",
            "error in error handling: lua:2: again"},
        {"e.tag('wait')", "bad argument #1 to 'tag' (CLua expected, got string)"},
        {"local function down(n) return down(n + 1) + 1 end down(1)", "stack overflow"},
    };
    for (const CFailure& failure : cases) {
        EXPECT_TRUE(Run(failure.m_body)) << failure.m_body;
        EXPECT_NE(m_lua.GetLastError().find(failure.m_error), std::string::npos)
            << failure.m_body << " gave " << m_lua.GetLastError();
        // The state goes on working.
        EXPECT_FALSE(Run("e:debug('after')")) << m_lua.GetLastError();
    }
    EXPECT_TRUE(m_lua.RunChunk("function ("));
    EXPECT_NE(m_lua.GetLastError().find("lua:1:"), std::string::npos) << m_lua.GetLastError();
    // A missing global and a global that is not a function both fail with Lua's call error, naming
    // the global and its type.
    EXPECT_TRUE(m_lua.CallFunction("missing", {}));
    EXPECT_EQ(m_lua.GetLastError(), "attempt to call global 'missing' (a nil value)");
    ASSERT_FALSE(m_lua.RunChunk("notAFunction = 3"));
    EXPECT_TRUE(m_lua.CallFunction("notAFunction", {}));
    EXPECT_EQ(m_lua.GetLastError(), "attempt to call global 'notAFunction' (a number value)");
}

TEST_F(LuaBridge, AnErrorInsideATagCalledFromLuaEndsOnlyThatCall)
{
    ASSERT_FALSE(m_lua.RunChunk("function broken(e, p) error('inner ' .. p['function']) end"));
    // The inner error fails only the nested call, which the host records. The outer function goes
    // on, and broken never writes debug text.
    EXPECT_FALSE(Run("e:tag({'calllua', ['function'] = 'broken'}) e:debug('outer goes on')")) << m_lua.GetLastError();
    EXPECT_TRUE(m_host.m_nestedFailed);
    EXPECT_EQ(m_host.m_debug, std::vector<std::string> {"outer goes on"});
}

class LuaBridgeWithLittleMemory : public LuaBridge {
protected:
    // 4u << 20 is 4194304 bytes, 4 MiB.
    LuaBridgeWithLittleMemory() : LuaBridge(CLua::CSettings {.m_memoryLimit = 4u << 20}) { }
};

TEST_F(LuaBridgeWithLittleMemory, RunningOutOfMemoryFailsTheCallAndTheStateGoesOn)
{
    // The endless loop runs out of the 4 MiB, and the failure reads "not enough memory". The
    // allocated total stays within the limit. After collectgarbage, the same state has room again.
    EXPECT_TRUE(Run("local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 100) .. i end"));
    EXPECT_EQ(m_lua.GetLastError(), "not enough memory");
    EXPECT_LE(m_lua.GetAllocatedBytes(), std::size_t {4} << 20);
    EXPECT_FALSE(Run("collectgarbage() local t = {} for i = 1, 100 do t[i] = i end e:debug('room again')"))
        << m_lua.GetLastError();
    EXPECT_EQ(m_host.m_debug, std::vector<std::string> {"room again"});
}

}  // namespace
}  // namespace navarel::test
