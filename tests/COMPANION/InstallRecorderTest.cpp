// The install recorder run as an installer runs it: from the game folder,
// with the user's data folder given through the environment.
#include "COMPANION/CChildProcess.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace companion {
namespace {

namespace fs = std::filesystem;
using navarel::test::TemporaryGameFolder;
using test::CChildProcess;

std::string FailureMessage(char number)
{
    return std::string("Tovalune のインストール: IniFile Error! (") + number +
        ")\nインストールに失敗しました。\n再度インストーラを実行してください。\n";
}

struct RunResult {
    int status = -1;
    std::string errors;
};

class InstallRecorderTest : public ::testing::Test {
protected:
    // Places a copy of the recorder in a game folder below the test folder;
    // the recorder records the folder it runs from.
    fs::path InstallProgram(const std::string& gameFolder) const
    {
        const fs::path folder = m_root.GetPath() / gameFolder;
        fs::create_directories(folder);
        fs::copy_file(NAVAREL_ZELQINST, folder / "Zelqinst");
        return folder / "Zelqinst";
    }

    // Runs the recorder without a display, so that its messages reach
    // standard error, and with the test's data folder unless `environment`
    // says otherwise. A non-empty `runAs` is a command that runs it.
    static RunResult Run(const fs::path& program, const std::vector<std::string>& arguments,
        std::vector<std::string> environment, std::vector<std::string> runAs = {})
    {
        environment.insert(environment.begin(), {"DISPLAY", "WAYLAND_DISPLAY"});
        runAs.push_back(program.string());
        runAs.insert(runAs.end(), arguments.begin(), arguments.end());
        const fs::path started = runAs.front();
        runAs.erase(runAs.begin());
        CChildProcess process(started, runAs, environment);
        RunResult result;
        result.status = process.Wait();
        result.errors = process.GetErrors();
        return result;
    }

    std::vector<std::string> DataHome() const { return {"XDG_DATA_HOME=" + m_data.string()}; }
    fs::path RecordFile() const { return m_data / "Qmx20120918" / "install.ini"; }
    static std::string Record(const fs::path& gameFolder) { return gameFolder.string() + std::string(1, '\0'); }

    TemporaryGameFolder m_root;
    fs::path m_data = m_root.GetPath() / "data";
};

TEST_F(InstallRecorderTest, InstallWritesThePathOnceAndUninstallRemovesIt)
{
    const fs::path program = InstallProgram("game");
    for (int run = 0; run < 2; ++run) {
        const RunResult installed = Run(program, {}, DataHome());
        EXPECT_EQ(installed.status, 0) << installed.errors;
        EXPECT_EQ(installed.errors, "");
        EXPECT_EQ(TemporaryGameFolder::ReadFile(RecordFile()), Record(program.parent_path()));
    }
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "record present" : "record already gone");
        const RunResult removed = Run(program, {"/Uninstall"}, DataHome());
        EXPECT_EQ(removed.status, 0) << removed.errors;
        EXPECT_EQ(removed.errors, "");
        EXPECT_FALSE(fs::exists(RecordFile()));
        EXPECT_TRUE(fs::is_directory(RecordFile().parent_path()));
    }
}

TEST_F(InstallRecorderTest, FirstArgumentChoosesUninstall)
{
    const struct {
        std::vector<std::string> arguments;
        bool uninstalls;
    } cases[] = {
        {{"/Uninstall"}, true},
        {{"/Unix"}, true},
        {{"--uninstall"}, true},
        {{"/uninstall"}, false},
        {{"/Un"}, false},
        {{"--Uninstall"}, false},
        {{"-uninstall"}, false},
        {{"setup", "/Uninstall"}, false},
        {{}, false},
    };
    const fs::path program = InstallProgram("game");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "no argument" : c.arguments.front());
        m_root.WriteFile("data/Qmx20120918/install.ini", "earlier");
        const RunResult result = Run(program, c.arguments, DataHome());
        EXPECT_EQ(result.status, 0) << result.errors;
        if (c.uninstalls)
            EXPECT_FALSE(fs::exists(RecordFile()));
        else
            EXPECT_EQ(TemporaryGameFolder::ReadFile(RecordFile()), Record(program.parent_path()));
    }
}

TEST_F(InstallRecorderTest, RecordGoesToTheUserDataFolder)
{
    const fs::path home = m_root.GetPath() / "home";
    const struct {
        std::vector<std::string> environment;
        fs::path record;
    } cases[] = {
        {{"XDG_DATA_HOME=" + m_data.string() + "/", "HOME=" + home.string()}, RecordFile()},
        // Missing levels of the data folder are created.
        {{"XDG_DATA_HOME", "HOME=" + home.string()}, home / ".local/share/Qmx20120918/install.ini"},
        // A relative data folder is invalid and ignored.
        {{"XDG_DATA_HOME=data", "HOME=" + home.string()}, home / ".local/share/Qmx20120918/install.ini"},
    };
    const fs::path program = InstallProgram("game");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment.front());
        fs::remove_all(m_data);
        fs::remove_all(home);
        const RunResult result = Run(program, {}, c.environment);
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(TemporaryGameFolder::ReadFile(c.record), Record(program.parent_path()));
    }
}

// A game folder path with exactly `length` characters below the test folder.
std::string FolderOfLength(const fs::path& root, std::size_t length)
{
    const std::size_t used = root.string().size() + 1;
    if (length <= used || length - used > 255)
        throw std::runtime_error("test folder path too long to pad");
    return std::string(length - used, 'g');
}

TEST_F(InstallRecorderTest, FailuresShowTheirMessageAndExitWithOne)
{
    const auto recordIsFolder = [this] { fs::create_directories(RecordFile() / "kept"); };
    const auto recordFolderIsFile = [this] { m_root.WriteFile("data/Qmx20120918", "file"); };
    const auto nothing = [] {};
    const struct {
        const char* name;
        std::string gameFolder;
        std::function<void()> prepare;
        std::vector<std::string> arguments;
        int status;
        std::string errors;
    } cases[] = {
        {"record file is a folder", "game", recordIsFolder, {}, 1, FailureMessage('1')},
        {"record folder is a file", "game", recordFolderIsFile, {}, 1, FailureMessage('1')},
        {"127 characters verify", FolderOfLength(m_root.GetPath(), 127), nothing, {}, 0, ""},
        {"128 characters cannot verify", FolderOfLength(m_root.GetPath(), 128), nothing, {}, 1, FailureMessage('3')},
        // Removal fails without a message box, but not silently.
        {"uninstall of a folder", "game", recordIsFolder, {"/Uninstall"}, 1,
            "Zelqinst: cannot remove " + RecordFile().string() + ": Is a directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_data);
        c.prepare();
        const RunResult result = Run(InstallProgram(c.gameFolder), c.arguments, DataHome());
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.errors, c.errors);
        fs::remove_all(m_root.GetPath() / c.gameFolder);
    }
}

TEST_F(InstallRecorderTest, RecordThatCannotBeReadBackShowsMessageTwo)
{
    // A write-only record: opening it for writing works, reading it back
    // does not. The superuser reads anything, so the recorder then runs as
    // an ordinary user who owns the data folder.
    const fs::path program = InstallProgram("game");
    m_root.WriteFile("data/Qmx20120918/install.ini", "");
    ::chmod(RecordFile().c_str(), 0200);
    std::vector<std::string> asUser;
    if (::geteuid() == 0) {
        const uid_t nobody = 65534;
        for (const fs::path& path : {m_data, RecordFile().parent_path(), RecordFile()})
            ASSERT_EQ(::chown(path.c_str(), nobody, nobody), 0) << path;
        asUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    const RunResult result = Run(program, {}, DataHome(), asUser);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, FailureMessage('2'));
}

}  // namespace
}  // namespace companion
