/*
 * Exercises the Lua binding and native calls through scenarios: [lua] chunks define globals that
 * [calllua] runs with the engine object and the tag's parameters, and Lua can issue tags, set
 * frame and click-wait handlers and read or move the script position. Errors from Lua are logged
 * while the game goes on. The CallNative fixture copies the built test libraries into the game
 * folder and checks how module names are found or refused, and one test runs the whole built
 * program headless.
 */
#include "EngineTestSupport.h"
#include "support/RunCommand.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace navarel::test {
namespace {

using ::testing::HasSubstr;
using Lua = EngineTest;
using State = CNavarel::WaitState;

// Parameters reach Lua as strings in a table that also holds the tag's own function key; $f.n is
// evaluated to 3 before the call, and the engine object is userdata.
TEST_F(Lua, AChunkDefinesAFunctionThatCallLuaCallsWithTheEngineAndItsParameters)
{
    Write("main.iet",
        "[lua]\n"
        "function greet(e, p)\n"
        "  e:debug(type(e) .. ' ' .. p['function'] .. ' ' .. p.who .. ' ' .. p.count .. ' ' .. type(p.count))\n"
        "end\n"
        "[/lua]\n"
        "[var name=f.n data=3]\n"
        "[calllua function=greet who=world count=$f.n]\n"
        "[exit]\n");
    Start();
    EXPECT_EQ(RunToEnd(), "Lua: userdata greet world 3 string\n");
}

TEST_F(Lua, TagWaitFromLuaWaitsAsTheScenarioTagWould)
{
    Write("main.iet",
        "[lua]\nfunction pause(e) e:tag({'wait', time = 500}) end\n[/lua]\n"
        "[calllua function=pause]\n"
        "[debugprint data=after]\n"
        "[exit]\n");
    Start();
    EXPECT_EQ(Frame(), "");  // 1017: the wait ends at 1517
    EXPECT_EQ(State(), State::TimedWait);
    // The deadline is the first frame's time plus the wait, 1017 + 500 = 1517; the clicks below
    // show that a wait begun from Lua is not ended by the left button.
    EXPECT_EQ(Engine().GetCaret().m_deadline, 1517u);
    for (int frame = 2; frame <= 30; ++frame)  // up to 1510
        EXPECT_EQ(Frame({LeftButton}), "") << "frame " << frame;
    EXPECT_EQ(Frame(), "main.iet(5): debugprint after\n");  // 1527
}

TEST_F(Lua, FrameHandlerRunsEveryFrameAndAnUndefinedOneLogsOnceAndIsSwitchedOff)
{
    Write("main.iet",
        "[lua]\n"
        "count = 0\n"
        "function tick(e) count = count + 1 e:debug('tick ' .. count) end\n"
        "function start(e) e:setEventHandler({onEnterFrame = 'tick'}) end\n"
        "function broken(e) e:setEventHandler({onEnterFrame = 'nosuch'}) end\n"
        "[/lua]\n"
        "[calllua function=start]\n"
        "[wait time=30]\n"
        "[calllua function=broken]\n"
        "[stop]\n");
    // Frames are 17 ms apart here: the 30 ms wait begun at 1017 ends at 1047, so tick runs at 1034
    // and 1051; at 1051 broken also names an undefined handler, whose first call is logged and
    // which then stays switched off.
    Start();
    EXPECT_EQ(Frame(), "");  // 1017: the handler is set during the frame
    EXPECT_EQ(Frame(), "Lua: tick 1\n");
    EXPECT_EQ(Frame(), "Lua: tick 2\n");  // 1051: the wait ends
    EXPECT_EQ(Frame(), "[Lua] OnEnterFrame -> nosuch(): attempt to call global 'nosuch' (a nil value)\n");
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(Frame(), "");
}

TEST_F(Lua, ClickWaitHandlersRunWhenTheWaitBeginsAndEndsAndAFailingOneIsSwitchedOff)
{
    Write("main.iet",
        "[lua]\n"
        "function cin(e) e:debug('in ' .. e:getScriptStatus()) end\n"
        "function cout(e) e:debug('out ' .. e:getScriptStatus()) error('out failed') end\n"
        "function setup(e) e:setEventHandler({onClickWaitIn = 'cin', onClickWaitOut = 'cout'}) end\n"
        "[/lua]\n"
        "[calllua function=setup]\n"
        "[@]\n"
        "[@]\n"
        "[exit]\n");
    Start();
    // getScriptStatus reads 1 as a click wait begins and 0 as it ends.
    EXPECT_EQ(Frame(), "Lua: in 1\n");
    EXPECT_EQ(Frame({LeftButton}), "Lua: out 0\n[Lua] OnClickWaitOut -> cout(): lua:3: out failed\nLua: in 1\n");
    // cout was switched off after its error, so this click logs nothing while the scenario reaches
    // exit.
    EXPECT_EQ(Frame({LeftButton}), "");
    EXPECT_TRUE(Engine().IsEnded());
}

TEST_F(Lua, GetScriptStackInsideAMacroListsTheCallerThenTheCurrentPosition)
{
    Write("macro.iet", "*show\n[calllua function=stack]\n[return]\n");
    Write("main.iet",
        "[lua]\n"
        "function stack(e)\n"
        "  local s = e:getScriptStack()\n"
        "  local n = 0\n"
        "  while s[n] do e:debug(s[n].file .. ' ' .. s[n].index) n = n + 1 end\n"
        "end\n"
        "[/lua]\n"
        "[show]\n"
        "[exit]\n");
    Start();
    // The caller resumes after [show] (block 2); the macro goes on after
    // its calllua (block 2 of macro.iet).
    EXPECT_EQ(RunToEnd(), "  Lua: main.iet 2\n  Lua: macro.iet 2\n");
}

TEST_F(Lua, GetScriptBlockOnEveryBlockType)
{
    Write("main.iet",
        "[lua]\n"
        "function blocks(e)\n"
        "  local i = 0\n"
        "  while true do\n"
        "    local b = e:getScriptBlock({file = 'main.iet', index = i})\n"
        "    if not b then break end\n"
        "    local keys = {}\n"
        "    for k, v in pairs(b.parameter) do keys[#keys + 1] = k .. '=' .. v end\n"
        "    table.sort(keys)\n"
        "    e:debug(i .. ': ' .. b.type .. ' ' .. b.line .. ' ' .. b.command .. ' ' .. table.concat(keys, ','))\n"
        "    i = i + 1\n"
        "  end\n"
        "end\n"
        "[/lua]\n"
        "[calllua function=blocks]\n"
        "[exit]\n"
        "*here\n"
        "[lyc id=bg file=sky]Some text\n"
        "[&odd]\n");
    Start();
    const std::string log = RunToEnd();
    // The chunk's text is dropped once it has run; its block has the line
    // where the chunk ends.
    EXPECT_THAT(log, HasSubstr("Lua: 0: 2 14 lua script=\n"));
    EXPECT_THAT(log, HasSubstr("Lua: 1: 2 15 calllua function=blocks\n"));
    EXPECT_THAT(log, HasSubstr(": 1 17 here \n"));
    EXPECT_THAT(log, HasSubstr(": 0 18 Some text \n"));
    EXPECT_THAT(log, HasSubstr(": 2 18 lyc file=sky,id=bg\n"));
    EXPECT_THAT(log, HasSubstr(": 3 19 "));
}

TEST_F(Lua, ALuaErrorInsideATagCalledFromLuaIsLoggedAndTheOuterFunctionGoesOn)
{
    Write("main.iet",
        "[lua]\n"
        "function outer(e) e:tag({'calllua', ['function'] = 'inner'}) e:debug('outer goes on') end\n"
        "function inner(e) error('inner failed') end\n"
        "[/lua]\n"
        "[calllua function=outer]\n"
        "[exit]\n");
    Start();
    // The inner calllua issued from Lua is reported at main.iet(0), and its error does not stop
    // outer, which goes on after e:tag returns.
    EXPECT_EQ(RunToEnd(), "main.iet(0): [Lua] lua:3: inner failed\nLua: outer goes on\n");
}

TEST_F(Lua, ErrorsAreLoggedAndTheGameGoesOn)
{
    Write("main.iet",
        "[lua]\nerror('at load')\n[/lua]\n"
        "[lua]\n"
        "function table_error(e) error({}) end\n"
        "local mt = {} mt.__tostring = function(s) error(s) end\n"
        "function error_in_error(e) error(setmetatable({}, mt)) end\n"
        "[/lua]\n"
        "[calllua function=table_error]\n"
        "[calllua function=error_in_error]\n"
        "[calllua function=nosuch]\n"
        "[debugprint data=on]\n"
        "[exit]\n");
    // An error while a chunk loads is logged at the [/lua] line, 3, and the boot goes on to the
    // next chunk.
    const std::string boot = Start();
    EXPECT_EQ(boot, "main.iet(3): [Lua] lua:2: at load\n");
    // A table error value is logged by its type, a __tostring that itself fails gives error in
    // error handling, and an undefined function gives Lua's own message; each names its calllua
    // line and the scenario still reaches debugprint.
    EXPECT_EQ(RunToEnd(),
        "main.iet(9): [Lua] (error object is a table value)\n"
        "main.iet(10): [Lua] error in error handling\n"
        "main.iet(11): [Lua] attempt to call global 'nosuch' (a nil value)\n"
        "main.iet(12): debugprint on\n");
}

TEST_F(Lua, GlobalsSurviveAResetAndHandlerNamesDoNot)
{
    Write("main.iet",
        "[lua]\n"
        "function setup(e)\n"
        "  visits = (visits or 0) + 1\n"
        "  e:debug('visit ' .. visits)\n"
        "  if visits == 1 then e:setEventHandler({onEnterFrame = 'tick'}) else e:tag('exit') end\n"
        "end\n"
        "function tick(e) e:debug('tick') end\n"
        "[/lua]\n"
        "[calllua function=setup]\n"
        "[wait time=20]\n"
        "[reset]\n");
    Start();
    // The Lua state outlives [reset]: visits reaches 2 on the second run and takes the exit
    // branch, while the tick handler set in the first run does not fire again.
    EXPECT_EQ(Frame(), "Lua: visit 1\n");
    EXPECT_EQ(Frame(), "Lua: tick\n");
    EXPECT_EQ(Frame(), "Lua: tick\n");  // the wait ends and the game resets
    // A click ends the reset's fade; the new game's script then runs.
    EXPECT_EQ(Frame({LeftButton}), "Lua: visit 2\n");
    EXPECT_TRUE(Engine().IsEnded());
}

TEST_F(Lua, EngineMethodsReadAndDriveTheInterpreter)
{
    Write("main.iet",
        "[lua]\n"
        "function probe(e)\n"
        "  e:debug(e:var('f.n + 1') .. ' ' .. e:now() .. ' ' .. tostring(e:isDown(13)) .. ' ' .. "
        "tostring(e:isDownEdge(13)))\n"
        "  local r = e:random() assert(r >= 0 and r <= 65535)\n"
        "  local p = e:getMousePoint() assert(type(p.x) == 'number' and type(p.y) == 'number')\n"
        "  e:setScriptStack({file = 'main.iet', index = 5})\n"
        "end\n"
        "[/lua]\n"
        "[var name=f.n data=41]\n"
        "[calllua function=probe]\n"
        "[debugprint data=skipped]\n"
        "[debugprint data=skipped]\n"
        "[debugprint data=landed]\n"
        "[exit]\n");
    Start();
    m_device.m_down.insert(Enter);
    EXPECT_EQ(Frame(), "Lua: 42 1017 true true\nmain.iet(13): debugprint landed\n");
}

// The whole program: a chunk, calllua, a Lua-started wait, the frame handler
// and a native extension, with the log on standard output.
TEST(LuaProgram, AScenarioUsesLuaAndANativeExtensionThroughTheProgram)
{
    TemporaryGameFolder folder;
    std::filesystem::copy_file(NAVAREL_NATIVE_PLUGIN, folder.GetPath() / "plugin.so");
    folder.WriteFile("system.ini",
        "[WINDOWS]\nWIDTH=160\nHEIGHT=120\nCHARSET=UTF-8\nDEBUG_MODE=1\nDEBUG_LEVEL=1\n"
        "SAVEPATH=save\n");
    folder.WriteFile("main.iet",
        "[lua]\n"
        "frames = 0\n"
        "function count(e) frames = frames + 1 end\n"
        "function start(e, p)\n"
        "  e:debug('start ' .. p.greeting)\n"
        "  e:setEventHandler({onEnterFrame = 'count'})\n"
        "  e:tag({'wait', time = 100})\n"
        "end\n"
        "function report(e) e:debug('frames ' .. frames .. ' native ' .. e:var('f.out')) end\n"
        "[/lua]\n"
        "[calllua function=start greeting=hello]\n"
        "[callnative module=plugin.dll method=Echo param=ok result=f.out]\n"
        "[calllua function=report]\n"
        "[exit]\n");
    // The program must exit with status 0 after 30 frames; with DEBUG_MODE 1 and DEBUG_LEVEL 1 the
    // Lua debug lines still reach standard output.
    const CommandResult result = RunCommand(
        std::string(NAVAREL_PROGRAM) + " --headless --game=" + ShellQuoted(folder.GetPath().string()) + " --frames=30");
    EXPECT_EQ(result.status, 0) << result.errors;
    // The handler runs from the frame after it was set until the 100 ms wait
    // ends: frames at 60 per second, so 6 or 7 of them.
    EXPECT_THAT(result.output, HasSubstr("Lua: start hello\n"));
    EXPECT_THAT(result.output, ::testing::ContainsRegex("Lua: frames [67] native echo:ok\n"));
}

// The test libraries are copied into the game folder the way a game ships
// them: the Linux build beside the name the scenario uses.
class CallNative : public EngineTest {
protected:
    CallNative()
    {
        std::filesystem::copy_file(NAVAREL_NATIVE_PLUGIN, m_folder.GetPath() / "plugin.so");
        std::filesystem::copy_file(NAVAREL_NATIVE_NODELETE, m_folder.GetPath() / "nodelete.so");
    }

    // Runs one callnative tag; the result variable held "old" before.
    std::pair<std::string, std::string> Call(const std::string& parameters)
    {
        // Each call rewrites main.iet and calls Start again; since f.out first holds old, an empty
        // result shows that callnative cleared it.
        Write("main.iet", "[var name=f.out data=old]\n[callnative " + parameters + " result=f.out]\n[exit]\n");
        Start();
        const std::string log = RunToEnd();
        return {Engine().GetVariables().GetString("f.out"), log};
    }
};

TEST_F(CallNative, AWindowsModuleNameLoadsTheLibraryBesideIt)
{
    // The module name matches whatever its case, a quoted param keeps its space, and no param
    // gives echo: with nothing after.
    EXPECT_EQ(Call("module=plugin.dll method=Echo param=hi"), std::make_pair(std::string("echo:hi"), std::string()));
    EXPECT_EQ(Call("module=PLUGIN.DLL method=Echo param=\"two words\""),
        std::make_pair(std::string("echo:two words"), std::string()));
    EXPECT_EQ(Call("module=plugin.so method=Echo"), std::make_pair(std::string("echo:"), std::string()));
}

TEST_F(CallNative, EveryOtherCaseSetsTheResultEmpty)
{
    // A library without "Delete" cannot take its text back (a warning, below
    // the test's debug level).
    EXPECT_EQ(Call("module=nodelete.dll method=Echo param=x"), std::make_pair(std::string(), std::string()));
    EXPECT_EQ(Call("module=plugin.dll method=Nothing"), std::make_pair(std::string(), std::string()));
    EXPECT_EQ(Call("module=plugin.dll method=Missing"),
        std::make_pair(std::string(),
            std::string("main.iet(2): [callnative module=\"plugin.dll\" method=\"Missing\"] "
                        "no such export\n")));
    EXPECT_EQ(Call("module=missing.dll method=Echo"),
        std::make_pair(std::string(),
            std::string("main.iet(2): [callnative module=\"missing.dll\"] no such library in the game folder\n")));
}

TEST_F(CallNative, LibrariesOutsideTheGameFolderAreRefused)
{
    const std::filesystem::path outside = m_folder.GetPath().parent_path() / "navarel-outside-plugin.so";
    // overwrite_existing lets the copy succeed if a file of that name already lies in the parent
    // folder; the copy is removed at the end.
    std::filesystem::copy_file(NAVAREL_NATIVE_PLUGIN, outside, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_directory(m_folder.GetPath() / "sub");
    std::filesystem::create_symlink(outside, m_folder.GetPath() / "sub" / "link.so");
    const std::string absolute = (m_folder.GetPath() / "plugin.so").string();
    struct CRefusal {
        std::string m_module;
        std::string m_reason;
    };
    // Absolute names, Windows-style or not, are refused; so are names that climb out with ..
    // through either separator, and a symlink inside the folder whose target lies outside it; a
    // system library is not found because only the game folder is searched.
    const std::vector<CRefusal> refusals {
        {absolute, "refused: a module is named relative to the game folder, not by an absolute path"},
        {"C:\\\\game\\\\plugin.dll", "refused: a module is named relative to the game folder, not by an absolute path"},
        {"../navarel-outside-plugin.so", "refused: the name leaves the game folder"},
        {"sub\\\\..\\\\..\\\\navarel-outside-plugin.so", "refused: the name leaves the game folder"},
        {"sub/link.so", "refused: the library lies outside the game folder"},
        {"libc.so.6", "no such library in the game folder"},
    };
    for (const CRefusal& refusal : refusals) {
        const auto [result, log] = Call("module=\"" + refusal.m_module + "\" method=Echo param=x");
        EXPECT_EQ(result, "") << refusal.m_module;
        // Only the reason after the closing bracket is checked, since the parameters echoed before
        // it differ per module.
        EXPECT_THAT(log, HasSubstr("] " + refusal.m_reason + "\n")) << refusal.m_module;
    }
    std::filesystem::remove(outside);
}

}  // namespace
}  // namespace navarel::test
