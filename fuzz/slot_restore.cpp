// Save slots restored into a running engine: the game of
// tests/data/ENGINE/save runs headless, every input is applied as a slot
// file with the engine's loader, and the game then runs a few frames from
// wherever the slot put it. Any input must be refused without a change or
// resume the script at a sound point, without a crash, a hang or an
// allocation the bytes do not justify.
#include "APPLICATION/CDynamicVariables.h"
#include "APPLICATION/CGameWindow.h"
#include "APPLICATION/CInput.h"
#include "APPLICATION/SystemIni.h"
#include "ENGINE/CNavarel.h"
#include "PLATFORM/CIdleInputDevice.h"
#include "PLATFORM/IPlatform.h"
#include "PLATFORM/Platform.h"
#include "PLATFORM/SystemFonts.h"
#include "PLATFORM/WindowStyle.h"
#include "SAVE/CSaveData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace navarel;

// The game and its engine, made once for the whole run.
struct CRunningGame {
    CRunningGame()
    {
        const std::filesystem::path data(NAVAREL_TEST_DATA);
        folder =
            std::filesystem::temp_directory_path() / ("navarel-slot-fuzz-" + std::to_string(std::random_device {}()));
        std::filesystem::create_directories(folder / "save");
        const auto copy = [this](const std::filesystem::path& from) {
            std::filesystem::copy_file(
                from, folder / from.filename(), std::filesystem::copy_options::overwrite_existing);
        };
        for (const char* name : {"main.iet", "macro.iet", "tone.wav"})
            copy(data / "ENGINE" / "save" / name);
        copy(data / "ENGINE" / "layers" / "bg.png");
        for (const char* name : {"NavarelTest_16.rft", "NavarelText_16.rft", "NavarelText_8.rft"})
            copy(data / "TEXT" / name);
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);

        CDynamicVariables& configuration = CDynamicVariables::GetInstance();
        configuration.Set("ini.Boot", "main.iet");
        configuration.Set("ini.Charset", "UTF-8");
        configuration.Set("ini.Width", 160);
        configuration.Set("ini.Height", 120);
        configuration.Set("GameDataPath", folder.string());
        configuration.Set("SaveDataPath", (folder / "save").string());
        std::string error;
        platform = platform::CreatePlatform({.m_kind = platform::PlatformKind::Headless}, error);
        window = std::make_unique<CGameWindow>(*platform);
        if (!platform ||
            window->Create(CWindow::Centred, CWindow::Centred, 160, 120, 1, "NavarelFuzz", "",
                platform::style::FixedFrame, 1, nullptr))
            std::abort();
        engine = std::make_unique<CNavarel>(*window, input, ReadSystemSettings(configuration));
        std::filesystem::current_path(previous);
    }

    std::filesystem::path folder;
    std::unique_ptr<platform::IPlatform> platform;
    std::unique_ptr<CGameWindow> window;
    platform::CIdleInputDevice device {{160, 120}};
    CInput input {device};
    std::unique_ptr<CNavarel> engine;
    std::uint32_t now = 1000;
};

std::unique_ptr<CRunningGame>& GetGameHolder()
{
    static std::unique_ptr<CRunningGame> game;
    return game;
}

void EndGame()
{
    GetGameHolder().reset();
}

// The engine holds objects of the process-wide font configuration, which
// is released at exit: the configuration is loaded first, so that the game,
// ended by a later exit handler, goes before it.
CRunningGame& GetGame()
{
    std::unique_ptr<CRunningGame>& game = GetGameHolder();
    if (!game) {
        platform::CSystemFontFile font;
        (void)platform::FindSystemFont("", true, false, false, font);
        game = std::make_unique<CRunningGame>();
        std::atexit(EndGame);
    }
    return *game;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CRunningGame& game = GetGame();
    CNavarel& engine = *game.engine;
    // The game reads its files from its folder; the fuzzer's own paths stay
    // relative to where it was started.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(game.folder);
    // Each input starts from the game's click wait after its save.
    if (engine.Boot())
        std::abort();
    for (int frame = 0; frame < 3; ++frame)
        engine.Update(game.now += 17);
    if (!engine.GetSaveData().ReadRecord(std::vector<std::uint8_t>(data, data + size))) {
        for (int frame = 0; frame < 3 && !engine.IsEnded(); ++frame)
            engine.Update(game.now += 17);
        if (engine.GetState() == CNavarel::WaitState::Frozen)
            std::abort();
    }
    std::filesystem::current_path(previous);
    return 0;
}
