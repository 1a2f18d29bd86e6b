/*
 * Checks GetSpecialFolderPath, which maps a folder number to a path under HOME. It takes overrides
 * from user-dirs.dirs in the config folder and from XDG_DATA_HOME. The fixture points HOME into a
 * temporary folder and unsets both XDG variables, so each result depends only on files the test
 * writes.
 */
#include "APPLICATION/ShellFolders.h"

#include "ScopedEnvironment.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

namespace navarel {
namespace {

class ShellFoldersTest : public testing::Test {
protected:
    // Declared first because m_home reads its path. Members are built in declaration order and
    // destroyed in reverse, so the environment is restored before the folder goes.
    test::TemporaryGameFolder m_folder;
    const std::string m_home = m_folder.GetPath().string() + "/home";
    test::ScopedEnvironment m_homeVariable {"HOME", m_home};
    test::ScopedEnvironment m_configVariable {"XDG_CONFIG_HOME", std::nullopt};
    test::ScopedEnvironment m_dataVariable {"XDG_DATA_HOME", std::nullopt};
};

TEST_F(ShellFoldersTest, DefaultsBelowHome)
{
    // Numbers 0 and 16 share the desktop, and 26, 28 and 35 share the data folder. Numbers with no
    // mapping, including -1, give an empty string.
    const struct {
        int m_csidl;
        std::string m_expected;
    } cases[] = {
        {0, m_home + "/Desktop"},
        {16, m_home + "/Desktop"},
        {5, m_home + "/Documents"},
        {26, m_home + "/.local/share"},
        {28, m_home + "/.local/share"},
        {35, m_home + "/.local/share"},
        {2, ""},
        {7, ""},
        {36, ""},
        {37, ""},
        {-1, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_csidl);
        EXPECT_EQ(GetSpecialFolderPath(test.m_csidl), test.m_expected);
    }
}

TEST_F(ShellFoldersTest, UserDirsFileNamesDesktopAndDocuments)
{
    // Only the desktop and documents entries are looked up. $HOME is replaced by the HOME value,
    // and the trailing slash of an absolute path is dropped.
    m_folder.WriteFile("home/.config/user-dirs.dirs",
        "# written by xdg-user-dirs-update\n"
        "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
        "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n"
        "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
    EXPECT_EQ(GetSpecialFolderPath(0), m_home + "/Schreibtisch");
    EXPECT_EQ(GetSpecialFolderPath(5), "/srv/docs");
}

TEST_F(ShellFoldersTest, MalformedUserDirsLinesFallBackToDefaults)
{
    // Values must be quoted and the key must match exactly; each of these lines is skipped and the
    // default used instead.
    m_folder.WriteFile("home/.config/user-dirs.dirs",
        "XDG_DESKTOP_DIR=relative/path\n"
        "XDG_DOCUMENTS_DIR=\"unterminated\n"
        "XDG_DESKTOP_DIRX=\"/wrong/name\"\n");
    EXPECT_EQ(GetSpecialFolderPath(0), m_home + "/Desktop");
    EXPECT_EQ(GetSpecialFolderPath(5), m_home + "/Documents");
}

TEST_F(ShellFoldersTest, XdgVariablesOverrideTheirDefaults)
{
    const std::string config = m_folder.GetPath().string() + "/config";
    m_folder.WriteFile("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    // XDG_CONFIG_HOME moves where user-dirs.dirs is looked for, and the data folder takes
    // XDG_DATA_HOME with its trailing slash removed.
    test::ScopedEnvironment configVariable("XDG_CONFIG_HOME", config);
    test::ScopedEnvironment dataVariable("XDG_DATA_HOME", "/data/home/");
    EXPECT_EQ(GetSpecialFolderPath(5), m_home + "/Dokumente");
    EXPECT_EQ(GetSpecialFolderPath(26), "/data/home");
}

TEST_F(ShellFoldersTest, RelativeXdgDataHomeIsIgnored)
{
    // XDG_DATA_HOME only counts when absolute; a relative value leaves the HOME default.
    test::ScopedEnvironment dataVariable("XDG_DATA_HOME", "relative");
    EXPECT_EQ(GetSpecialFolderPath(26), m_home + "/.local/share");
}

}  // namespace
}  // namespace navarel
