/*
 * Checks what the engine writes to its log: the level-3 trace of each tag, which lines each debug
 * mode and level lets through, the [debug] tag, preprocessor errors, Shift_JIS text logged as
 * UTF-8, the cut of over-long lines and the F5 reload of scripts. Each test writes scenario files,
 * sets ini values through Configure before Start, then drives frames and compares the returned log
 * text exactly.
 */
#include "EngineTestSupport.h"

namespace navarel::test {
namespace {

using Logging = EngineTest;

TEST_F(Logging, TraceShowsEachValueAsWrittenAndWhatItEvaluatedTo)
{
    // Level 3 turns the trace on: each tag is logged with its parameters in name order, not as
    // written, and each parameter that was an expression is followed by its value in parentheses;
    // lines run inside a macro are indented by two spaces.
    Configure("ini.DebugLevel", 3);
    Write("macro.iet",
        "*pause\n"
        "[wait time=$delay scenario=0]\n"
        "[return]\n"
        "*show\n"
        "[debugprint data=$$a]\n"
        "[return]\n");
    Write("main.iet", "[pause delay=500]\n[show a=b b=final]\n[exit]\n");
    Start();
    // The first frame runs up to the 500 ms wait and stops there.
    EXPECT_EQ(Frame(),
        "main.iet(1): pause delay=\"500\"\n"
        "  macro.iet(1): pause\n"
        "  macro.iet(2): wait scenario=\"0\" time=\"$delay\"(500)\n");
    std::string log;
    // The loop stops as soon as exit ends the engine, so the joined log holds only what follows
    // the wait.
    for (int frame = 0; frame < 40 && !Engine().IsEnded(); ++frame)
        log += Frame();
    // $$a reads a, the text b, as a name and takes the value of b, so debugprint prints final.
    EXPECT_EQ(log,
        "  macro.iet(3): return\n"
        "main.iet(2): show a=\"b\" b=\"final\"\n"
        "  macro.iet(4): show\n"
        "  macro.iet(5): debugprint data=\"$$a\"(final)\n"
        "  macro.iet(5): debugprint final\n"
        "  macro.iet(6): return\n"
        "main.iet(3): exit\n");
}

TEST_F(Logging, EvaluationIsTheSameWithTheTraceOff)
{
    Write("macro.iet", "*show\n[debugprint data=$$a]\n[return]\n");
    // b holds the text "$x": a result that begins with "$" is a value, not
    // another expression, whether the trace is on or off.
    Write("main.iet", "[show a=b b=\"$'$x'\"]\n[exit]\n");
    // Level 1 runs with the trace off and level 3 with it on; both must print the same evaluated
    // text.
    for (const int level : {1, 3}) {
        SCOPED_TRACE(level);
        Configure("ini.DebugLevel", level);
        Start();
        const std::string log = RunToEnd();
        EXPECT_NE(log.find("  macro.iet(2): debugprint $x\n"), std::string::npos) << log;
    }
}

TEST_F(Logging, LevelsAndModesDecideWhatIsWritten)
{
    Write("main.iet", "[debugprint level=2 data=warning]\n[nosuch]\n[exit]\n");
    // Mode 1 writes to the console: level 3 adds the trace, level 2 keeps the level-2 debugprint
    // and the errors, level 1 keeps only errors, and level 0 or mode 0 write nothing.
    const struct {
        std::int32_t mode;
        std::int32_t level;
        const char* expected;
    } cases[] = {
        {1, 3,
            "main.iet(1): debugprint data=\"warning\" level=\"2\"\n"
            "main.iet(1): debugprint warning\n"
            "main.iet(2): nosuch\n"
            "main.iet(2): [nosuch] 未知のタグ、または未定義のマクロです。\n"
            "main.iet(3): exit\n"},
        {1, 2,
            "main.iet(1): debugprint warning\n"
            "main.iet(2): [nosuch] 未知のタグ、または未定義のマクロです。\n"},
        {1, 1, "main.iet(2): [nosuch] 未知のタグ、または未定義のマクロです。\n"},
        {1, 0, ""},
        {0, 3, ""},
        // Debug mode 2 logs to the debug channel, never to the console.
        {2, 3, ""},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << testCase.mode << " level " << testCase.level);
        Configure("ini.DebugMode", testCase.mode);
        Configure("ini.DebugLevel", testCase.level);
        Start();
        EXPECT_EQ(RunToEnd(), testCase.expected);
    }
}

TEST_F(Logging, DebugTagChangesModeAndLevel)
{
    Configure("ini.DebugMode", 0);
    // The first [nosuch] runs in mode 0 and is not logged; [debug level=0] without a mode keeps
    // mode 1 but silences the third.
    Write("main.iet", "[nosuch]\n[debug mode=1 level=1]\n[nosuch]\n[debug level=0]\n[nosuch]\n[exit]\n");
    Start();
    EXPECT_EQ(RunToEnd(), "main.iet(3): [nosuch] 未知のタグ、または未定義のマクロです。\n");
    EXPECT_EQ(Engine().GetDebugMode(), 1);
    EXPECT_EQ(Engine().GetDebugLevel(), 0);
}

TEST_F(Logging, PreprocessorMessagesArePrintedAsErrors)
{
    Write("main.iet", "[&nosuch]\n[exit]\n");
    Start();
    EXPECT_EQ(RunToEnd(), "main.iet(1): 未知のプリプロセッサ &nosuch が見つかりました。無視されます。\n");
}

TEST_F(Logging, ShiftJisGameLogsInUtf8)
{
    Configure("ini.Charset", "Shift_JIS");
    // The tag name and the value are "表示" and "あ" in Shift_JIS; the
    // first has the trail byte 0x5C.
    Write("main.iet", "[\x95\x5C\x8E\xA6]\n[debugprint data=\x82\xA0]\n[exit]\n");
    Start();
    EXPECT_EQ(RunToEnd(),
        "main.iet(1): [表示] 未知のタグ、または未定義のマクロです。\n"
        "main.iet(2): debugprint あ\n");
}

TEST_F(Logging, LongLinesAreCut)
{
    Write("main.iet", "[debugprint data=" + std::string(20000, 'x') + "]\n[exit]\n");
    Start();
    const std::string log = RunToEnd();
    // The data is cut to LogLineLimit - 1 characters and a newline still ends the line.
    EXPECT_EQ(log.size(), CNavarel::LogLineLimit - 1 + 1);
    EXPECT_EQ(log.back(), '\n');
}

TEST_F(Logging, DebugReloadReadsTheScriptsAgainAndKeepsThePosition)
{
    Write("main.iet", "[call file=sub.iet]\n[debugprint data=old-main]\n[exit]\n");
    // sub.iet stops at its first click wait; after its text changes, F5 reloads every script and
    // the engine goes on at the same block position in the new text.
    Write("sub.iet", "[@]\n[debugprint data=old-sub]\n[@]\n[debugreload]\n[return]\n");
    Start();
    EXPECT_EQ(Frame(), "");
    Write("sub.iet", "[@]\n[debugprint data=new-sub]\n[@]\n[debugreload]\n[return]\n");
    const std::string messageBox =
        "デバッグ: "
        "読み込み済みのスクリプトを全て破棄し、\n現在のスクリプトを再読み込みしました。\nスクリプトを編集した場合は、\n"
        "実行位置がずれることによって、\n異常な動作になることがあります。\n";
    std::string errors;
    EXPECT_EQ(Frame({F5}, errors), "");
    EXPECT_EQ(errors, messageBox);
    EXPECT_EQ(Frame({LeftButton}), "  sub.iet(2): debugprint new-sub\n");

    // The click passes the second [@], whose [debugreload] reloads again and shows the box, and
    // [return] resumes main at its reloaded debugprint.
    Write("main.iet", "[call file=sub.iet]\n[debugprint data=new-main]\n[exit]\n");
    EXPECT_EQ(Frame({LeftButton}, errors), "main.iet(2): debugprint new-main\n");
    EXPECT_EQ(errors, messageBox);
}

TEST_F(Logging, ReloadKeyNeedsTheDebugMode)
{
    Configure("ini.DebugMode", 0);
    Write("main.iet", "[@]\n[exit]\n");
    Start();
    Frame();
    std::string errors;
    // With debug mode 0, F5 neither reloads nor shows the message box.
    Frame({F5}, errors);
    EXPECT_EQ(errors, "");
}

}  // namespace
}  // namespace navarel::test
