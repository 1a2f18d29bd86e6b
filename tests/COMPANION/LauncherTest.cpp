// The launcher run as a player runs it, from a game folder holding a small
// game program that records how it was started.
#include "COMPANION/CChildProcess.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace companion {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using navarel::test::TemporaryGameFolder;
using test::CChildProcess;
using test::WaitUntil;

// Appends "<argument count> <current folder> <own name>" to $GAME_LOG, then
// waits until $GAME_RELEASE exists (at most 30 seconds).
constexpr const char* GameScript =
    "#!/bin/sh\n"
    "echo \"$# $(pwd) ${0##*/}\" >> \"$GAME_LOG\"\n"
    "i=0\n"
    "while [ ! -e \"$GAME_RELEASE\" ] && [ $i -lt 1500 ]; do sleep 0.02; i=$((i+1)); done\n";

// Arguments given to the launcher; none of them may reach the game.
const std::vector<std::string> LauncherArguments = {"-x", "two words", "/Uninstall"};

// One game folder with a copy of the launcher (which starts the game from
// the folder it lies in) and a runtime folder of its own for the marker.
class GameFolder {
public:
    GameFolder(const fs::path& root, const std::string& name) : m_folder(root / name), m_runtime(root / (name + "-run"))
    {
        fs::create_directories(m_folder);
        fs::create_directories(m_runtime);
        fs::permissions(m_runtime, fs::perms::owner_all);
        fs::copy_file(NAVAREL_ZELQ, m_folder / "Zelq");
    }

    void AddGame(const std::string& name, const std::string& script = GameScript,
        fs::perms permissions = fs::perms::owner_all) const
    {
        const fs::path path = m_folder / name;
        std::ofstream(path) << script;
        fs::permissions(path, permissions);
    }
    void ReleaseGame() const { std::ofstream(m_folder / "release"); }

    std::unique_ptr<CChildProcess> StartLauncher(const std::string& runtime = {}) const
    {
        return std::make_unique<CChildProcess>(m_folder / "Zelq", LauncherArguments,
            std::vector<std::string> {"XDG_RUNTIME_DIR=" + (runtime.empty() ? m_runtime.string() : runtime),
                "GAME_LOG=" + (m_folder / "log").string(), "GAME_RELEASE=" + (m_folder / "release").string()});
    }

    std::string GetLog() const { return TemporaryGameFolder::ReadFile(m_folder / "log"); }
    // The log line of one start of the game named `name`.
    std::string Started(const std::string& name) const { return "0 " + m_folder.string() + " " + name + "\n"; }
    const fs::path& GetFolder() const { return m_folder; }
    fs::path GetMarkerFile() const { return m_runtime / "Zelq112419XX_param.lock"; }

private:
    fs::path m_folder;
    fs::path m_runtime;
};

class LauncherTest : public ::testing::Test {
protected:
    TemporaryGameFolder m_root;
};

TEST_F(LauncherTest, TwoLaunchersStartTheGameOnce)
{
    const GameFolder game(m_root.GetPath(), "game");
    game.AddGame("tovalune_e");
    auto first = game.StartLauncher();
    auto second = game.StartLauncher();

    ASSERT_TRUE(WaitUntil([&] { return first->HasEnded() || second->HasEnded(); }));
    CChildProcess& refused = first->HasEnded() ? *first : *second;
    CChildProcess& running = first->HasEnded() ? *second : *first;
    EXPECT_EQ(refused.Wait(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !game.GetLog().empty(); }));
    // The launcher stays while the game runs.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(running.HasEnded());

    const auto released = std::chrono::steady_clock::now();
    game.ReleaseGame();
    EXPECT_EQ(running.Wait(), 0) << running.GetErrors();
    EXPECT_GE(std::chrono::steady_clock::now() - released, 3000ms);
    EXPECT_EQ(game.GetLog(), game.Started("tovalune_e"));
}

TEST_F(LauncherTest, LaunchDuringThePauseAfterTheGameIsRefused)
{
    const GameFolder game(m_root.GetPath(), "game");
    game.AddGame("tovalune_e");
    game.ReleaseGame();
    auto first = game.StartLauncher();
    ASSERT_TRUE(WaitUntil([&] { return !game.GetLog().empty(); }));
    // Give the game time to end: the launcher is in its pause now.
    std::this_thread::sleep_for(500ms);

    auto second = game.StartLauncher();
    EXPECT_EQ(second->Wait(), 1);
    EXPECT_FALSE(first->HasEnded());
    EXPECT_EQ(first->Wait(), 0) << first->GetErrors();
    EXPECT_GE(first->GetRunTime(), 3000ms);
    EXPECT_EQ(game.GetLog(), game.Started("tovalune_e"));
}

TEST_F(LauncherTest, KilledLauncherLeavesNoMarkerBehind)
{
    const GameFolder game(m_root.GetPath(), "game");
    game.AddGame("tovalune_e");
    auto killed = game.StartLauncher();
    ASSERT_TRUE(WaitUntil([&] { return !game.GetLog().empty(); }));
    ASSERT_EQ(::kill(killed->GetPid(), SIGKILL), 0);
    EXPECT_EQ(killed->Wait(), 128 + SIGKILL);
    // The lock file stays, private to the user, but holds nothing once its
    // holder is gone; the orphaned game does not hold it either.
    EXPECT_EQ(fs::status(game.GetMarkerFile()).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    auto next = game.StartLauncher();
    ASSERT_TRUE(WaitUntil([&] { return game.GetLog() == game.Started("tovalune_e") + game.Started("tovalune_e"); }))
        << game.GetLog() << next->GetErrors();
    game.ReleaseGame();
    EXPECT_EQ(next->Wait(), 0) << next->GetErrors();
}

TEST_F(LauncherTest, GameProgramChoiceAndFailuresToStart)
{
    const std::string notAScript = "echo \"$# started\" >> \"$GAME_LOG\"\n";
    const struct {
        const char* name;
        std::vector<std::pair<std::string, fs::perms>> games;
        bool missingRuntimeFolder;
        int status;
        const char* started;
    } cases[] = {
        {"native game", {{"tovalune_e", fs::perms::owner_all}}, false, 0, "tovalune_e"},
        {"game for a compatibility layer", {{"tovalune_e.exe", fs::perms::owner_all}}, false, 0, "tovalune_e.exe"},
        {"native game first", {{"tovalune_e.exe", fs::perms::owner_all}, {"tovalune_e", fs::perms::owner_all}}, false,
            0, "tovalune_e"},
        {"no game", {}, false, 0, nullptr},
        {"game not executable", {{"tovalune_e", fs::perms::owner_read | fs::perms::owner_write}}, false, 0, nullptr},
        // Only a shell would run a file that does not name its interpreter.
        {"no shell", {{"!tovalune_e", fs::perms::owner_all}}, false, 0, nullptr},
        {"marker cannot be created", {{"tovalune_e", fs::perms::owner_all}}, true, 1, nullptr},
    };
    // Every case costs the pause, so they run side by side.
    std::list<GameFolder> folders;
    std::vector<std::unique_ptr<CChildProcess>> launchers;
    for (const auto& c : cases) {
        const GameFolder& game = folders.emplace_back(m_root.GetPath(), std::string("game") + c.name);
        for (const auto& [name, permissions] : c.games) {
            if (name.starts_with('!'))
                game.AddGame(name.substr(1), notAScript, permissions);
            else
                game.AddGame(name, GameScript, permissions);
        }
        game.ReleaseGame();
        launchers.push_back(game.StartLauncher(c.missingRuntimeFolder ? (game.GetFolder() / "missing").string() : ""));
    }
    // Polled together, so that each run time ends when that launcher ended.
    ASSERT_TRUE(WaitUntil([&] {
        bool allEnded = true;
        for (auto& launcher : launchers)
            allEnded = launcher->HasEnded() && allEnded;
        return allEnded;
    }));
    auto folder = folders.begin();
    for (std::size_t i = 0; i < std::size(cases); ++i, ++folder) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(launchers[i]->Wait(), c.status) << launchers[i]->GetErrors();
        EXPECT_EQ(folder->GetLog(), c.started ? folder->Started(c.started) : "");
        if (c.status == 0)
            EXPECT_GE(launchers[i]->GetRunTime(), 3000ms);
        else
            EXPECT_LT(launchers[i]->GetRunTime(), 3000ms);
    }
}

}  // namespace
}  // namespace companion
