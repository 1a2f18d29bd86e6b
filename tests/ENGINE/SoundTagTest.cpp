/*
 * Runs sound tags from small scripts on the listening fixture and checks what they leave behind:
 * the error log, the sound-info variables, the sound save records, channel keys and what was
 * heard. Each test writes tone files and a main.iet, boots a fresh engine with StartListening,
 * then drives 17 ms frames with Listen, whose answer is the script log of those frames. Because
 * StartListening replaces the engine, table-driven tests can loop over cases with no state carried
 * from one case to the next.
 */
#include "SoundTestSupport.h"

#include "ENGINE/Parameters.h"
#include "SAVE/CSaveData.h"
#include "VARIABLE/CNavarelVariables.h"

namespace navarel::test {
namespace {

using SoundTags = SoundEngineTest;
using State = CNavarel::WaitState;

// Four tags name a file that is missing or undecodable; each is logged with script name, line and
// only its file parameter. None of them may leave a save record or a music key.
TEST_F(SoundTags, AFileThatDoesNotPlayIsReportedWithFileAndLineAndNothingIsSaved)
{
    // Only the four letters of a RIFF header are present, so the file exists yet is still reported
    // with the same message as a missing one.
    Write("broken.wav", "RIFF, but nothing more");
    Write("main.iet",
        "[splay file=missing]\n"
        "[sxfade file=broken.wav time=100]\n"
        "[seplay id=a file=missing loop=1]\n"
        "[voice id=v file=nothing]\n"
        "[exit]\n");
    StartListening();
    // None of these tags waits, so all four errors come out in the first frame.
    EXPECT_EQ(Listen(1),
        "main.iet(1): [splay file=\"missing\"] 指定されたファイルは見つからないか、非対応形式です。\n"
        "main.iet(2): [sxfade file=\"broken.wav\"] 指定されたファイルは見つからないか、非対応形式です。\n"
        "main.iet(3): [seplay file=\"missing\"] 指定されたファイルは見つからないか、非対応形式です。\n"
        "main.iet(4): [voice file=\"nothing\"] 指定されたファイルは見つからないか、非対応形式です。\n");
    const CSoundRecords& records = Engine().GetSaveData().GetSoundRecords();
    EXPECT_FALSE(records.HasMusic());
    EXPECT_TRUE(records.GetLoopingEffects().empty());
    EXPECT_EQ(Engine().GetSound().GetMusicKey(), 0);
}

// The gain variable for channel b is set before b exists and still applies once b plays. "playing"
// at the top level tracks the music, while "size" and the numbered entries list the effect
// channels.
TEST_F(SoundTags, TheVarTagReportsTheMusicAndEveryChannel)
{
    WriteTone("tone", 1000, 500);
    Write("main.iet",
        "[var name=f.before system=get_sound_info]\n"
        "[var name=s.segain.b data=300]\n"
        "[splay file=tone]\n"
        "[seplay id=a file=tone loop=1]\n"
        "[seplay id=b file=tone]\n"
        "[var name=f.all system=get_sound_info]\n"
        "[var name=f.b system=get_sound_info id=b]\n"
        "[var name=f.none system=get_sound_info id=c]\n"
        "[sstop]\n"
        "[var name=f.after system=get_sound_info]\n"
        "[stop]\n");
    StartListening();
    EXPECT_EQ(Listen(1), "");
    // f.after.size stays 2 because sstop stops only the music, and f.none gets playing 0 but no
    // gain.
    const std::pair<const char*, const char*> expected[] = {
        {"f.before.playing", "0"},
        {"f.before.size", "0"},
        {"f.all.playing", "1"},
        {"f.all.size", "2"},
        {"f.all.0.id", "a"},
        {"f.all.0.playing", "1"},
        {"f.all.0.gain", "1000"},
        {"f.all.1.id", "b"},
        {"f.all.1.gain", "300"},
        {"f.b.playing", "1"},
        {"f.b.gain", "300"},
        {"f.none.playing", "0"},
        {"f.after.playing", "0"},
        {"f.after.size", "2"},
    };
    const CNavarelVariables& variables = Engine().GetVariables();
    for (const auto& [name, value] : expected) {
        const CVariant* variable = variables.Find(name);
        ASSERT_NE(variable, nullptr) << name;
        EXPECT_EQ(variable->GetString(), value) << name;
    }
    EXPECT_EQ(variables.Find("f.none.gain"), nullptr);

    // The once-played effect b (500 ms) ends, and the next volume step
    // forgets its channel.
    Listen(40);
    Write("info.iet", "[var name=f.later system=get_sound_info]\n[stop]\n");
    ASSERT_FALSE(Engine().Jump("info.iet", ""));
    Listen(1);
    EXPECT_EQ(variables.GetInt("f.later.size"), 1);
}

TEST_F(SoundTags, TheSaveRecordsKeepTheLastLoopingMusicAndTheLoopingEffectsStillOn)
{
    WriteTone("tone", 1000, 500);
    // Each case gives a one-line script and the records expected after one frame: whether music is
    // saved, its file, its saved gain (nullptr for no gain parameter) and the looping effect ids.
    const struct {
        const char* script;
        bool music;
        const char* musicFile;
        const char* musicGain;
        std::vector<std::string> effects;
    } cases[] = {
        {"[splay file=tone]", true, "tone", nullptr, {}},
        {"[splay file=tone gain=700][sfade gain=300 time=50]", true, "tone", "300", {}},
        {"[splay file=tone][splay file=tone loop=0]", false, nullptr, nullptr, {}},
        {"[splay file=tone][sxfade file=tone loop=0 time=100]", true, "tone", nullptr, {}},
        {"[splay file=tone][sxfade file=tone time=100 gain=600]", true, "tone", "600", {}},
        {"[splay file=tone][sfadeout time=100]", false, nullptr, nullptr, {}},
        {"[splay file=tone][splay file=missing]", true, "tone", nullptr, {}},
        {"[seplay id=a file=tone loop=1][seplay id=b file=tone][voice id=v file=tone loop=1]", false, nullptr, nullptr,
            {"a", "v"}},
        {"[seplay id=a file=tone loop=1][seplay id=b file=tone loop=1][sestop id=a]", false, nullptr, nullptr, {"b"}},
        {"[seplay id=a file=tone loop=1][sefadeout id=a time=100]", false, nullptr, nullptr, {}},
        {"[seplay id=a file=tone loop=1][sefadeout id=z time=100]", false, nullptr, nullptr, {"a"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.script);
        Write("main.iet", std::string(test.script) + "\n[stop]\n");
        StartListening();
        // Only the case with the missing file expects the error line for its splay.
        const bool missing = std::string(test.script).find("missing") != std::string::npos;
        EXPECT_EQ(Listen(1),
            missing ? "main.iet(1): [splay file=\"missing\"] 指定されたファイルは見つからないか、非対応形式です。\n"
                    : "");
        const CSoundRecords& records = Engine().GetSaveData().GetSoundRecords();
        EXPECT_EQ(records.HasMusic(), test.music);
        if (test.music) {
            EXPECT_EQ(GetTextParam(records.GetMusicBlock(), "file"), test.musicFile);
            const std::string* gain = records.GetMusicBlock().FindParam("gain");
            // "none" stands in on both sides so an absent gain parameter compares equal to a
            // nullptr expectation.
            EXPECT_EQ(gain ? *gain : std::string("none"), test.musicGain ? test.musicGain : "none");
        }
        std::vector<std::string> effects;
        for (const auto& [id, block] : records.GetLoopingEffects())
            effects.push_back(id);
        EXPECT_EQ(effects, test.effects);
    }
}

// With Control held down through the first frame the engine is skipping, so the skippable effect
// gets no channel key and no record, while b plays and is saved.
TEST_F(SoundTags, ASkippableEffectIsNeitherPlayedNorSavedWhileSkipping)
{
    WriteTone("tone", 1000, 500);
    Write("main.iet", "[seplay id=a file=tone loop=1 skippable=1]\n[seplay id=b file=tone loop=1]\n[stop]\n");
    StartListening();
    m_device.m_down.insert(Control);
    Listen(1);
    EXPECT_EQ(Engine().GetSound().GetEffectKey("a"), 0);
    EXPECT_NE(Engine().GetSound().GetEffectKey("b"), 0);
    const CSoundRecords& records = Engine().GetSaveData().GetSoundRecords();
    ASSERT_EQ(records.GetLoopingEffects().size(), 1u);
    EXPECT_EQ(records.GetLoopingEffects().begin()->first, "b");
}

// After a fade out the music key still names the track, and only the fade's end removes it. A
// splay during a longer fade instead takes a new key and drops the fading track at once.
TEST_F(SoundTags, AFadeOutKeepsTheTrackUntilItEndsAndASplayMeanwhileRemovesItAtOnce)
{
    WriteTone("tone", 16384, 2000);
    Write("main.iet", "[splay file=tone]\n[sfadeout time=100]\n[stop]\n");
    StartListening();
    Listen(1);
    const std::int32_t key = Engine().GetSound().GetMusicKey();
    EXPECT_TRUE(Engine().GetSound().GetMusicManager().IsPlaying(key));
    // Eight frames in all reach 1136, past the fade's end at 1134.
    Listen(7);  // the fade runs from 1034 to 1134
    EXPECT_EQ(Engine().GetSound().GetMusicKey(), key);
    EXPECT_FALSE(Engine().GetSound().GetMusicManager().IsPlaying(key));
    EXPECT_EQ(Engine().GetSound().GetMusicManager().GetVolume(key), -1) << "the fade's end removed the track";

    Write("again.iet", "[splay file=tone]\n[sfadeout time=1000]\n[wait time=100]\n[splay file=tone]\n[stop]\n");
    ASSERT_FALSE(Engine().Jump("again.iet", ""));
    Listen(1);
    const std::int32_t fading = Engine().GetSound().GetMusicKey();
    // The 100 ms wait from 1017 ends in the frame at 1119, the seventh, where the second splay
    // runs.
    Listen(7);
    EXPECT_NE(Engine().GetSound().GetMusicKey(), fading);
    EXPECT_EQ(Engine().GetSound().GetMusicManager().GetVolume(fading), -1);
    const int before = HeardCount();
    Listen(3);
    // A 16384 tone is half of full scale, so the new track at volume 1000 sounds at 0.5 with
    // nothing left of the old one.
    ExpectLevel(before, HeardCount(), 0.5f, "only the new track, at full level");
}

// A wait on an effect channel holds until the sound has played out; a wait on a channel that does
// not exist ends in the same frame.
TEST_F(SoundTags, WaitForAnEffectEndsWhenItHasPlayedOut)
{
    WriteTone("chime", 1000, 200);
    Write("main.iet",
        "[seplay id=chime file=chime]\n[wait se=chime]\n[debugprint data=over]\n"
        "[wait se=nothing]\n[debugprint data=\"no such channel\"]\n[stop]\n");
    StartListening();
    // The chime starts at 1017 and has played out at 1217, which the output has played by the frame at 1221.
    for (int frame = 1; frame < 13; ++frame) {
        // Frames 1 to 12 reach 1204, still short of 1221, so the wait holds.
        EXPECT_EQ(Listen(1), "") << "frame " << frame;
        EXPECT_EQ(State(), State::TimedWait);
    }
    EXPECT_EQ(Listen(1), "main.iet(3): debugprint over\n");
    EXPECT_EQ(Listen(1), "main.iet(5): debugprint no such channel\n");
}

// The finish label runs once for a sound played once, whether effect or loop=0 music. It never
// runs for looping sounds (splay loops by default), after delonsoundfinish, or for another id.
TEST_F(SoundTags, TheEndOfASoundRunsItsFinishActionOnceAndNeverForALoop)
{
    WriteTone("chime", 1000, 200);
    const struct {
        const char* play;
        const char* event;
        const char* log;
    } cases[] = {
        {"[seplay id=c file=chime]", "[setonsoundfinish id=c label=done]", "main.iet(6): debugprint finished\n"},
        {"[splay file=chime loop=0]", "[setonsoundfinish label=done]", "main.iet(6): debugprint finished\n"},
        {"[seplay id=c file=chime]", "[setonsoundfinish id=c label=done][delonsoundfinish id=c]", ""},
        {"[seplay id=c file=chime loop=1]", "[setonsoundfinish id=c label=done]", ""},
        {"[splay file=chime]", "[setonsoundfinish label=done]", ""},
        {"[seplay id=c file=chime]", "[setonsoundfinish id=other label=done]", ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.play) + test.event);
        Write("main.iet",
            std::string(test.play) + "\n" + test.event + "\n[stop]\n\n*done\n[debugprint data=finished]\n[stop]\n");
        StartListening();
        std::string log;
        for (int frame = 0; frame < 30; ++frame) {
            log += Listen(1);
            // The frame at index 11 is at 1204, before the 200 ms chime ends at 1217.
            if (frame == 11)
                EXPECT_EQ(log, "") << "nothing before the chime ends";
        }
        EXPECT_EQ(log, test.log);
    }
}

TEST_F(SoundTags, VoiceBlocksGoToThePageRecordUnlessReplayed)
{
    WriteTone("line", 1000, 200);
    Write("main.iet", "[voice id=v file=line]\n[/voice]\n[voice id=v file=line loop=1]\n[stop]\n");
    StartListening();
    std::vector<std::string> recorded;
    // The recorder is set after boot but before the first frame, so it sees all three voice tags
    // in order.
    Engine().GetSound().SetPageRecorder([&recorded](const CScriptBlock& block) {
        recorded.push_back(block.GetName() + (block.FindParam("loop") ? " loop" : ""));
    });
    Listen(1);
    EXPECT_EQ(recorded, (std::vector<std::string> {"voice", "/voice", "voice loop"}));
    EXPECT_NE(Engine().GetSound().GetEffectKey("v"), 0);

    recorded.clear();
    // Restoring sounds replays the looping voice without recording it on the page again.
    Engine().GetSound().RestoreSounds();
    EXPECT_TRUE(recorded.empty());
    EXPECT_NE(Engine().GetSound().GetEffectKey("v"), 0);
}

TEST_F(SoundTags, AResetSilencesEverythingAndForgetsTheRecords)
{
    WriteTone("tone", 16384, 2000);
    // g.reset outlives the reset, so the rebooted script stops at its first tag instead of playing
    // again.
    Write("main.iet",
        "[if estimate=$g.reset]\n[stop]\n[/if]\n[var name=g.reset data=1]\n"
        "[splay file=tone]\n[seplay id=a file=tone loop=1]\n[sefadein id=b file=tone time=500]\n[reset]\n");
    StartListening();
    Listen(2);
    // A click ends the reset's fade; the boot script then runs again.
    Frame({LeftButton});
    EXPECT_EQ(State(), State::Stopped) << "the boot script ran again after the reset";
    EXPECT_FALSE(Engine().GetSaveData().GetSoundRecords().HasMusic());
    EXPECT_TRUE(Engine().GetSaveData().GetSoundRecords().GetLoopingEffects().empty());
    EXPECT_EQ(Engine().GetSound().GetMusicKey(), 0);
    EXPECT_TRUE(Engine().GetSound().GetEffects().empty());
    const int before = HeardCount();
    Listen(2);
    // The tone and the looping effect are both gone after the reset, so both heard frames are
    // silent.
    ExpectLevel(before, HeardCount(), 0.0f, "silence after the reset");
}

}  // namespace
}  // namespace navarel::test
