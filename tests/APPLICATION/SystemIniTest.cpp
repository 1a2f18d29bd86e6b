/*
 * Tests the loader that reads the [WINDOWS] section of system.ini into ini.* variables. It also
 * tests the typed CSystemSettings view built from those variables and the debug-server port rule.
 * Defaults are written first and keys found in the file replace them, so a missing or unreadable
 * key leaves its default. The file comes loose from the game folder or from the default archive
 * set by ChooseDefaultArchive, and the loose one takes precedence. LoadSystemIni returns true when
 * no file is found and false once one is read; parse problems and unknown charsets only add
 * warnings.
 */
#include "APPLICATION/SystemIni.h"
#include "APPLICATION/CDynamicVariables.h"
#include "APPLICATION/StartUp.h"
#include "FILE/CIni.h"

#include "pack/CPackArchiveWriter.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace navarel {
namespace {

class SystemIniTest : public testing::Test {
protected:
    // Loads system.ini with the given text from the game folder.
    bool Load(std::string_view text)
    {
        m_folder.WriteFile("system.ini", text);
        return LoadSystemIni(m_variables, m_warnings);
    }

    test::TemporaryGameFolder m_folder;
    CDynamicVariables m_variables;
    // Warnings accumulate across calls, so a test that loads more than once clears it first.
    std::vector<std::string> m_warnings;
};

TEST_F(SystemIniTest, MissingFileLeavesEveryDefault)
{
    // With nothing to read, the call reports true but still publishes defaults such as 800 by 600.
    EXPECT_TRUE(LoadSystemIni(m_variables, m_warnings));
    EXPECT_EQ(m_variables.GetInt("ini.Width"), 800);
    EXPECT_EQ(m_variables.GetInt("ini.Height"), 600);
    EXPECT_EQ(m_variables.GetString("ini.Boot"), "main.iet");
    EXPECT_EQ(m_variables.GetString("ini.Charset"), "Shift_JIS");
    EXPECT_EQ(m_variables.GetInt("ini.SavePathCSIDL"), -1);
    // Cross-checks the key table. Int keys are stored with their default number, while Bool and
    // Text keys stay unset. TryGetBool must leave its argument false, and the text read back must
    // equal the key's m_text.
    for (const CSystemIniKey& key : GetSystemIniKeys()) {
        SCOPED_TRACE(key.m_name);
        switch (key.m_type) {
        case CSystemIniKey::Type::Int: EXPECT_EQ(m_variables.GetInt(key.m_name), key.m_number); break;
        case CSystemIniKey::Type::Bool: {
            bool flag = true;
            EXPECT_FALSE(m_variables.TryGetBool(key.m_name, flag));
            EXPECT_FALSE(flag);
            break;
        }
        case CSystemIniKey::Type::Text: {
            std::string text;
            EXPECT_FALSE(m_variables.TryGetString(key.m_name, text));
            EXPECT_EQ(text, key.m_text);
            break;
        }
        }
    }
}

TEST_F(SystemIniTest, ReadsEveryKeyOfSectionWindows)
{
    // Uses CRLF line ends, and key names such as SAVEPATH_CSIDL map to ini.SavePathCSIDL. Values
    // are stored as written, keeping the backslash in the save path and the title's raw bytes.
    ASSERT_FALSE(Load("[WINDOWS]\r\n"
                      "WIDTH=1280\r\nHEIGHT=720\r\nSIDECUT=1\r\nSIDE_PICTURE=side.png\r\n"
                      "SURFACE_CACHE_SIZE=64\r\nBOOT=start.iet\r\nCHARSET=UTF-8\r\n"
                      "DEBUG_MODE=1\r\nDEBUG_LEVEL=3\r\nDEBUG_SERVER=8080\r\n"
                      "SCREEN_SAVER=1\r\nSCREEN_SAVER_TITLE=\x90\xdd\x92\xe8\r\n"
                      "SAVEPATH=save\\data\r\nSAVEPATH_CSIDL=5\r\n"
                      "FRAMELESS=1\r\nRESIZABLE=1\r\nFIXED_ASPECT_RATIO=1\r\nFORCE_SOFTWARE_RENDER=1\r\n"));
    EXPECT_EQ(m_variables.GetInt("ini.Width"), 1280);
    EXPECT_EQ(m_variables.GetInt("ini.Height"), 720);
    EXPECT_TRUE(m_variables.GetBool("ini.SideCut"));
    EXPECT_EQ(m_variables.GetString("ini.SidePicture"), "side.png");
    EXPECT_EQ(m_variables.GetInt("ini.SurfaceCacheSize"), 64);
    EXPECT_EQ(m_variables.GetString("ini.Boot"), "start.iet");
    EXPECT_EQ(m_variables.GetString("ini.Charset"), "UTF-8");
    EXPECT_EQ(m_variables.GetInt("ini.DebugMode"), 1);
    EXPECT_EQ(m_variables.GetInt("ini.DebugLevel"), 3);
    EXPECT_EQ(m_variables.GetInt("ini.DebugServer"), 8080);
    EXPECT_TRUE(m_variables.GetBool("ini.ScreenSaver"));
    EXPECT_EQ(m_variables.GetString("ini.ScreenSaverTitle"), "\x90\xdd\x92\xe8");
    EXPECT_EQ(m_variables.GetString("ini.SavePath"), "save\\data");
    EXPECT_EQ(m_variables.GetInt("ini.SavePathCSIDL"), 5);
    EXPECT_TRUE(m_variables.GetBool("ini.Frameless"));
    EXPECT_TRUE(m_variables.GetBool("ini.Resizable"));
    EXPECT_TRUE(m_variables.GetBool("ini.FixedAspectRatio"));
    EXPECT_TRUE(m_variables.GetBool("ini.ForceSoftwareRender"));
}

TEST_F(SystemIniTest, TypedSettingsCarryEveryKeyAndTheFsrArgument)
{
    // FORCE_SOFTWARE_RENDER is left out here, so the first read gives false. The folders come from
    // GameDataPath and SaveDataPath, not from the file.
    ASSERT_FALSE(Load("[WINDOWS]\r\n"
                      "WIDTH=1280\r\nHEIGHT=720\r\nSIDECUT=1\r\nSIDE_PICTURE=side.png\r\n"
                      "SURFACE_CACHE_SIZE=64\r\nSURFACE_MEMORY_LIMIT=512\r\nBOOT=start.iet\r\nCHARSET=UTF-8\r\n"
                      "DEBUG_MODE=1\r\nDEBUG_LEVEL=3\r\nDEBUG_SERVER=8080\r\n"
                      "SCREEN_SAVER=1\r\nSCREEN_SAVER_TITLE=title\r\n"
                      "SAVEPATH=save\\data\r\nSAVEPATH_CSIDL=5\r\n"
                      "FRAMELESS=1\r\nRESIZABLE=1\r\nFIXED_ASPECT_RATIO=1\r\n"));
    m_variables.Set("GameDataPath", "/games/one");
    m_variables.Set("SaveDataPath", "/games/one/save");
    CSystemSettings settings = ReadSystemSettings(m_variables);
    EXPECT_EQ(settings.width, 1280);
    EXPECT_EQ(settings.height, 720);
    EXPECT_TRUE(settings.sideCut);
    EXPECT_EQ(settings.sidePicture, "side.png");
    EXPECT_EQ(settings.surfaceCacheSize, 64);
    EXPECT_EQ(settings.surfaceMemoryLimit, 512);
    EXPECT_EQ(settings.boot, "start.iet");
    EXPECT_EQ(settings.charset, "UTF-8");
    EXPECT_EQ(settings.debugMode, 1);
    EXPECT_EQ(settings.debugLevel, 3);
    EXPECT_EQ(settings.debugServer, 8080);
    EXPECT_TRUE(settings.screenSaver);
    EXPECT_EQ(settings.screenSaverTitle, "title");
    EXPECT_EQ(settings.savePath, "save\\data");
    EXPECT_EQ(settings.savePathCsidl, 5);
    EXPECT_TRUE(settings.frameless);
    EXPECT_TRUE(settings.resizable);
    EXPECT_TRUE(settings.fixedAspectRatio);
    EXPECT_FALSE(settings.forceSoftwareRender);
    EXPECT_EQ(settings.gameFolder, "/games/one");
    EXPECT_EQ(settings.saveFolder, "/games/one/save");

    // A /fsr argument alone turns forceSoftwareRender on.
    PublishApplicationArguments("/fsr", m_variables);
    EXPECT_TRUE(ReadSystemSettings(m_variables).forceSoftwareRender);
}

TEST_F(SystemIniTest, OtherSectionsAreIgnored)
{
    // Keys before any section and in other sections are skipped. The section name match is
    // case-sensitive, so [windows] does not count.
    ASSERT_FALSE(Load("WIDTH=1\n[OTHER]\nWIDTH=2\n[windows]\nWIDTH=3\n"));
    EXPECT_EQ(m_variables.GetInt("ini.Width"), 800);
}

TEST_F(SystemIniTest, EmptyNumberKeepsDefaultButEmptyTextIsSet)
{
    // An empty number leaves 800 and an empty flag reads false, but an empty text value replaces
    // the default with an empty string.
    ASSERT_FALSE(Load("[WINDOWS]\nWIDTH=\nSCREEN_SAVER=\nBOOT=\n"));
    EXPECT_EQ(m_variables.GetInt("ini.Width"), 800);
    EXPECT_FALSE(m_variables.GetBool("ini.ScreenSaver"));
    EXPECT_EQ(m_variables.GetString("ini.Boot"), "");
}

TEST_F(SystemIniTest, WordTrueIsNotANumberAndReadsFalse)
{
    // Flags are read as numbers, so words such as true and yes count as false.
    ASSERT_FALSE(Load("[WINDOWS]\nFRAMELESS=true\nRESIZABLE=yes\n"));
    EXPECT_FALSE(m_variables.GetBool("ini.Frameless"));
    EXPECT_FALSE(m_variables.GetBool("ini.Resizable"));
}

TEST_F(SystemIniTest, FramelessWinsOverResizable)
{
    ASSERT_FALSE(Load("[WINDOWS]\nFRAMELESS=1\nRESIZABLE=1\n"));
    EXPECT_EQ(ChooseWindowFrame(m_variables.GetBool("ini.Frameless"), m_variables.GetBool("ini.Resizable")),
        WindowFrame::Frameless);
}

TEST_F(SystemIniTest, KeyLineWithoutEqualsSwallowsTheNextKey)
{
    // ABC has no =, so its key runs on into the next line and swallows WIDTH=640. WIDTH keeps 800,
    // while HEIGHT on the line after is read.
    ASSERT_FALSE(Load("[WINDOWS]\nABC\nWIDTH=640\nHEIGHT=480\n"));
    EXPECT_EQ(m_variables.GetInt("ini.Width"), 800);
    EXPECT_EQ(m_variables.GetInt("ini.Height"), 480);
}

TEST_F(SystemIniTest, TrailingCommentTextStillReadsAsNumber)
{
    // Spaces around = are allowed, and the number is read from the start of the value, ignoring
    // the trailing text.
    ASSERT_FALSE(Load("[WINDOWS]\nWIDTH = 1024 ; big\n"));
    EXPECT_EQ(m_variables.GetInt("ini.Width"), 1024);
}

TEST_F(SystemIniTest, SecondWindowsSectionReplacesTheFirst)
{
    // The second section replaces the first as a whole: HEIGHT falls back to 600 instead of
    // keeping 768.
    ASSERT_FALSE(Load("[WINDOWS]\nWIDTH=1024\nHEIGHT=768\n[WINDOWS]\nWIDTH=640\n"));
    EXPECT_EQ(m_variables.GetInt("ini.Width"), 640);
    EXPECT_EQ(m_variables.GetInt("ini.Height"), 600);
}

TEST_F(SystemIniTest, FileWithoutFinalLineEndAndLoneBackslash)
{
    // The last line lacks a newline and ends in a backslash. WIDTH is still read, and HEIGHT,
    // having no =, sets nothing.
    ASSERT_FALSE(Load("[WINDOWS]\nWIDTH=320\nHEIGHT\\"));
    EXPECT_EQ(m_variables.GetInt("ini.Width"), 320);
    EXPECT_EQ(m_variables.GetInt("ini.Height"), 600);
}

TEST_F(SystemIniTest, ReadFromTheDefaultArchive)
{
    CPackArchiveWriter writer;
    writer.AddData("system.ini", "[WINDOWS]\r\nWIDTH=1920\r\n");
    // Only the archive holds system.ini. ChooseDefaultArchive finds root.pfs in the game folder
    // and makes it the default archive, from which the loader reads.
    ASSERT_FALSE(writer.Write(m_folder.GetPath() / "root.pfs", CPackArchiveWriter::Format::Pf3)) << writer.GetError();
    ChooseDefaultArchive("/nowhere/navarel", m_folder.GetPath().string());
    EXPECT_FALSE(LoadSystemIni(m_variables, m_warnings));
    EXPECT_EQ(m_variables.GetInt("ini.Width"), 1920);
}

TEST_F(SystemIniTest, LooseFileWinsOverTheArchive)
{
    CPackArchiveWriter writer;
    writer.AddData("system.ini", "[WINDOWS]\r\nWIDTH=1920\r\n");
    ASSERT_FALSE(writer.Write(m_folder.GetPath() / "root.pfs", CPackArchiveWriter::Format::Pf0)) << writer.GetError();
    ChooseDefaultArchive("/nowhere/navarel", m_folder.GetPath().string());
    // Both sources hold system.ini, and the loose file's 10 wins over the archive's 1920.
    EXPECT_FALSE(Load("[WINDOWS]\nWIDTH=10\n"));
    EXPECT_EQ(m_variables.GetInt("ini.Width"), 10);
}

TEST_F(SystemIniTest, LinesThatDoNotParseAndUnknownCharsetsAreNamedAndTheDefaultsStay)
{
    EXPECT_FALSE(Load("[WINDOWS]\r\n; a comment\r\nWIDTH=320\r\n\r\nCHARSET=EUC-JP\r\nHEIGHT 240\r\n[BROKEN\r\n"));
    EXPECT_EQ(m_warnings,
        (std::vector<std::string> {
            "system.ini(6): the line is not KEY=VALUE, [SECTION] or a ; comment; a key without \"=\" runs on into "
            "the next line",
            "system.ini(7): the line is not KEY=VALUE, [SECTION] or a ; comment; a key without \"=\" runs on into "
            "the next line",
            "system.ini: CHARSET=EUC-JP is not a charset the engine knows; scenarios are read as Shift_JIS (known: "
            "Shift_JIS, UTF-8)",
        }));
    EXPECT_EQ(m_variables.GetInt("ini.Width"), 320);
    EXPECT_EQ(m_variables.GetInt("ini.Height"), 600) << "the broken line set nothing";

    // Known charset names match regardless of case.
    for (const char* known : {"utf-8", "SHIFT_JIS"}) {
        m_warnings.clear();
        EXPECT_FALSE(Load(std::string("[WINDOWS]\nCHARSET=") + known + "\n"));
        EXPECT_TRUE(m_warnings.empty()) << known;
    }
}

TEST(SystemIni, DebugServerPortIsTheLow16BitsWithinTheUserRange)
{
    const struct {
        std::int32_t m_value;
        std::uint16_t m_port;
    } cases[] = {
        {0, 0},
        {80, 0},
        {1023, 0},
        {1024, 1024},
        {8080, 8080},
        {49151, 49151},
        {49152, 0},
        {65536 + 1024, 1024},
        {65536 + 80, 0},
        {-1, 0},
        {-65536 + 2000, 2000},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_value);
        EXPECT_EQ(GetDebugServerPort(test.m_value), test.m_port);
    }
}

TEST(SystemIni, DebugServerValueFromIni)
{
    CIni ini;
    // 66560 is 65536 + 1024, so the port is 1024. ApplySystemIni takes an already parsed CIni and
    // skips the file lookup.
    ini.Parse("[WINDOWS]\nDEBUG_SERVER=66560\n");
    CDynamicVariables variables;
    ApplySystemIni(ini, variables);
    EXPECT_EQ(GetDebugServerPort(variables.GetInt("ini.DebugServer")), 1024);
}

}  // namespace
}  // namespace navarel
