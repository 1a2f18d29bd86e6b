/*
 * Covers the start-up decisions taken before a game runs: the screen-saver action, the window
 * frame style, publishing arguments, choosing and entering the game folder, choosing the default
 * archive and preparing the save folder. Results travel through a CDynamicVariables store.
 * GameDataPath, published by EnterGameFolder, is the base on which PrepareSaveFolder builds
 * SaveDataPath. EnterGameFolder and PrepareSaveFolder return false on success. The fixtures work
 * inside a temporary game folder, and SaveFolderTest also redirects HOME and clears the XDG
 * variables.
 */
#include "APPLICATION/StartUp.h"
#include "APPLICATION/CDynamicVariables.h"

#include "FILE/CPackFile.h"
#include "PLATFORM/FileSystem.h"
#include "ScopedEnvironment.h"
#include "pack/CPackArchiveWriter.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace navarel {
namespace {

namespace fs = std::filesystem;

TEST(ScreenSaver, ArgumentsDecideWhatHappens)
{
    // As a screen saver, an s switch with / or - in either case runs, and a p switch ends at once
    // even when /s follows it. Anything else, including an empty line or a bare "s", opens
    // settings. Both cases outside screen-saver mode run.
    const struct {
        bool m_screenSaver;
        const char* m_commandLine;
        ScreenSaverAction m_expected;
    } cases[] = {
        {true, "/s", ScreenSaverAction::Run},
        {true, "/S", ScreenSaverAction::Run},
        {true, "-s", ScreenSaverAction::Run},
        {true, "/p 1234", ScreenSaverAction::EndAtOnce},
        {true, "/P 1234", ScreenSaverAction::EndAtOnce},
        {true, "/p 1234 /s", ScreenSaverAction::EndAtOnce},
        {true, "", ScreenSaverAction::ShowSettings},
        {true, "/c:0012", ScreenSaverAction::ShowSettings},
        {true, "s", ScreenSaverAction::ShowSettings},
        {false, "/p 1234", ScreenSaverAction::Run},
        {false, "", ScreenSaverAction::Run},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.m_commandLine) + (test.m_screenSaver ? " as screen saver" : ""));
        EXPECT_EQ(DecideScreenSaverAction(test.m_screenSaver, ParseCommandLine(test.m_commandLine)), test.m_expected);
    }
}

TEST(WindowFrame, FramelessWinsOverResizable)
{
    EXPECT_EQ(ChooseWindowFrame(true, true), WindowFrame::Frameless);
    EXPECT_EQ(ChooseWindowFrame(true, false), WindowFrame::Frameless);
    EXPECT_EQ(ChooseWindowFrame(false, true), WindowFrame::Resizable);
    EXPECT_EQ(ChooseWindowFrame(false, false), WindowFrame::Fixed);
}

TEST(StartUp, ArgumentsArePublishedAsAMap)
{
    CDynamicVariables variables;
    // The leading slash is dropped from the switch name and the next word becomes its value, so
    // "/fsr save1" maps fsr to save1.
    PublishApplicationArguments("/fsr save1", variables);
    const CArgumentMap* arguments = variables.GetAny<CArgumentMap>("ApplicationArguments");
    ASSERT_NE(arguments, nullptr);
    EXPECT_EQ(*arguments, (CArgumentMap {{"fsr", "save1"}}));
}

class StartUpTest : public testing::Test {
protected:
    // Builds an absolute path inside the temporary folder.
    std::string Path(const std::string& relative) const { return (m_folder.GetPath() / relative).string(); }

    test::TemporaryGameFolder m_folder;
    CDynamicVariables m_variables;
};

TEST_F(StartUpTest, GameFolderRule)
{
    const std::string programFolder = Path("bin");
    const std::string current = Path("here");
    fs::create_directories(programFolder);
    const std::string program = programFolder + "/navarel";
    // With no requested folder and no marker beside the program, the current folder wins.
    EXPECT_EQ(ChooseGameFolder(std::nullopt, program, current), current);
    // Each marker is tried alone and removed afterwards, so the next check starts from a bare
    // program folder.
    for (const char* marker : {"system.ini", "main.iet", "root.pfs"}) {
        SCOPED_TRACE(marker);
        const auto markerPath = m_folder.WriteFile(std::string("bin/") + marker, "");
        EXPECT_EQ(ChooseGameFolder(std::nullopt, program, current), programFolder);
        fs::remove(markerPath);
    }
    // A folder of a marker's name is no marker.
    fs::create_directories(programFolder + "/main.iet");
    EXPECT_EQ(ChooseGameFolder(std::nullopt, program, current), current);
    // A program with an archive appended is a single-file game, whose saves
    // belong beside it.
    m_folder.WriteFile("bin/navarel", "program bytes");
    // A program file without an appended archive is not a marker.
    EXPECT_EQ(ChooseGameFolder(std::nullopt, program, current), current);
    CPackArchiveWriter writer;
    writer.AddData("main.iet", "[exit]\n");
    const fs::path programFile = program;
    const std::string game = programFolder + "/mygame";
    // Builds a program with an archive appended from programFile. ChooseGameFolder then picks the
    // folder that holds it.
    ASSERT_FALSE(writer.Write(game, CPackArchiveWriter::Format::Pf3, &programFile)) << writer.GetError();
    EXPECT_EQ(ChooseGameFolder(std::nullopt, game, current), programFolder);
    // The requested folder wins, relative to the current folder.
    m_folder.WriteFile("bin/system.ini", "");
    // The system.ini in bin is ignored once a folder is requested. A relative request is joined to
    // the current folder with its trailing slash removed, and an absolute one is kept as is.
    EXPECT_EQ(ChooseGameFolder(std::string("games/one/"), program, current), current + "/games/one");
    EXPECT_EQ(ChooseGameFolder(std::string("/srv/game"), program, current), "/srv/game");
}

TEST_F(StartUpTest, EnterGameFolderPublishesPathsAndMakesTheFolderCurrent)
{
    fs::create_directories(Path("game"));
    std::string error;
    // Besides GameDataPath, ApplicationPath must equal the running executable as the
    // /proc/self/exe link gives it. The current folder of the whole process changes too.
    ASSERT_FALSE(EnterGameFolder(Path("game"), m_variables, error)) << error;
    EXPECT_EQ(m_variables.GetString("GameDataPath"), Path("game"));
    EXPECT_EQ(fs::current_path(), fs::path(Path("game")));
    EXPECT_EQ(fs::path(m_variables.GetString("ApplicationPath")), fs::read_symlink("/proc/self/exe"));
}

TEST_F(StartUpTest, MissingGameFolderIsAFailureWithAMessage)
{
    std::string error;
    // Failure returns true, names the folder in the error and publishes no GameDataPath.
    EXPECT_TRUE(EnterGameFolder(Path("missing"), m_variables, error));
    EXPECT_NE(error.find(Path("missing")), std::string::npos);
    EXPECT_FALSE(m_variables.Contains("GameDataPath"));
}

TEST_F(StartUpTest, DefaultArchiveChoiceOrder)
{
    // A .pfs named after the program's stem beats root.pfs, which beats the program file itself.
    // Each choice is also stored as CPackFile's default archive path.
    const std::string game = m_folder.GetPath().string();
    const std::string program = "/opt/engine/mygame.bin";
    EXPECT_EQ(ChooseDefaultArchive(program, game), program);
    EXPECT_EQ(CPackFile::GetDefaultArchivePath(), program);

    m_folder.WriteFile("root.pfs", "pf0");
    EXPECT_EQ(ChooseDefaultArchive(program, game), game + "/root.pfs");
    EXPECT_EQ(CPackFile::GetDefaultArchivePath(), game + "/root.pfs");

    m_folder.WriteFile("mygame.pfs", "pf0");
    EXPECT_EQ(ChooseDefaultArchive(program, game), game + "/mygame.pfs");
    EXPECT_EQ(CPackFile::GetDefaultArchivePath(), game + "/mygame.pfs");
}

TEST_F(StartUpTest, FolderNamedLikeAnArchiveIsSkipped)
{
    // Only regular files count, so the folder named navarel.pfs is passed over in favour of
    // root.pfs.
    fs::create_directories(Path("navarel.pfs"));
    m_folder.WriteFile("root.pfs", "pf0");
    EXPECT_EQ(ChooseDefaultArchive("/usr/bin/navarel", m_folder.GetPath().string()), Path("root.pfs"));
}

class SaveFolderTest : public StartUpTest {
protected:
    // Seeds the three variables PrepareSaveFolder reads: the game folder as base, an empty save
    // path, and -1 for no special folder.
    SaveFolderTest()
    {
        m_variables.Set("GameDataPath", m_folder.GetPath().string());
        m_variables.Set("ini.SavePath", "");
        m_variables.Set("ini.SavePathCSIDL", -1);
    }

    // Built after the base class, so m_folder already exists when Path runs.
    const std::string m_home = Path("home");
    test::ScopedEnvironment m_homeVariable {"HOME", m_home};
    test::ScopedEnvironment m_configVariable {"XDG_CONFIG_HOME", std::nullopt};
    test::ScopedEnvironment m_dataVariable {"XDG_DATA_HOME", std::nullopt};
};

TEST_F(SaveFolderTest, EmptySavePathIsTheGameFolderAndCreatesNothing)
{
    // An empty save path publishes the game folder itself and writes nothing into it.
    EXPECT_FALSE(PrepareSaveFolder(m_variables));
    EXPECT_EQ(m_variables.GetString("SaveDataPath"), m_folder.GetPath().string());
    EXPECT_TRUE(fs::is_empty(m_folder.GetPath()));
}

TEST_F(SaveFolderTest, SavePathBelowTheGameFolderIsCreated)
{
    m_variables.Set("ini.SavePath", "save");
    EXPECT_FALSE(PrepareSaveFolder(m_variables));
    EXPECT_EQ(m_variables.GetString("SaveDataPath"), Path("save"));
    EXPECT_TRUE(fs::is_directory(Path("save")));
    EXPECT_TRUE(fs::is_empty(Path("save")));
}

TEST_F(SaveFolderTest, DocumentsFolderWithTwoLevelsIsCreatedLevelByLevel)
{
    // Backslashes separate levels, and number 5 bases the path on HOME/Documents; every missing
    // level is created.
    m_variables.Set("ini.SavePath", "Maker\\Game");
    m_variables.Set("ini.SavePathCSIDL", 5);
    EXPECT_FALSE(PrepareSaveFolder(m_variables));
    const std::string expected = m_home + "/Documents/Maker/Game";
    EXPECT_EQ(m_variables.GetString("SaveDataPath"), expected);
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_TRUE(fs::is_empty(expected));
}

TEST_F(SaveFolderTest, TrailingSeparatorIsDropped)
{
    // The trailing backslash leaves no empty last level in the published path.
    m_variables.Set("ini.SavePath", "save\\");
    EXPECT_FALSE(PrepareSaveFolder(m_variables));
    EXPECT_EQ(m_variables.GetString("SaveDataPath"), Path("save"));
}

TEST_F(SaveFolderTest, ExistingFolderKeepsAFileNamedDummy)
{
    // An existing file named dummy survives preparation untouched.
    m_folder.WriteFile("save/dummy", "player data");
    m_variables.Set("ini.SavePath", "save");
    EXPECT_FALSE(PrepareSaveFolder(m_variables));
    EXPECT_EQ(test::TemporaryGameFolder::ReadFile(Path("save/dummy")), "player data");
}

TEST_F(SaveFolderTest, UnknownSpecialFolderFallsBackToTheGameFolder)
{
    m_variables.Set("ini.SavePath", "save");
    // Number 7 has no special folder, so the save path is taken relative to the game folder.
    m_variables.Set("ini.SavePathCSIDL", 7);
    EXPECT_FALSE(PrepareSaveFolder(m_variables));
    EXPECT_EQ(m_variables.GetString("SaveDataPath"), Path("save"));
}

TEST_F(SaveFolderTest, FolderThatCannotBeCreatedIsReportedAndStillPublished)
{
    // A file at blocked stops the folder from being created. The call returns true, yet
    // SaveDataPath is still set.
    m_folder.WriteFile("blocked", "a file where a folder should be");
    m_variables.Set("ini.SavePath", "blocked\\save");
    EXPECT_TRUE(PrepareSaveFolder(m_variables));
    EXPECT_EQ(m_variables.GetString("SaveDataPath"), Path("blocked/save"));
}

}  // namespace
}  // namespace navarel
