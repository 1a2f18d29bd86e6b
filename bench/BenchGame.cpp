/*
 * Boots an engine on a game folder for benchmarks. It fills the process-wide configuration store
 * as a system.ini would, makes the game folder current, then creates the platform, window and
 * engine and boots. A failure at any step returns early and leaves m_ready false. The destructor
 * undoes the steps in reverse order.
 */
#include "BenchGame.h"

#include "APPLICATION/CDynamicVariables.h"
#include "APPLICATION/CGameWindow.h"
#include "APPLICATION/SystemIni.h"
#include "ENGINE/CNavarel.h"
#include "PLATFORM/WindowStyle.h"

namespace navarel {

CBenchGame::CBenchGame(const CSettings& settings, platform::IInputDevice& keys) : m_input(keys)
{
    CDynamicVariables& configuration = CDynamicVariables::GetInstance();
    configuration.Set("ini.Boot", "main.iet");
    configuration.Set("ini.Charset", settings.charset);
    configuration.Set("ini.Width", settings.width);
    configuration.Set("ini.Height", settings.height);
    configuration.Set("ini.DebugMode", 0);
    // Extra values are set after the defaults, so they override them.
    for (const auto& [key, value] : settings.values)
        configuration.Set(key, value);
    configuration.Set("GameDataPath", settings.gameFolder.string());
    configuration.Set("SaveDataPath", settings.saveFolder.string());
    // The previous folder is saved before changing it, so the destructor can restore it.
    m_previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(settings.gameFolder);
    std::string error;
    m_platform = platform::CreatePlatform({.m_kind = settings.kind}, error);
    if (!m_platform)
        return;
    m_window = std::make_unique<CGameWindow>(*m_platform);
    if (m_window->Create(CWindow::Centred, CWindow::Centred, settings.width, settings.height, 1, "NavarelBench", "",
            platform::style::FixedFrame, 1, nullptr))
        return;
    m_engine = std::make_unique<CNavarel>(*m_window, m_input, ReadSystemSettings(configuration));
    // Boot returns true on failure; a missing graphics back end also counts as not ready.
    m_ready = m_engine->GetGraphics() && !m_engine->Boot();
}

CBenchGame::~CBenchGame()
{
    // The engine was given the window by reference, so it is destroyed first.
    m_engine.reset();
    m_window.reset();
    // The configuration store is dropped only after the engine that read it is gone.
    CDynamicVariables::DeleteInstance();
    std::filesystem::current_path(m_previousFolder);
}

}  // namespace navarel
