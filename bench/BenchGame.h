#pragma once

#include "APPLICATION/CInput.h"
#include "PLATFORM/IInputDevice.h"
#include "PLATFORM/IPlatform.h"
#include "PLATFORM/Platform.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace navarel {

class CGameWindow;
class CNavarel;

// The input of a player who only ever presses Enter, which the benchmark
// holds down by setting enterDown.
class CEnterKeyDevice : public platform::IInputDevice {
public:
    static constexpr int Enter = 13;

    explicit CEnterKeyDevice(platform::CIntSize clientSize) : m_clientSize(clientSize) { }
    bool HasFocus() const override { return true; }
    bool IsKeyDown(int key) const override { return key == Enter && enterDown; }
    platform::CIntPoint GetClientCursor() const override { return {}; }
    platform::CIntSize GetClientSize() const override { return m_clientSize; }
    void WarpCursor(platform::CIntPoint) override { }

    bool enterDown = false;

private:
    platform::CIntSize m_clientSize;
};

// An engine booted on a game folder for a benchmark: the configuration a
// game's system.ini would give, a window of the game's size (headless with
// the software renderer, or on the display), and the game folder as the
// current folder while it lives. The configuration is dropped and the
// current folder restored on destruction.
class CBenchGame {
public:
    struct CSettings {
        std::filesystem::path gameFolder = {};
        std::filesystem::path saveFolder = {};
        int width = 1280;
        int height = 720;
        std::string charset = "UTF-8";
        // Further system.ini values, such as {"ini.SurfaceCacheSize", 64 << 20}.
        std::vector<std::pair<std::string, int>> values = {};
        platform::PlatformKind kind = platform::PlatformKind::Headless;
    };

    CBenchGame(const CSettings& settings, platform::IInputDevice& keys);
    ~CBenchGame();
    CBenchGame(const CBenchGame&) = delete;
    CBenchGame& operator=(const CBenchGame&) = delete;

    // Whether the window, the graphics and the boot script started.
    bool IsReady() const { return m_ready; }
    CNavarel& Engine() { return *m_engine; }
    CInput& Input() { return m_input; }

private:
    std::filesystem::path m_previousFolder;
    std::unique_ptr<platform::IPlatform> m_platform;
    std::unique_ptr<CGameWindow> m_window;
    CInput m_input;
    std::unique_ptr<CNavarel> m_engine;
    bool m_ready = false;
};

}  // namespace navarel
