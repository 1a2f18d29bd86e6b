#pragma once

#include "APPLICATION/CGameApplication.h"
#include "APPLICATION/CGameWindow.h"
#include "APPLICATION/SystemIni.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace navarel {

class CInput;
class CNavarel;
class CRegistryTextTweenStarter;
class CSoundOutput;
class CTimer;

// The game's main window and the application: creates the input state and
// the engine for its window, runs the engine once per frame and draws its
// graphics, and turns the window's messages into the engine's closing step,
// full screen and, for screen savers, the end of the run.
class CMainWindow : public CGameApplication, public CGameWindow {
public:
    static constexpr std::uint32_t FramesPerSecond = 60;

    using SoundOpener = std::function<std::unique_ptr<CSoundOutput>()>;

    // openSound: opens the process's audio output, which the frame keeps
    // supplied. It is called once the window is shown, so that the system's
    // output, which opens on a thread of its own, starts its audio after
    // the window system is up.
    CMainWindow(platform::IPlatform& platform, CTimer& timer, CSystemSettings settings, SoundOpener openSound);
    // Deletes the engine first, then closes the window.
    ~CMainWindow() override;

    // The engine; null before CreateFitting made it.
    CNavarel* GetEngine() const { return m_engine.get(); }

    // Creates the window fitted to the desktop, the input state and the
    // engine, checks that the software renderer got the whole requested
    // client area, and boots the engine. True on failure (a message box has
    // told the user when the desktop was too small).
    bool CreateFitting(int x, int y, int width, int height, int icon, std::string_view className,
        std::string_view title, std::uint32_t style, int showCommand, CWindow* parent) override;

    void Update() override;
    void Render() override;
    // The frame changed nothing on screen and left nothing to draw, no
    // tween, animation or sound runs, and the engine waits for input only.
    bool IsIdle() override;
    bool WindowProc(platform::CWindowMessage& message) override;

    // Why CreateFitting failed, in one line of UTF-8 for standard error;
    // empty before a failure.
    const std::string& GetStartUpFailure() const { return m_startUpFailure; }

    // Writes the pixels of the frame last drawn to a PNG file; true on
    // failure.
    bool WriteScreenshot(const std::string& file);

private:
    // Posts Destroy: the window goes away at the next message pump.
    void Close();
    // The next frame draws even if the picture did not change.
    void RequestRedraw();
    // Full screen on and off (Alt+Enter, maximise); only the accelerated
    // back ends can fill a screen of another size.
    void ToggleFullScreenIfAccelerated();
    void RefitIfAccelerated();

    CSystemSettings m_settings;
    CInput* m_input = nullptr;
    // Starts the tweens of text in the process's tween registry, which the
    // frame advances before the input and the engine.
    std::unique_ptr<CRegistryTextTweenStarter> m_textTweens;
    SoundOpener m_openSound;
    // Outlives the engine, whose players play on it.
    std::unique_ptr<CSoundOutput> m_sound;
    std::unique_ptr<CNavarel> m_engine;
    std::optional<platform::CIntPoint> m_firstMousePosition;
    // Input messages came since the last frame was drawn.
    bool m_inputArrived = false;
    // The scene's change count when the frame's update began.
    std::uint64_t m_sceneChangesBeforeFrame = 0;
    std::string m_startUpFailure;
};

}  // namespace navarel
