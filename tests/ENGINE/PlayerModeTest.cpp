// The player's modes in whole scenarios driven by scripted keys, clicks and
// wheel notches: automode, command and control skip, hide mode, the backlog
// view and the right-click menu, with their event blocks.
#include "LayerTestSupport.h"
#include "SoundTestSupport.h"

#include "DISPLAY/CTweenRegistry.h"
#include "ENGINE/CEventTags.h"
#include "ENGINE/CModeTags.h"
#include "ENGINE/CTextTags.h"
#include "FILE/CSerializer.h"
#include "TEXT/CBackLog.h"

#include <filesystem>

namespace navarel::test {
namespace {

using State = CNavarel::WaitState;

// Input codes passed to Frame along with the support header's LeftButton, Space, Enter, Shift and
// Control. Each wheel code is one notch, so one Frame call with WheelUp moves the backlog by one
// page.
constexpr int RightButton = 2;
constexpr int KeyA = 65;
constexpr int WheelUp = 136;
constexpr int WheelDown = 137;

// Copies the 16-pixel test font into the game folder before each test, so scripts that use
// face=NavarelTest size=16 can lay out text.
class PlayerModes : public LayerEngineTest {
protected:
    PlayerModes()
    {
        std::filesystem::copy_file(std::filesystem::path(NAVAREL_TEST_DATA) / "TEXT" / "NavarelTest_16.rft",
            m_folder.GetPath() / "NavarelTest_16.rft");
    }
    // The engine is destroyed first, and then the shared tween registry is emptied, so that no
    // fade started in one test is still registered when the next test begins.
    ~PlayerModes() override
    {
        m_engine.reset();
        CTweenRegistry::GetInstance().DeleteAllTweens();
    }

    // Writes the script as main.iet, starts the engine and returns the log from Start.
    std::string StartWith(const std::string& script)
    {
        Write("main.iet", script);
        return Start();
    }
    // Joins the logs of count frames, so an empty result means none of those frames printed
    // anything.
    std::string Frames(int count)
    {
        std::string log;
        for (int frame = 0; frame < count; ++frame)
            log += Frame();
        return log;
    }
    // Lets the layer fades of the frames so far run to their end.
    void FinishFades()
    {
        // Updating at the current time and again 1100 ms later brings any fade of up to 1100 ms to
        // its end value. The advanced m_now also carries into later frames.
        CTweenRegistry::GetInstance().UpdateTweens(m_now);
        m_now += 1100;
        CTweenRegistry::GetInstance().UpdateTweens(m_now);
    }
    std::int32_t Variable(const char* name) { return Engine().GetVariables().GetInt(name); }
    CModeTags& Modes() { return Engine().GetModes(); }
};

TEST_F(PlayerModes, AutomodeAdvancesAfterItsWaitShowsItsIndicatorAndStopsAtStop)
{
    // The indicator layer starts hidden. The automode in and out event blocks call their labels,
    // and each automode click wait lasts 100 ms.
    StartWith("[lyc id=auto file=ring][lyprop id=auto visible=0][flip]\n"
              "[automode layer=auto]\n"
              "[setonautomodein label=in call=1][setonautomodeout label=out call=1]\n"
              "[var name=s.automodewait data=100]\n"
              "[debugprint data=one][@]\n"
              "[debugprint data=two][@]\n"
              "[stop]\n"
              "*in\n[debugprint data=in][return]\n"
              "*out\n[debugprint data=out][return]\n");
    EXPECT_EQ(Frame(), "main.iet(5): debugprint one\n");
    // The key ends the frame; the event block's call runs in the next one.
    EXPECT_EQ(Frame({KeyA}), "");
    EXPECT_TRUE(Modes().IsAutomode());
    EXPECT_EQ(Variable("s.status.automode"), 1);
    EXPECT_TRUE(Layer("auto")->GetVisible()) << "the indicator shows while automode is on";
    // The two leading spaces mark one call level, so this line comes from the in block that the
    // event called.
    EXPECT_EQ(Frame(), "  main.iet(9): debugprint in\n");
    // The deadline is set at the next frame (1068) and ends the wait 100 ms
    // later, at the frame of 1170.
    EXPECT_EQ(Frames(6), "");
    // The wait that started with the frame of 1068 ends here, so the second line of text shows
    // without any key.
    EXPECT_EQ(Frame(), "main.iet(6): debugprint two\n");
    // In these frames the deadline passes again and [stop] runs. That ends automode, and the out
    // block prints at one call level.
    EXPECT_EQ(Frames(8), "  main.iet(11): debugprint out\n") << "\"stop\" ends automode";
    EXPECT_FALSE(Modes().IsAutomode());
    EXPECT_EQ(Variable("s.status.automode"), 0);
    EXPECT_FALSE(Layer("auto")->GetVisible());
    EXPECT_EQ(State(), State::Stopped);
}

TEST_F(PlayerModes, AutomodeStopsByAnyKeyOrOnlyByKeysThatDoNotAdvance)
{
    // With stopbyclick=1, both a click and Space stop automode. With 0, a click only advances the
    // wait and prints "two", while Space still stops it.
    const struct {
        const char* stopByClick;
        std::initializer_list<int> keys;
        bool stops;
        const char* log;
    } cases[] = {
        {"1", {LeftButton}, true, ""},
        {"1", {Space}, true, ""},
        {"0", {LeftButton}, false, "main.iet(3): debugprint two\n"},
        {"0", {Space}, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("stopbyclick=") + c.stopByClick + " key " + std::to_string(*c.keys.begin()));
        // A wait of 100000 ms and stopbystop=0 keep automode on for the whole case, so only the
        // scripted key can change it. The exec turns it on from inside the script.
        StartWith(std::string("[automode stopbyclick=") + c.stopByClick +
            " stopbystop=0][var name=s.automodewait data=100000]\n"
            "[debugprint data=one][exec command=automode][@]\n"
            "[debugprint data=two][@]\n");
        Frames(3);
        ASSERT_TRUE(Modes().IsAutomode());
        EXPECT_EQ(Frame(c.keys), c.log);
        EXPECT_EQ(Modes().IsAutomode(), !c.stops);
    }
}

TEST_F(PlayerModes, AutomodeNeedsToBeAllowedUnlessForcedAndDisallowingEndsIt)
{
    // At the first wait the A key is ignored. Enter then reaches the exec, which turns automode on
    // despite allow=0. The wait of 0 lets the second click wait pass at once, and then the second
    // [automode allow=0] ends automode at the third wait.
    StartWith("[var name=s.automodewait data=0][automode allow=0][@][exec command=automode][@][automode allow=0][@]");
    Frame();
    Frame({KeyA});
    EXPECT_FALSE(Modes().IsAutomode()) << "the A key needs automode to be allowed";
    Frame({Enter});
    EXPECT_TRUE(Modes().IsAutomode()) << "exec forces it on";
    Frames(3);
    EXPECT_FALSE(Modes().IsAutomode()) << "the second click wait went by, then automode was disallowed";
    EXPECT_EQ(State(), State::ClickWait);
}

TEST_F(PlayerModes, CommandSkipRunsThroughReadTextAndEndsAtUnreadText)
{
    // The first round reads the loop; the second is skipped until the
    // unread part after it.
    const char* script = "*again\n"
                         "[debugprint data=round][@]\n"
                         "[if estimate=\"$f.round > 0\"][jump label=fresh][/if]\n"
                         "[var name=f.round data=1][jump label=again]\n"
                         "*fresh\n"
                         "[debugprint data=fresh][@]\n"
                         "[debugprint data=more][@]\n"
                         "[stop]\n";
    // The same script runs twice, once with unread skipping off and once with it on. Each run
    // restarts the engine, so the read marks start fresh.
    for (const bool unread : {false, true}) {
        SCOPED_TRACE(unread ? "unread allowed" : "unread not allowed");
        StartWith(std::string(unread ? "[skip unread=1]\n" : "[skip unread=0]\n") + script);
        Frame();
        // Enter passes the first wait. f.round is still 0, so the script sets it to 1 and jumps
        // back, printing "round" a second time at a wait that has already been read.
        EXPECT_EQ(Frame({Enter}), "main.iet(3): debugprint round\n");
        // Shift starts command skip at that read wait. The next frame skips it and reaches the
        // unread "fresh" text.
        EXPECT_EQ(Frame({Shift}), "");
        EXPECT_TRUE(Engine().IsCommandSkip());
        EXPECT_TRUE(Engine().IsSkipping());
        EXPECT_EQ(Variable("s.status.commandskip"), 1);
        EXPECT_EQ(Frame(), "main.iet(7): debugprint fresh\n");
        if (unread) {
            EXPECT_TRUE(Engine().IsCommandSkip()) << "unread text is skipped too";
            EXPECT_EQ(Frame(), "main.iet(8): debugprint more\n");
            EXPECT_EQ(Frame({Enter}), "") << "any key ends command skip";
        } else {
            EXPECT_EQ(Frame(), "");
        }
        EXPECT_FALSE(Engine().IsCommandSkip());
        EXPECT_EQ(Variable("s.status.commandskip"), 0);
    }
}

TEST_F(PlayerModes, ControlSkipLastsWhileCtrlIsHeldAndOnlyWhenAllowed)
{
    StartWith("[setoncontrolskipin label=in call=1][setoncontrolskipout label=out call=1]\n"
              "[@][@][@][@][@][@][@][@][@][@]\n"
              "*in\n[debugprint data=in][return]\n"
              "*out\n[debugprint data=out][return]\n");
    Frame();
    // Holding Ctrl is modelled by the device's set of held keys rather than by a key event, so
    // control skip lasts as long as Control stays in the set.
    m_device.m_down.insert(Control);
    EXPECT_EQ(Frame(), "  main.iet(4): debugprint in\n");
    EXPECT_TRUE(Engine().IsSkipping()) << "the frame loop stops pacing frames meanwhile";
    // The caret index is taken now so the test can show that later frames moved past click waits
    // without any key.
    const std::int32_t index = Engine().GetCaret().m_index;
    Frames(2);
    EXPECT_GT(Engine().GetCaret().m_index, index) << "click waits pass by themselves";
    m_device.m_down.erase(Control);
    EXPECT_EQ(Frame(), "  main.iet(6): debugprint out\n");
    EXPECT_FALSE(Engine().IsSkipping());

    // In a fresh run with allow=0, the held key changes nothing and the first click wait stays.
    StartWith("[skip allow=0][@][@]");
    m_device.m_down.insert(Control);
    Frames(2);
    EXPECT_FALSE(Engine().IsControlSkip());
    m_device.m_down.erase(Control);
    EXPECT_EQ(State(), State::ClickWait);
}

TEST_F(PlayerModes, HideModeFadesTheHideListAndBringsItBack)
{
    // hide window=win puts the layer win on the hide list, which fades out when hide mode begins.
    StartWith("[lyc id=win file=ring][flip]\n"
              "[hide window=win]\n"
              "[setonhidein label=in call=1][setonhideout label=out call=1]\n"
              "[@]\n"
              "[debugprint data=after][stop]\n"
              "*in\n[debugprint data=in][return]\n"
              "*out\n[debugprint data=out][return]\n");
    Frame();
    // Space opens hide mode at the click wait. The in block runs at the start of the next frame.
    EXPECT_EQ(Frame({Space}), "");
    EXPECT_EQ(Frame(), "  main.iet(7): debugprint in\n");
    EXPECT_EQ(State(), State::Hidden);
    FinishFades();
    EXPECT_EQ(Layer("win")->GetAlpha(), 0);
    EXPECT_EQ(Frames(3), "") << "hide mode waits for a key";
    EXPECT_EQ(State(), State::Hidden);
    EXPECT_EQ(Frame({LeftButton}), "");
    EXPECT_EQ(Frame(), "  main.iet(9): debugprint out\n");
    EXPECT_EQ(State(), State::ClickWait) << "the click that ended hide mode did not advance";
    FinishFades();
    EXPECT_EQ(Layer("win")->GetAlpha(), 255);
    // Only this Enter advances the original click wait, which the hide round trip left in place.
    EXPECT_EQ(Frame({Enter}), "main.iet(5): debugprint after\n");
}

TEST_F(PlayerModes, HideNeedsToBeAllowedOrRequested)
{
    // With allow=0, Space does nothing at the first wait. Enter reaches [exec command=hide], which
    // asks for hide mode anyway.
    StartWith("[hide allow=0][@][exec command=hide][debugprint data=on][@]");
    Frame();
    Frame({Space});
    EXPECT_EQ(State(), State::ClickWait);
    EXPECT_EQ(Frame({Enter}), "");
    EXPECT_EQ(State(), State::TimedWait) << "exec pauses until the next frame";
    EXPECT_EQ(Frame(), "main.iet(1): debugprint on\n");
    Frame();
    EXPECT_EQ(State(), State::Hidden) << "the request is served at the next click wait";
}

TEST_F(PlayerModes, BacklogOpensWithTheWheelPagesToBothEndsAndClosesPastTheNewestPage)
{
    // The message area is 64 by 48, and backlog hide=win fades win while the backlog is open.
    StartWith("[lyc id=win file=ring][flip]\n"
              "[font face=NavarelTest size=16 rubysize=8 width=64 height=48]\n"
              "[setonbacklogin label=in call=1][setonbacklogout label=out call=1]\n"
              "[backlog hide=win]A[@][rp]B[@][rp]C[@]\n"
              "[debugprint data=after][stop]\n"
              "*in\n[debugprint data=in][return]\n"
              "*out\n[debugprint data=out][return]\n");
    Frame();
    Frame({Enter});
    Frame({Enter});
    CBackLog& backlog = Engine().GetText().GetBackLog();
    // Each of the two [rp] passed by the Enters added one page, which gives indexes 0 and 1.
    ASSERT_EQ(backlog.GetPageCount(), 2u);
    EXPECT_EQ(Frame({WheelUp}), "");
    EXPECT_TRUE(backlog.IsShown());
    EXPECT_EQ(backlog.GetPageIndex(), 1) << "the newest page first";
    EXPECT_EQ(Frame(), "  main.iet(7): debugprint in\n");
    EXPECT_EQ(State(), State::Backlog);
    FinishFades();
    EXPECT_EQ(Layer("win")->GetAlpha(), 0);
    Frame({WheelUp});
    EXPECT_EQ(backlog.GetPageIndex(), 0);
    Frame({WheelUp});
    EXPECT_EQ(backlog.GetPageIndex(), 0) << "nothing is older than the oldest page";
    Frame({WheelDown});
    EXPECT_EQ(backlog.GetPageIndex(), 1);
    EXPECT_EQ(State(), State::Backlog);
    // A WheelDown on the newest page, index 1, closes the backlog instead of paging. The out block
    // and the fade-in follow in the next frames.
    EXPECT_EQ(Frame({WheelDown}), "");
    EXPECT_FALSE(backlog.IsShown());
    EXPECT_EQ(Frame(), "  main.iet(9): debugprint out\n");
    EXPECT_EQ(State(), State::ClickWait);
    FinishFades();
    EXPECT_EQ(Layer("win")->GetAlpha(), 255);
    EXPECT_EQ(Frame({Enter}), "main.iet(5): debugprint after\n");
}

TEST_F(PlayerModes, BacklogClosesByItsKeyAndDoesNotOpenEmptyOrUnallowed)
{
    // At the first wait no page exists yet. The first Enter clears the backlog, and the second
    // passes [rp], which gives one page. The last Enter reaches [backlog allow=0].
    StartWith("[font face=NavarelTest size=16 rubysize=8 width=64 height=48][backlog]A[@][backlog clear=1][@][rp]"
              "[@][backlog allow=0][@]");
    Frame();
    Frame({WheelUp});
    EXPECT_EQ(State(), State::ClickWait) << "no page yet";
    Frame({Enter});
    Frame({Enter});
    Frame({WheelUp});
    ASSERT_EQ(State(), State::Backlog);
    // The right button closes the open backlog and goes back to the same click wait.
    Frame({RightButton});
    EXPECT_EQ(State(), State::ClickWait);
    Frame({Enter});
    Frame({WheelUp});
    EXPECT_EQ(State(), State::ClickWait) << "the backlog is not allowed";
}

TEST_F(PlayerModes, HideModeAndTheBacklogEndAsTheirKeysWouldForTheClosingStep)
{
    // Both modes are enabled, and after one Enter the [rp] has stored a page. This lets Space open
    // hide mode and WheelUp open the backlog at the same wait.
    StartWith("[font face=NavarelTest size=16 rubysize=8 width=64 height=48][backlog][hide]A[@][rp]B[@]");
    Frame();
    Frame({Enter});
    for (const int key : {Space, WheelUp}) {
        Frame({key});
        ASSERT_NE(State(), State::ClickWait) << key;
        // Whichever mode is open, leaving it returns to the click wait exactly as its closing key
        // would, and the backlog ends up hidden.
        Modes().LeaveHideOrBacklog();
        EXPECT_EQ(State(), State::ClickWait) << key;
        EXPECT_FALSE(Engine().GetText().GetBackLog().IsShown());
    }
    Modes().LeaveHideOrBacklog();
    EXPECT_EQ(State(), State::ClickWait) << "nothing to leave";
}

TEST_F(PlayerModes, ExecSkipTogglesCommandSkipEvenWhenSkippingIsNotAllowed)
{
    // The first exec turns command skip on. Because skip allow=0, the waits are not passed. The
    // second exec turns it on again after a key stopped it, and the third names an unknown
    // command.
    StartWith("[skip allow=0 unread=1][exec command=skip][@][exec command=skip][@][exec command=nothing][@]");
    Frame();
    EXPECT_TRUE(Engine().IsCommandSkip());
    EXPECT_FALSE(Engine().IsSkipping()) << "skipping is not allowed";
    Frame();
    Frame({Enter});
    EXPECT_FALSE(Engine().IsCommandSkip()) << "any key stops command skip, and the frame ends there";
    EXPECT_EQ(State(), State::ClickWait);
    Frame({Enter});
    EXPECT_TRUE(Engine().IsCommandSkip());
    Frame();
    Frame({Enter});
    // The unknown command is reported in the log of the frame that reaches it.
    EXPECT_NE(Frame({Enter}).find("[exec command=\"nothing\"] is no command of exec"), std::string::npos);
}

TEST_F(PlayerModes, RightClickMenuIsLeftThroughLeaveBackIntoTheSameWait)
{
    // The menu prints, calls *deeper and stops there. The *leave label holds the lines that run
    // when the menu is left.
    Write("rclick.iet",
        "[debugprint data=menu]\n"
        "[call label=deeper]\n"
        "*leave\n"
        "[debugprint data=leaving]\n"
        "[return]\n"
        "*deeper\n"
        "[debugprint data=deeper][stop]\n");
    StartWith("[rclick]\n[debugprint data=waiting][@]\n[debugprint data=after][exit]\n");
    EXPECT_EQ(Frame(), "main.iet(2): debugprint waiting\n");
    // The right click runs rclick.iet at one call level, and *deeper runs at two.
    EXPECT_EQ(Frame({RightButton}), "  rclick.iet(1): debugprint menu\n    rclick.iet(7): debugprint deeper\n");
    EXPECT_EQ(Modes().GetSettings().rightClickDepth, 1);
    // A right click inside the menu resumes at *leave at the menu's own level. The deeper call is
    // dropped, and the return lands back in the main click wait with no calls left.
    EXPECT_EQ(Frame({RightButton}), "  rclick.iet(4): debugprint leaving\n");
    EXPECT_FALSE(Modes().GetSettings().inRightClickMenu);
    EXPECT_EQ(State(), State::ClickWait);
    EXPECT_EQ(Engine().GetCallDepth(), 0u);
    EXPECT_EQ(Frame({Enter}), "main.iet(3): debugprint after\n");
}

TEST_F(PlayerModes, RightClickNeedsTheMenuOnAndExecServesItAtTheNextClickWait)
{
    Write("menu.iet", "[debugprint data=menu][return]\n");
    StartWith("[rclick allow=0 file=menu.iet]\n"
              "[@]\n"
              "[exec command=rclick]\n"
              "[debugprint data=\"going on\"][@]\n");
    Frame();
    // Because allow=0, the right click at the first wait has no effect.
    EXPECT_EQ(Frame({RightButton}), "");
    EXPECT_EQ(Frame({Enter}), "");
    EXPECT_EQ(State(), State::TimedWait);
    EXPECT_EQ(Frame(), "main.iet(4): debugprint going on\n") << "the script goes on until it waits";
    // The exec's request waits until the script reaches its next click wait, then opens the menu
    // file at one call level.
    EXPECT_EQ(Frame(), "  menu.iet(1): debugprint menu\n");
    EXPECT_EQ(State(), State::ClickWait);
}

TEST_F(PlayerModes, ASaveSlotKeepsTheModeSettingsEventBlocksAndKeyEvents)
{
    // Sets the automode indicator, sync list and stop rule, skip limits, the menu file, a
    // two-layer hide list, one event block, and a key event for code 75.
    StartWith("[automode layer=ind stopbyclick=0 syncse=voice,sigh][skip allow=0 unread=1][rclick file=menu.iet]"
              "[hide window=win,name][setonhidein label=hidden call=1][setonpush key=75 label=pushed][stop]");
    Frame();
    constexpr SlotSection Sections[] = {SlotSection::AutomodeIndicators, SlotSection::SkipAllowed,
        SlotSection::RightClick, SlotSection::Automode, SlotSection::HideMode, SlotSection::EventBlocks};
    // Every section writes into one serializer, and the key events follow, so one byte buffer
    // holds them all.
    CSerializer writer;
    for (const SlotSection section : Sections)
        Modes().WriteSlotFields(section, writer);
    Engine().GetEvents().WriteSlotFields(SlotSection::KeyEvents, writer);
    const std::vector<std::uint8_t> bytes = writer.GetBytes();
    // A copy is kept because the restart below replaces these settings.
    const CModeTags::CSettings saved = Modes().GetSettings();

    // The restart resets the settings, so the values checked below can only come from the bytes.
    StartWith("[stop]");
    CSerializer reader;
    // Attach answers false on success. The loops below check, by number, the field keys that the
    // sections wrote.
    ASSERT_FALSE(reader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    for (const std::uint32_t key : {1, 19, 2, 6, 51, 7, 8, 57, 58, 35, 68, 15, 16, 56, 33})
        EXPECT_TRUE(reader.HasKey(key)) << key;
    for (std::uint32_t key = 40; key <= 49; ++key)
        EXPECT_TRUE(reader.HasKey(key)) << key;
    for (const SlotSection section : Sections)
        Modes().ReadSlotFields(section, reader);
    Engine().GetEvents().ReadSlotFields(SlotSection::KeyEvents, reader);
    const CModeTags::CSettings& read = Modes().GetSettings();
    EXPECT_TRUE(read.automodeAllowed);
    EXPECT_EQ(read.automodeIndicators.at("").layerId, "ind");
    EXPECT_FALSE(read.skipAllowed);
    EXPECT_TRUE(read.rightClickEnabled);
    EXPECT_EQ(read.rightClickFile, "menu.iet");
    EXPECT_FALSE(read.stopAutomodeByClick);
    EXPECT_EQ(read.automodeSyncList, saved.automodeSyncList);
    EXPECT_TRUE(read.unreadSkipAllowed);
    EXPECT_TRUE(read.hideAllowed);
    EXPECT_EQ(read.hideList, saved.hideList);
    // Event blocks are indexed by the value of the EventBlock enum.
    const auto& hideIn = Modes().GetEventBlocks()[static_cast<std::size_t>(CModeTags::EventBlock::HideIn)];
    EXPECT_EQ(hideIn.GetName(), "setonhidein");
    EXPECT_EQ(*hideIn.FindParam("label"), "hidden");
    ASSERT_EQ(Engine().GetEvents().GetKeyEvents().size(), 1u);
    EXPECT_EQ(*Engine().GetEvents().GetKeyEvents().at(75).FindParam("label"), "pushed");
}

class SyncedAutomode : public SoundEngineTest { };

TEST_F(SyncedAutomode, AutomodeWaitsForTheEffectsOfItsSyncList)
{
    WriteTone("voice", 1000, 500);
    // The same script runs with the voice in the sync list and with an empty sync list.
    for (const char* sync : {"syncse=voice", ""}) {
        SCOPED_TRACE(sync);
        Write("main.iet",
            std::string("[automode ") + sync +
                "][var name=s.automodewait data=100]\n"
                "[seplay id=voice file=voice][exec command=automode]\n"
                "[@]\n"
                "[debugprint data=next][stop]\n");
        StartListening();
        const std::uint32_t start = m_now;
        std::uint32_t advanced = 0;
        // Frames run until the first non-empty log, which is the "next" line, up to 60 frames.
        // advanced is the time since listening began.
        for (int frame = 0; frame < 60 && advanced == 0; ++frame) {
            if (!Listen(1).empty())
                advanced = m_now - start;
        }
        // The voice plays from 17 to 517 ms; the automode deadline is 100
        // ms after the text was shown at 51.
        if (*sync)
            EXPECT_GE(advanced, 517u);
        else
            EXPECT_LT(advanced, 200u);
        // In both cases the advance comes no earlier than 51 + 100 ms, the automode deadline.
        EXPECT_GE(advanced, 151u);
    }
}

class SoundEventsDuringWaits : public SoundEngineTest { };

TEST_F(SoundEventsDuringWaits, AnEffectEndingDuringATransitionRunsItsActionWhenTheTransitionEnds)
{
    WriteTone("chime", 1000, 100);
    Write("main.iet",
        "[seplay id=c file=chime][setonsoundfinish id=c label=done call=1]\n"
        "[trans type=1 time=500]\n"
        "[debugprint data=after][stop]\n"
        "*done\n"
        "[debugprint data=done][return]\n");
    StartListening();
    std::string log;
    // Every frame that prints nothing must still be in the transition, which shows that the
    // finished chime's action does not break into it.
    for (int frame = 0; frame < 60 && log.empty(); ++frame) {
        log = Listen(1);
        if (log.empty())
            EXPECT_EQ(State(), State::Transition) << "frame " << frame;
    }
    EXPECT_GT(m_now, 1500u) << "the chime ended at 1117, during the transition";
    // Once the transition ends, the done block runs first at one call level, and then the script
    // goes on to "after".
    EXPECT_EQ(log + Listen(1), "  main.iet(5): debugprint done\nmain.iet(3): debugprint after\n");
}

}  // namespace
}  // namespace navarel::test
