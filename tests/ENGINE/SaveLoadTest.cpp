#include "LayerTestSupport.h"

#include "ENGINE/CSaveTags.h"
#include "ENGINE/CSoundTags.h"
#include "ENGINE/CTextTags.h"
#include "FILE/CSerializer.h"
#include "FILE/CharsetText.h"
#include "FILE/LittleEndian.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CSurface.h"
#include "GRAPHICS/ScaleSurface.h"
#include "SAVE/SaveFile.h"
#include "TEXT/CBackLog.h"
#include "TEXT/CLinkableTextRenderer.h"
#include "support/FailingWriteSteps.h"
#include "support/RunCommand.h"
#include "support/WaveFiles.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace navarel::test {
namespace {

// The message area: 16-pixel text in a 64 by 48 area.
constexpr const char* SmallArea = "[font face=NavarelTest size=16 rubysize=8 width=64 height=48]";

// The game of tests/data/ENGINE/save: it saves itself in a macro called
// from a subroutine, with a layer, text, music, local and global variables,
// and stops at the click wait after the save.
std::filesystem::path SavingGameData()
{
    return std::filesystem::path(NAVAREL_TEST_DATA) / "ENGINE" / "save";
}

// The keys of a slot in the order their fields lie in the file.
std::vector<std::uint32_t> SlotKeysInOrder(const std::string& file)
{
    const std::size_t start = SaveFileHeaderSize;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    const std::uint32_t count = LoadLittleEndian32(bytes + start);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = bytes + start + 4 + 8 * i;
        entries.emplace_back(LoadLittleEndian32(entry + 4), LoadLittleEndian32(entry));
    }
    std::sort(entries.begin(), entries.end());
    std::vector<std::uint32_t> keys;
    for (const auto& [offset, key] : entries)
        keys.push_back(key);
    return keys;
}

class SaveLoad : public LayerEngineTest {
protected:
    SaveLoad()
    {
        std::filesystem::copy_file(std::filesystem::path(NAVAREL_TEST_DATA) / "TEXT" / "NavarelTest_16.rft",
            m_folder.GetPath() / "NavarelTest_16.rft");
        // Warnings too: a load that fails says so at level 2.
        Configure("ini.DebugLevel", 2);
    }

    // Runs the saving game up to its click wait after the save.
    void RunSavingGame()
    {
        for (const char* name : {"main.iet", "macro.iet", "tone.wav"})
            std::filesystem::copy_file(
                SavingGameData() / name, m_folder.GetPath() / name, std::filesystem::copy_options::overwrite_existing);
        Start();
        for (int frame = 0; frame < 5 && State() != CNavarel::WaitState::ClickWait; ++frame)
            Frame();
        ASSERT_EQ(State(), CNavarel::WaitState::ClickWait);
    }
    // A fresh engine whose boot script loads the slot.
    std::string StartLoading(const std::string& loader)
    {
        Write("load.iet", loader);
        Configure("ini.Boot", "load.iet");
        Start();
        return Frame();
    }
    std::string ReadSave(const std::string& name) { return TemporaryGameFolder::ReadFile(SavePath(name)); }
    void WriteSave(const std::string& name, const std::string& bytes) { Write("save/" + name, bytes); }
};

TEST_F(SaveLoad, SlotHoldsEveryFieldInTheOrderOfTheRecord)
{
    RunSavingGame();
    const std::vector<std::uint32_t> expected = {1, 19, 2, 65, 36, 3, 4, 6, 51, 7, 8, 5, 9, 39, 57, 58, 35, 68, 11, 12,
        63, 13, 14, 59, 60, 15, 16, 17, 52, 61, 62, 37, 20, 18, 56, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 33, 34, 38,
        50, 24, 25, 66, 67, 26, 53, 28, 29, 30, 64, 31};
    const std::string slot = ReadSave("slot.dat");
    ASSERT_EQ(slot.substr(0, 8), std::string("BOWS\xE8\x03\x00\x00", 8));
    EXPECT_EQ(SlotKeysInOrder(slot), expected);
}

TEST_F(SaveLoad, AFreshEngineResumesTheSavedGame)
{
    RunSavingGame();
    // What the files hold now: the global variable changed after the save.
    Frame({LeftButton});

    const std::string log = StartLoading("[load file=slot.dat]\n");
    EXPECT_EQ(Engine().GetCaret().m_file, "macro.iet");
    ASSERT_EQ(Engine().GetCallDepth(), 2u);
    EXPECT_EQ(Engine().GetCallStack()[0].m_file, "main.iet");
    EXPECT_EQ(Engine().GetCallStack()[1].m_file, "main.iet");
    // The slot's variables, with the macro's local scope; "g." from its file.
    EXPECT_EQ(Engine().GetVariables().GetInt("g.global"), 2);
    EXPECT_EQ(Engine().GetVariables().GetInt("s.engineversion"), 1523);
    // The script went on after the save in the same frame, up to the click wait.
    EXPECT_EQ(State(), CNavarel::WaitState::ClickWait);
    EXPECT_EQ(Engine().GetVariables().GetInt("f.kept"), 8);
    EXPECT_EQ(Engine().GetVariables().TopScope()->GetInt("arg"), 3);

    const auto background = Layer("bg");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetLeft(), 5);
    const CLinkableTextRenderer* text = Engine().GetText().FindLayer("");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetCharCount(), 2);
    EXPECT_TRUE(Engine().GetSound().IsMusicPlaying());

    EXPECT_EQ(Frame({LeftButton}), "    macro.iet(3): debugprint 3\n") << log;
}

TEST_F(SaveLoad, ASlotWrittenWithoutTheBacklogLoadsWithAnEmptyOne)
{
    Write("main.iet", std::string(SmallArea) + "[backlog allow=1]AB[@][rp]CD[autosave allow=2][@][exit]\n");
    Start();
    Frame();
    Frame({LeftButton});
    Frame();
    ASSERT_EQ(Engine().GetText().GetBackLog().GetPageCount(), 1u);
    ASSERT_TRUE(std::filesystem::exists(SavePath("autosave.dat")));
    Write("main.iet", std::string(SmallArea) + "[backlog allow=1]AB[@][rp]CD[save file=with.dat][@][exit]\n");
    Start();
    Frame();
    Frame({LeftButton});
    Frame();

    // The loading games have two pages of their own.
    StartLoading(std::string(SmallArea) + "[backlog allow=1]XY[rp]XY[rp][load file=with.dat]\n");
    EXPECT_EQ(Engine().GetText().GetBackLog().GetPageCount(), 1u);
    StartLoading(std::string(SmallArea) + "[backlog allow=1]XY[rp]XY[rp][load file=autosave.dat]\n");
    EXPECT_EQ(Engine().GetText().GetBackLog().GetPageCount(), 0u);
    EXPECT_EQ(Engine().GetText().FindLayer("")->GetCharCount(), 2);
}

TEST_F(SaveLoad, MissingFieldsLoadUnknownKeysAreSkippedAndForeignVersionsChangeNothing)
{
    Write("main.iet", "[var name=f.before data=1][@]\n*there\n[debugprint level=1 data=there][@]\n");
    // An older writer's slot: only the position, at the label "there".
    CSerializer older;
    older.Write(3, CNavarel::CCaret("main.iet", 2));
    const std::vector<std::uint8_t> olderBytes = MakeSaveFileBytes(SaveFileKind::Slot, older);
    WriteSave("older.dat", std::string(olderBytes.begin(), olderBytes.end()));
    // A newer writer's slot: the same with a field this engine does not know.
    CSerializer newer;
    newer.Write(3, CNavarel::CCaret("main.iet", 2));
    newer.Write(999, std::string("from the future"));
    const std::vector<std::uint8_t> newerBytes = MakeSaveFileBytes(SaveFileKind::Slot, newer);
    const std::string newerFile(newerBytes.begin(), newerBytes.end());
    WriteSave("newer.dat", newerFile);
    for (const std::uint32_t version : {1099u, 999u, 1100u}) {
        std::string file = newerFile;
        const auto bytes = StoreLittleEndian32(version);
        std::copy(bytes.begin(), bytes.end(), file.begin() + 4);
        WriteSave("v" + std::to_string(version) + ".dat", file);
    }

    const struct {
        const char* file;
        bool loads;
    } cases[] = {
        {"older.dat", true}, {"newer.dat", true}, {"v1099.dat", true}, {"v999.dat", false}, {"v1100.dat", false}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.file);
        const std::string log = StartLoading(std::string("[var name=f.before data=1][autosave allow=2][load file=") +
            testCase.file + "][debugprint level=1 data=$f.before][@]\n");
        if (testCase.loads) {
            EXPECT_EQ(log, "main.iet(3): debugprint there\n");
            // The slot has no variables: the store is the slot's, empty.
            EXPECT_EQ(Engine().GetVariables().GetString("f.before"), "");
        } else {
            EXPECT_NE(log.find("no saved game could be loaded"), std::string::npos) << log;
            EXPECT_NE(log.find("load.iet(1): debugprint 1"), std::string::npos) << log;
            EXPECT_EQ(Engine().GetCaret().m_file, "load.iet");
        }
        // A field the slot lacks keeps its value.
        EXPECT_EQ(Engine().GetSaves().GetAutosaveMode(), CSaveTags::AutosaveMode::AtWaits);
    }
}

TEST_F(SaveLoad, ASlotNamingAMissingScriptIsRefusedAndChangesNothing)
{
    RunSavingGame();
    std::filesystem::remove(m_folder.GetPath() / "macro.iet");
    Write("load.iet", "[var name=f.mine data=1][load file=slot.dat][debugprint level=1 data=$f.mine]\n");
    Configure("ini.Boot", "load.iet");
    Start();
    const std::string log = Frame();
    EXPECT_NE(log.find("the saved game names the script macro.iet, which cannot be loaded"), std::string::npos) << log;
    EXPECT_NE(log.find("load.iet(1): debugprint 1"), std::string::npos) << log;
    EXPECT_EQ(Layer("bg"), nullptr);
}

TEST_F(SaveLoad, APositionPastItsFileEndsTheCallAsTheFileEndWould)
{
    Write("main.iet", "[call label=sub][debugprint level=1 data=back][@]\n*sub\n[@]\n");
    CSerializer slot;
    slot.Write(3, CNavarel::CCaret("main.iet", 1000));
    std::deque<CNavarel::CCaret> callStack {CNavarel::CCaret("main.iet", 1)};
    slot.Write(4, callStack);
    const std::vector<std::uint8_t> bytes = MakeSaveFileBytes(SaveFileKind::Slot, slot);
    WriteSave("past.dat", std::string(bytes.begin(), bytes.end()));
    const std::string log = StartLoading("[load file=past.dat]\n");
    EXPECT_EQ(log, "main.iet(1): debugprint back\n");
    EXPECT_EQ(State(), CNavarel::WaitState::ClickWait);
}

// Recorded blocks are replayed to rebuild a scene and nothing else: a
// forged record that would jump, touch files or call a macro is skipped.
TEST_F(SaveLoad, ReplayedRecordsOnlyRebuildTheScene)
{
    Write("main.iet", "[@]\n*moved\n[debugprint level=1 data=moved]\n");
    Write("macro.iet", "*trap\n[debugprint level=1 data=trapped][return]\n");
    Write("victim.txt", "keep");
    CSerializer slot;
    slot.Write(3, CNavarel::CCaret("main.iet", 0));
    CLayerRecipes recipes;
    recipes["a"] = {CScriptBlock(CScriptBlock::Type::Tag, 1, "jump", {{"label", "moved"}}),
        CScriptBlock(CScriptBlock::Type::Tag, 1, "file", {{"command", "delete"}, {"target", "victim.txt"}}),
        CScriptBlock(CScriptBlock::Type::Tag, 1, "trap"),
        CScriptBlock(CScriptBlock::Type::Tag, 1, "lyc", {{"id", "a"}, {"file", "missing-image"}}),
        CScriptBlock(CScriptBlock::Type::Tag, 1, "lyc", {{"id", "b"}, {"file", "bg"}})};
    slot.Write(26, recipes);
    const std::vector<std::uint8_t> bytes = MakeSaveFileBytes(SaveFileKind::Slot, slot);
    WriteSave("forged.dat", std::string(bytes.begin(), bytes.end()));

    const std::string log = StartLoading("[load file=forged.dat]\n");
    EXPECT_EQ(log.find("trapped"), std::string::npos) << log;
    EXPECT_EQ(log.find("moved"), std::string::npos) << log;
    EXPECT_EQ(State(), CNavarel::WaitState::ClickWait);
    EXPECT_EQ(TemporaryGameFolder::ReadFile(m_folder.GetPath() / "victim.txt"), "keep");
    EXPECT_EQ(Layer("a"), nullptr);
    EXPECT_NE(Layer("b"), nullptr);
}

// A slot cut at any length loads without a crash: it is refused or resumes
// somewhere the script can go on from.
TEST_F(SaveLoad, ASlotCutAtEveryLengthNeverCrashes)
{
    RunSavingGame();
    const std::string slot = ReadSave("slot.dat");
    Write("load.iet", "[@]\n");
    Configure("ini.Boot", "load.iet");
    Start();
    for (std::size_t length = 0; length < slot.size(); ++length) {
        WriteSave("cut.dat", slot.substr(0, length));
        (void)Engine().GetSaveData().ReadFile("cut.dat");
        Frame();
        ASSERT_NE(State(), CNavarel::WaitState::Frozen);
    }
}

TEST_F(SaveLoad, AutosaveAtWaitsOnClosingAndAnUnknownModeLeavesIt)
{
    Write("main.iet", "[autosave allow=2][@][autosave allow=3][debugprint level=1 data=$f.x][@]\n");
    Start();
    Frame();
    ASSERT_TRUE(std::filesystem::exists(SavePath("autosave.dat")));
    EXPECT_EQ(Engine().GetSaves().GetAutosaveMode(), CSaveTags::AutosaveMode::AtWaits);
    Frame({LeftButton});
    EXPECT_EQ(Engine().GetSaves().GetAutosaveMode(), CSaveTags::AutosaveMode::AtWaits);

    // Closing in the middle of a transition: the transition is finished
    // before the autosave, so the slot resumes after it.
    Write("main.iet",
        "[autosave allow=1][lyc id=bg file=bg][trans type=1 time=5000][debugprint level=1 data=after][@]\n");
    std::filesystem::remove(SavePath("autosave.dat"));
    Start();
    Frame();
    ASSERT_EQ(State(), CNavarel::WaitState::Transition);
    Engine().CloseStep();
    ASSERT_TRUE(std::filesystem::exists(SavePath("autosave.dat")));
    const std::string log = StartLoading("[load file=autosave.dat]\n");
    EXPECT_EQ(log, "main.iet(1): debugprint after\n");
}

TEST_F(SaveLoad, AFailedSaveKeepsTheOldSlot)
{
    Write("main.iet", "[var name=f.x data=1][save file=slot.dat][var name=f.x data=2][@][save file=slot.dat][@]\n");
    Start();
    Frame();
    const std::string saved = ReadSave("slot.dat");
    for (const WriteStep step :
        {WriteStep::Create, WriteStep::Write, WriteStep::Sync, WriteStep::Close, WriteStep::Rename}) {
        SCOPED_TRACE(NameOf(step));
        CFailingWriteSteps failing(step);
        (void)Engine().GetSaveData().SaveSlot("slot.dat", CSlotRecord::Backlog::With);
        EXPECT_EQ(ReadSave("slot.dat"), saved);
    }
}

// Reads a PNG with libpng's own simple interface into 4-byte pixels (blue,
// green, red, alpha), independently of the engine's decoder.
bool DecodePng(const std::filesystem::path& path, CSurface& surface)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return true;
    image.format = PNG_FORMAT_BGRA;
    if (surface.Init(static_cast<int>(image.width), static_cast<int>(image.height), ISurface::PIXEL_BITS_32, 0)) {
        png_image_free(&image);
        return true;
    }
    return !png_image_finish_read(&image, nullptr, surface.GetRow(0), surface.GetPitch(), nullptr);
}

TEST_F(SaveLoad, ScreenshotsOfAPillarboxedWindowHaveNoBars)
{
    OpenWindow(240, 120);
    Write("main.iet",
        "[savess file=early][lyc id=bg file=bg][flip][takess][savess file=thumb]"
        "[savess file=small width=40 height=30][savess file=a/b.jpg][@]\n");
    Start();
    Frame();
    EXPECT_FALSE(std::filesystem::exists(SavePath("early.png")));
    const ISurface* shot = Graphics().GetScreenshot();
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->GetWidth(), 240);
    ASSERT_EQ(Graphics().GetOffsetX(), 40.0f);

    CSurface thumb;
    ASSERT_FALSE(DecodePng(SavePath("thumb.png"), thumb));
    EXPECT_EQ(thumb.GetWidth(), GameWidth);
    EXPECT_EQ(thumb.GetHeight(), GameHeight);
    // The game's pixels, scaled as the screenshot scales them: no column of
    // the bars is in the picture.
    CSurface expected;
    ASSERT_FALSE(expected.Init(GameWidth, GameHeight, ISurface::PIXEL_BITS_32, 0));
    ScaleSurface(const_cast<ISurface&>(*shot), {40, 0, GameWidth, GameHeight}, expected, {0, 0, GameWidth, GameHeight});
    for (int y = 0; y < GameHeight; ++y) {
        for (int x = 0; x < GameWidth; ++x) {
            ASSERT_EQ(thumb.GetPixel(CPoint(x, y)) & 0xFFFFFF, expected.GetPixel(CPoint(x, y)) & 0xFFFFFF)
                << x << "," << y;
        }
    }
    CSurface small;
    ASSERT_FALSE(DecodePng(SavePath("small.png"), small));
    EXPECT_EQ(small.GetWidth(), 40);
    EXPECT_EQ(small.GetHeight(), 30);
    CSurface named;
    EXPECT_FALSE(DecodePng(SavePath("a/b.jpg"), named));
}

// The seed corpus of the slot fuzz target is slots this game writes; each
// loads into the game. NAVAREL_UPDATE_CORPUS=1 writes them again.
TEST_F(SaveLoad, TheFuzzCorpusHoldsSlotsOfTheSavingGame)
{
    const std::filesystem::path corpus =
        std::filesystem::path(NAVAREL_TEST_DATA) / ".." / ".." / "fuzz" / "corpus" / "slot_restore";
    RunSavingGame();
    Frame({LeftButton});
    ASSERT_FALSE(Engine().GetSaveData().SaveSlot("after-click.dat", CSlotRecord::Backlog::Without));
    if (const char* update = std::getenv("NAVAREL_UPDATE_CORPUS"); update && *update) {
        std::filesystem::create_directories(corpus);
        for (const char* name : {"slot.dat", "after-click.dat"})
            std::filesystem::copy_file(
                SavePath(name), corpus / name, std::filesystem::copy_options::overwrite_existing);
    }
    int slots = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        WriteSave("seed.dat", TemporaryGameFolder::ReadFile(entry.path()));
        EXPECT_FALSE(Engine().GetSaveData().ReadFile("seed.dat"));
        ++slots;
    }
    EXPECT_GE(slots, 2);
}

// The proof through the real program: a game with layers (one tweened, one
// staged for a transition), a message layer in the middle of a page with
// ruby and two fonts open, a backlog page, music after an "sfade", a
// looping effect, and a macro with a local variable called from a
// subroutine saves itself; a second run of the program loads the slot at
// boot. After the same transition on both sides, the screen is the same to
// the pixel, the music and effect play at the same level, and the script
// goes on at the same block with the same local variable.
class SaveLoadProgram : public ::testing::Test {
protected:
    SaveLoadProgram()
    {
        const std::filesystem::path data(NAVAREL_TEST_DATA);
        for (const char* name : {"bg.png", "ring.png"})
            std::filesystem::copy_file(LayerTestData() / name, m_folder.GetPath() / name);
        for (const char* name : {"NavarelText_16.rft", "NavarelText_8.rft"})
            std::filesystem::copy_file(data / "TEXT" / name, m_folder.GetPath() / name);
        m_folder.WriteFile("music.wav", Wave16(Step(0, 48000, 8000), 48000, 1));
        m_folder.WriteFile("effect.wav", Wave16(Step(0, 24000, 3000), 48000, 1));
        m_folder.WriteFile(
            "system.ini", "[WINDOWS]\nWIDTH=160\nHEIGHT=120\nDEBUG_MODE=1\nDEBUG_LEVEL=2\nSAVEPATH=save\n");
        m_folder.WriteFile("main.iet",
            ConvertFromUtf8(Charset::ShiftJis,
                "[if estimate=$g.saved][load file=proof.dat][/if]\n"
                "[lyc id=0 file=bg][lyc id=r file=ring left=10 top=40][lytween id=r param=left from=10 to=90 "
                "time=300][flip]\n"
                "[splay file=music][sfade time=100 gain=500]\n"
                "[seplay id=loop file=effect loop=1]\n"
                "[setonclick id=0 label=clicked call=1][setonpush key=90 label=pushed call=1]\n"
                "[backlog allow=1]\n"
                "[font face=NavarelText rubyface=NavarelText size=16 rubysize=8 left=4 top=4 width=152 height=112]\n"
                "春の[ruby text=かぜ]風[/ruby]が[ruby text=ふ]吹[/ruby]く。[@]\n"
                "[rp]\n"
                "[call label=sub]\n"
                "[exit]\n"
                "*sub\n"
                "[scene arg=5]\n"
                "[return]\n"
                "*clicked\n"
                "[debugprint level=1 data=clicked]\n"
                "[return]\n"
                "*pushed\n"
                "[debugprint level=1 data=pushed]\n"
                "[return]\n"));
        m_folder.WriteFile("macro.iet",
            ConvertFromUtf8(Charset::ShiftJis,
                "*scene\n"
                "[font color=0xFF0000]今日は[font color=0x00FF00][ruby text=い]良[/ruby][/font]い日だ。\n"
                "[lyc id=staged file=ring left=100 top=70]\n"
                "[wait time=500]\n"
                "[save file=proof.dat]\n"
                "[var name=g.saved data=1]\n"
                "[trans type=1 time=200 input=0]\n"
                "[@]\n"
                "[debugprint level=1 data=$arg]\n"
                "[return]\n"));
    }

    // Runs the game; the screenshot of frame shot goes to NAME.png, the
    // sound to NAME.wav; answers the log.
    std::string Run(const std::string& name, const std::string& input, int frames, int shot)
    {
        m_folder.WriteFile(name + ".txt", input);
        const std::string command = std::string(NAVAREL_PROGRAM) +
            " --headless --game=" + ShellQuoted(m_folder.GetPath().string()) + " --frames=" + std::to_string(frames) +
            " --input=" + ShellQuoted((m_folder.GetPath() / (name + ".txt")).string()) +
            " --screenshot=" + std::to_string(shot) + ":" + ShellQuoted(Path(name + ".png").string()) +
            " --audio-out=" + ShellQuoted(Path(name + ".wav").string());
        const CommandResult result = RunCommand(command);
        EXPECT_EQ(result.status, 0) << result.errors;
        return result.output;
    }
    std::filesystem::path Path(const std::string& name) const { return m_folder.GetPath() / name; }
    // The mean of the left channel's samples over the last milliseconds of
    // a recording.
    double EndLevel(const std::string& name, int milliseconds) const
    {
        const std::string wave = TemporaryGameFolder::ReadFile(Path(name));
        const std::size_t data = wave.find("data");
        EXPECT_NE(data, std::string::npos);
        if (data == std::string::npos)
            return 0;
        const std::size_t first = data + 8;
        const std::size_t frames = (wave.size() - first) / 4;
        const std::size_t counted = static_cast<std::size_t>(milliseconds) * 48;
        EXPECT_GE(frames, counted);
        double sum = 0;
        for (std::size_t frame = frames - counted; frame < frames; ++frame) {
            std::int16_t sample = 0;
            std::memcpy(&sample, wave.data() + first + frame * 4, 2);
            sum += sample;
        }
        return sum / static_cast<double>(counted);
    }

    TemporaryGameFolder m_folder;
};

TEST_F(SaveLoadProgram, TheLoadedGameLooksSoundsAndGoesOnAsTheSavedOne)
{
    const std::string saving = Run("saving", "10 press 13\n", 90, 80);
    ASSERT_TRUE(std::filesystem::exists(Path("save/proof.dat"))) << saving;
    // The loaded game's handlers of a layer click and a key press answer at
    // the click wait and return into it.
    const std::string loading = Run("loading", "41 press 90\n42 move 50 50\n43 press 1\n45 press 13\n", 50, 40);
    const std::size_t pushed = loading.find("debugprint pushed\n");
    const std::size_t clicked = loading.find("debugprint clicked\n");
    const std::size_t resumed = loading.find("    macro.iet(9): debugprint 5\n");
    EXPECT_NE(pushed, std::string::npos) << loading;
    EXPECT_NE(clicked, std::string::npos) << loading;
    EXPECT_NE(resumed, std::string::npos) << loading;
    EXPECT_TRUE(pushed < clicked && clicked < resumed) << loading;
    EXPECT_EQ(loading.find("macro.iet(4)"), std::string::npos) << loading;

    CSurface before;
    CSurface after;
    ASSERT_FALSE(DecodePng(Path("saving.png"), before));
    ASSERT_FALSE(DecodePng(Path("loading.png"), after));
    ASSERT_EQ(before.GetWidth(), after.GetWidth());
    ASSERT_EQ(before.GetHeight(), after.GetHeight());
    int differing = 0;
    for (int y = 0; y < before.GetHeight(); ++y) {
        for (int x = 0; x < before.GetWidth(); ++x)
            differing += before.GetPixel(CPoint(x, y)) != after.GetPixel(CPoint(x, y)) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);

    // Music at half volume and the effect, both constant tones, sound alike
    // after the save and after the load.
    const double saved = EndLevel("saving.wav", 150);
    EXPECT_GT(saved, 1000.0);
    EXPECT_NEAR(EndLevel("loading.wav", 150), saved, 1.0);
}

}  // namespace
}  // namespace navarel::test
