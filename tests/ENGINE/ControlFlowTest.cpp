/*
 * Drives whole scripts through EngineTest: Write puts .iet files in the temporary game folder,
 * Start boots an engine on main.iet, and Frame or RunToEnd advance it and return the captured log,
 * which each test compares line for line. Covered here are call and return across files, macro
 * scopes and macro file search order, nested conditions and loops, the tag tag, failed jumps,
 * unknown tags, event actions during a click wait, and two runaway cases. Log lines name file and
 * line and are indented two spaces per call depth, so "    sub.iet(6)" ran two calls deep.
 */
#include "EngineTestSupport.h"

namespace navarel::test {
namespace {

using ControlFlow = EngineTest;

TEST_F(ControlFlow, CallIntoAnotherFileReturnsAfterTheCallWithItsScopeClosed)
{
    // The quoted "back $depth" is logged as written, and the first line of sub.iet never runs
    // because the call enters at *entry.
    Write("main.iet",
        "[debugprint data=start]\n"
        "[call file=sub.iet label=entry]\n"
        "[debugprint data=\"back $depth\"]\n"
        "[exit]\n");
    Write("sub.iet",
        "[debugprint data=ignored]\n"
        "*entry\n"
        "[call label=inner]\n"
        "[return]\n"
        "*inner\n"
        "[debugprint data=inner]\n"
        "[return]\n");
    Start();
    EXPECT_EQ(RunToEnd(),
        "main.iet(1): debugprint start\n"
        "    sub.iet(6): debugprint inner\n"
        "main.iet(3): debugprint back $depth\n");
    // After [exit] no call frames and no variable scopes remain.
    EXPECT_TRUE(Engine().IsEnded());
    EXPECT_EQ(Engine().GetCallDepth(), 0u);
    EXPECT_EQ(Engine().GetVariables().GetScopeCount(), 0u);
}

TEST_F(ControlFlow, MacroParametersAreLocalToTheMacro)
{
    Write("macro.iet",
        "*greet\n"
        "[debugprint data=$who]\n"
        "[inner]\n"
        "[return]\n"
        "*inner\n"
        "[debugprint data=$who]\n"
        "[return]\n");
    Write("main.iet",
        "[greet who=Ann]\n"
        "[debugprint data=$who]\n"
        "[exit]\n");
    Start();
    // The inner macro's scope has no "who", and lookups never see an outer
    // scope; after the macro the name is unknown (an unknown variable reads
    // as 0).
    EXPECT_EQ(RunToEnd(),
        "  macro.iet(2): debugprint Ann\n"
        "    macro.iet(6): debugprint 0\n"
        "main.iet(2): debugprint 0\n");
}

TEST_F(ControlFlow, MacroFilesAreSearchedInOrderAndMacroaddAddsOnce)
{
    Write("macro.iet", "*first\n[debugprint data=macro]\n[return]\n");
    // more.iet also defines *first, but macro.iet is searched first, so "shadowed" never prints.
    Write("more.iet", "*second\n[debugprint data=more]\n[return]\n*first\n[debugprint data=shadowed]\n[return]\n");
    Write("main.iet",
        "[macroadd file=more.iet]\n"
        "[macroadd file=more.iet]\n"
        "[first]\n"
        "[second]\n"
        "[macrodel file=more.iet]\n"
        "[second]\n"
        "[exit]\n");
    Start();
    // Adding more.iet twice lists it once, so a single [macrodel] removes it and the later
    // [second] is reported as an unknown tag or undefined macro.
    EXPECT_EQ(RunToEnd(),
        "  macro.iet(2): debugprint macro\n"
        "  more.iet(2): debugprint more\n"
        "main.iet(6): [second] 未知のタグ、または未定義のマクロです。\n");
    // Only macro.iet is left in the list after the delete.
    EXPECT_EQ(Engine().GetMacroFiles(), std::vector<std::string> {"macro.iet"});
}

TEST_F(ControlFlow, NestedIfElseifElse)
{
    Write("macro.iet",
        "*choose\n"
        "[if estimate=\"$x==1\"]\n"
        "  [if estimate=$y][debugprint data=one-y][else][debugprint data=one-not-y][/if]\n"
        "[elseif estimate=\"$x==2\"]\n"
        "  [debugprint data=two]\n"
        "  [if estimate=1][debugprint data=two-nested][elseif estimate=1][debugprint data=never][/if]\n"
        "[elseif estimate=\"$x==3\"]\n"
        "  [debugprint data=three]\n"
        "[else]\n"
        "  [debugprint data=other]\n"
        "[/if]\n"
        "[debugprint data=after]\n"
        "[return]\n");
    const struct {
        const char* main;
        const char* expected;
    } cases[] = {
        {"[choose x=1 y=1]", "one-y"},
        {"[choose x=1 y=0]", "one-not-y"},
        {"[choose x=2]", "two two-nested"},
        {"[choose x=3]", "three"},
        {"[choose x=4]", "other"},
    };
    // Each case rewrites main.iet and boots a fresh engine; every run ends with "after", printed
    // once the [if] chain closes.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.main);
        Write("main.iet", std::string(testCase.main) + "\n[exit]\n");
        Start();
        std::string printed;
        const std::string fullLog = RunToEnd();
        // Keeps only the last space-separated word of each log line, so "  macro.iet(2):
        // debugprint one-y" adds "one-y "; with x=2 the words build "two two-nested after ".
        for (std::string_view log = fullLog; !log.empty();) {
            const std::size_t end = log.find('\n');
            const std::string_view line = log.substr(0, end);
            printed += std::string(line.substr(line.rfind(' ') + 1)) + " ";
            log.remove_prefix(end + 1);
        }
        EXPECT_EQ(printed, std::string(testCase.expected) + " after ");
    }
}

TEST_F(ControlFlow, LoopReevaluatesItsEstimateAndSkipsNestedLoopsWhenFalse)
{
    // The false inner loop holds a nested loop with its own [/loop]; skipping has to count that
    // nesting, or the first [/loop] would close the outer one and "never" would print.
    Write("main.iet",
        "[loop estimate=$t.go]\n"
        "[debugprint data=round]\n"
        "[loop estimate=0][loop estimate=1][/loop][debugprint data=never][/loop]\n"
        "[@]\n"
        "[/loop]\n"
        "[debugprint data=done]\n"
        "[exit]\n");
    Start();
    Engine().GetVariables().SetInt("t.go", 1);
    // The first pass prints "round" and stops at the [@] click wait.
    EXPECT_EQ(Frame(), "main.iet(2): debugprint round\n");
    // The click ends the wait; [/loop] re-evaluates $t.go, which is still 1, so the body runs
    // again.
    EXPECT_EQ(Frame({LeftButton}), "main.iet(2): debugprint round\n");
    Engine().GetVariables().SetInt("t.go", 0);
    EXPECT_EQ(Frame({LeftButton}), "main.iet(6): debugprint done\n");
    EXPECT_TRUE(Engine().IsEnded());
}

TEST_F(ControlFlow, EndLoopWithoutLoopEndsTheFile)
{
    Write("main.iet", "[/loop]\n[debugprint data=never]\n");
    Start();
    EXPECT_EQ(RunToEnd(), "");
    EXPECT_TRUE(Engine().IsEnded());
}

TEST_F(ControlFlow, TagExecutesTheBlockItsCommaFormDescribes)
{
    // Level 3 logs each tag as it runs, including the tag a [tag] builds, before that tag's own
    // output.
    Configure("ini.DebugLevel", 3);
    Write("main.iet",
        "[tag data=\"debugprint,data,a\\\\,b\"]\n"
        "[tag data=\"\\\\\\\\,some text\"]\n"
        "[tag data=\"*,label\"]\n"
        "[tag data=\"debugprint,data\"]\n"
        "[tag data=\"\\\\\\\\\"]\n"
        "[tag]\n"
        "[tag data=\"jump,label,end\"]\n"
        "[debugprint data=skipped]\n"
        "*end\n"
        "[exit]\n");
    Start();
    EXPECT_EQ(RunToEnd(),
        "main.iet(1): tag data=\"debugprint,data,a\\,b\"\n"
        "main.iet(1): debugprint data=\"a,b\"\n"
        "main.iet(1): debugprint a,b\n"
        "main.iet(2): tag data=\"\\\\,some text\"\n"
        "main.iet(2): some text\n"
        "main.iet(3): tag data=\"*,label\"\n"
        "main.iet(3): label\n"
        "main.iet(4): tag data=\"debugprint,data\"\n"
        "main.iet(4): パラメータが不正です。\n"
        "main.iet(5): tag data=\"\\\\\"\n"
        "main.iet(5): パラメータが不正です。\n"
        "main.iet(6): tag\n"
        "main.iet(6): パラメータが不正です。\n"
        "main.iet(7): tag data=\"jump,label,end\"\n"
        "main.iet(7): jump label=\"end\"\n"
        "main.iet(9): end\n"
        "main.iet(10): exit\n");
}

TEST_F(ControlFlow, JumpAndCallFailuresAreLoggedAndExecutionGoesOn)
{
    // [jump file=sub] has no extension yet lands in sub.iet, as the later log lines show.
    Write("main.iet",
        "[jump file=missing.iet label=x]\n"
        "[call label=nowhere]\n"
        "[jump file=sub]\n"
        "[debugprint data=never]\n");
    Write("sub.iet", "[jump label=gone]\n[debugprint data=sub][exit]\n");
    Start();
    // Without a file the label is looked for in the current file, which the
    // message names.
    EXPECT_EQ(RunToEnd(),
        "main.iet(1): [jump file=\"missing.iet\" label=\"x\"] 指定された場所は見つかりません。\n"
        "main.iet(2): [call file=\"main.iet\" label=\"nowhere\"] 指定された場所は見つかりません。\n"
        "sub.iet(1): [jump file=\"sub.iet\" label=\"gone\"] 指定された場所は見つかりません。\n"
        "sub.iet(2): debugprint sub\n");
    EXPECT_EQ(Engine().GetCaret().m_file, "sub.iet");
    EXPECT_EQ(Engine().GetCallDepth(), 0u);
}

TEST_F(ControlFlow, UnknownTagIsReportedOnceWithFileAndLine)
{
    Write("main.iet", "\n[nosuchtag a=1]\n[notatag id=bg]\n[debugprint data=goes-on]\n");
    Start();
    EXPECT_EQ(RunToEnd(),
        "main.iet(2): [nosuchtag] 未知のタグ、または未定義のマクロです。\n"
        "main.iet(3): [notatag] 未知のタグ、または未定義のマクロです。\n"
        "main.iet(4): debugprint goes-on\n");
}

TEST_F(ControlFlow, EndOfFileReturnsToTheCallerOrEndsTheScript)
{
    // sub.iet has no [return]: running off its end returns to the caller, and main.iet running off
    // its end ends the script.
    Write("main.iet", "[call file=sub.iet]\n[debugprint data=back]\n");
    Write("sub.iet", "[debugprint data=sub]\n");
    Start();
    EXPECT_EQ(RunToEnd(), "  sub.iet(1): debugprint sub\nmain.iet(2): debugprint back\n");
    EXPECT_TRUE(Engine().IsEnded());
}

TEST_F(ControlFlow, ReturnFromACallMadeDuringAClickWaitRestoresTheWait)
{
    Write("main.iet", "[@]\n[debugprint data=after-click]\n[exit]\n*event\n[debugprint data=event]\n[return]\n");
    Start();
    Frame();
    ASSERT_EQ(State(), CNavarel::WaitState::ClickWait);
    // With call set, the label runs as a call made during the click wait; RunEventAction returns
    // false and the engine switches to Running at once.
    CScriptBlock action(CScriptBlock::Type::Tag, 0, "setonpush", {{"label", "event"}, {"call", "1"}});
    EXPECT_FALSE(Engine().RunEventAction(action));
    EXPECT_EQ(State(), CNavarel::WaitState::Running);
    EXPECT_EQ(Frame(), "  main.iet(5): debugprint event\n");
    // Returning from the event puts the click wait back, so a frame without a click prints
    // nothing.
    EXPECT_EQ(State(), CNavarel::WaitState::ClickWait);
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(Frame({LeftButton}), "main.iet(2): debugprint after-click\n");
}

TEST_F(ControlFlow, EventActionWithHandlerQueuesTheTagUntilTheWaitEnds)
{
    Write("main.iet", "[@]\n[debugprint data=next]\n[exit]\n");
    Start();
    Frame();
    CScriptBlock action(CScriptBlock::Type::Tag, 7, "setonpush", {{"handler", "debugprint"}, {"data", "queued"}});
    EXPECT_FALSE(Engine().RunEventAction(action));
    EXPECT_EQ(Frame(), "");
    // The click ends the wait; the queued tag runs before the line after [@].
    EXPECT_EQ(Frame({LeftButton}), "main.iet(7): debugprint queued\nmain.iet(2): debugprint next\n");
    // An empty block gives true from RunEventAction.
    EXPECT_TRUE(Engine().RunEventAction(CScriptBlock()));
}

TEST_F(ControlFlow, PrintBecomesText)
{
    Configure("ini.DebugLevel", 3);
    Write("main.iet", "[print data=shown]\n[exit]\n");
    Start();
    // Only the tags themselves appear at level 3; the print tag writes nothing of its own to the
    // log.
    EXPECT_EQ(RunToEnd(), "main.iet(1): print data=\"shown\"\nmain.iet(2): exit\n");
}

}  // namespace
}  // namespace navarel::test

namespace navarel::test {
namespace {

using Runaway = EngineTest;

TEST_F(Runaway, ALoopThatNeverWaitsEndsEachFrameAndIsReportedOnce)
{
    Configure("ini.DebugLevel", 2);
    // Level 2 is needed for the runaway report; the reported block count is not checked, only the
    // text around it.
    Write("main.iet", "[debugprint data=start]\n*again\n[jump label=again]\n");
    Start();
    const std::string first = Frame();
    EXPECT_TRUE(first.starts_with("main.iet(1): debugprint start\nmain.iet(3): the script ran ")) << first;
    EXPECT_TRUE(first.ends_with(" blocks without waiting\n")) << first;
    // After the report, frames keep ending without output while the state stays Running, so the
    // endless jump never blocks a frame.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(Frame(), "") << "reported once, and every frame ends";
    EXPECT_EQ(State(), CNavarel::WaitState::Running);
}

TEST_F(Runaway, AMacroThatCallsItselfEndsAndTheScriptGoesOnAfterTheFirstCall)
{
    Write("macro.iet", "*recurse\n[recurse]\n[return]\n");
    Write("main.iet", "[recurse]\n[debugprint data=after]\n[exit]\n");
    // The call depth limit is 4096; reaching it unwinds every nested call and resumes after the
    // first [recurse] in main.iet, leaving no call frames or scopes.
    Start();
    // The report is indented by the call depth it was made at.
    EXPECT_EQ(RunToEnd(),
        std::string(2 * 4096, ' ') +
            "macro.iet(2): [recurse] calls nested 4096 deep without returning: they end, and the script goes on "
            "after the first\n"
            "main.iet(2): debugprint after\n");
    EXPECT_EQ(Engine().GetCallDepth(), 0u);
    EXPECT_EQ(Engine().GetVariables().GetScopeCount(), 0u);
}

}  // namespace
}  // namespace navarel::test
