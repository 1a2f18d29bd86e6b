/*
 * Ties the engine to its window. CreateFitting builds the window, the input state, the sound
 * output and the engine in that order, and records in m_startUpFailure why a step failed. Each
 * frame, Update advances sound, tweens, input and engine, and Render draws. WindowProc turns
 * window messages into closing, full screen, wheel notches and screen-saver exits, and marks input
 * so that the next frame draws. Close only posts Destroy; handling Destroy runs the engine's
 * closing step and ends the message loop.
 */
#include "PROGRAM/CMainWindow.h"

#include "APPLICATION/CInput.h"
#include "APPLICATION/CTimer.h"
#include "DISPLAY/CAnimationLayer.h"
#include "DISPLAY/CTweenRegistry.h"
#include "DISPLAY/SceneChanges.h"
#include "ENGINE/CNavarel.h"
#include "FILE/CFile.h"
#include "FILE/CPackFile.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSurface.h"
#include "PLATFORM/IPlatform.h"
#include "PLATFORM/IPlatformWindow.h"
#include "PLATFORM/VirtualKeys.h"
#include "PLATFORM/WindowStyle.h"
#include "SOUND/CSoundOutput.h"
#include "TEXT/CRegistryTextTweenStarter.h"

#include <cstdio>
#include <utility>

namespace navarel {

namespace {

constexpr const char* DesktopTooSmallMessage = "デスクトップ解像度が不足しているため起動できません。";
// The size of one wheel notch in m_wheelDelta; only deltas of exactly this size, up or down,
// become wheel input.
constexpr int WheelNotch = 120;

// Messages from keyboard, mouse or input method; these make the next frame draw and keep IsIdle
// false.
bool IsInput(platform::WindowMessage message)
{
    using platform::WindowMessage;
    switch (message) {
    case WindowMessage::KeyDown:
    case WindowMessage::SystemKeyDown:
    case WindowMessage::LeftButtonDown:
    case WindowMessage::RightButtonDown:
    case WindowMessage::MiddleButtonDown:
    case WindowMessage::MouseMove:
    case WindowMessage::MouseWheel:
    case WindowMessage::Text:
    case WindowMessage::Composition: return true;
    case WindowMessage::Close:
    case WindowMessage::Destroy:
    case WindowMessage::Size:
    case WindowMessage::Sizing:
    case WindowMessage::Paint: return false;
    }
    // Reached only for a value outside the enum.
    return false;
}

}  // namespace

CMainWindow::CMainWindow(platform::IPlatform& platform, CTimer& timer, CSystemSettings settings, SoundOpener openSound)
    : CGameApplication(platform, timer, FramesPerSecond), CGameWindow(platform), m_settings(std::move(settings)),
      m_textTweens(std::make_unique<CRegistryTextTweenStarter>(CTweenRegistry::GetInstance())),
      m_openSound(std::move(openSound))
{
    // From here on, text tweens start in the shared tween registry; the destructor detaches the
    // starter again.
    SetTextTweenStarter(m_textTweens.get());
}

CMainWindow::~CMainWindow()
{
    // The engine goes first, while the window, input and sound it was built on still exist; the
    // starter is detached and the tweens deleted before Destroy.
    m_engine.reset();
    SetTextTweenStarter(nullptr);
    CTweenRegistry::GetInstance().DeleteAllTweens();
    Destroy();
}

bool CMainWindow::CreateFitting(int x, int y, int width, int height, int icon, std::string_view className,
    std::string_view title, std::uint32_t style, int showCommand, CWindow* parent)
{
    // Used by the failure lines below, e.g. "800x600 (system.ini WIDTH=800, HEIGHT=600)".
    const std::string gameSize = std::to_string(width) + "x" + std::to_string(height) +
        " (system.ini WIDTH=" + std::to_string(m_settings.width) + ", HEIGHT=" + std::to_string(m_settings.height) +
        ")";
    // The base reports failure with true, as this method does; each failing step sets
    // m_startUpFailure before it returns true.
    if (CGameWindow::CreateFitting(x, y, width, height, icon, className, title, style, showCommand, parent)) {
        m_startUpFailure = "a window of " + gameSize + " could not be made on a desktop of " +
            std::to_string(GetDesktopWidth()) + "x" + std::to_string(GetDesktopHeight());
        return true;
    }
    SetFixedAspect(m_settings.fixedAspectRatio);
    m_input = &CInput::CreateInstance(*GetHandle());
    m_sound = m_openSound();

    m_engine = std::make_unique<CNavarel>(*this, *m_input, m_settings, m_sound.get());
    CGraphicContext* graphics = m_engine->GetGraphics();
    if (!graphics) {
        m_startUpFailure = "no drawing back end could be set up for the window of " + gameSize;
        return true;
    }
    if (graphics->IsForceSoftware()) {
        // A requested size of 0 means the whole desktop: with width 0 on a 1920x1080 desktop, the
        // client area must be 1920 wide. A 1280x720 game whose window leaves only 1280x697 fails
        // here.
        const int requestedWidth = width == 0 ? GetDesktopWidth() : width;
        const int requestedHeight = height == 0 ? GetDesktopHeight() : height;
        if (GetWidth() != requestedWidth || GetHeight() != requestedHeight) {
            CGameWindow::GetPlatform().ShowMessageBox(
                GetHandle(), DesktopTooSmallMessage, "", platform::MessageBoxIcon::None);
            m_startUpFailure = "the software renderer draws only at the game's size " + gameSize +
                ", and the desktop of " + std::to_string(GetDesktopWidth()) + "x" + std::to_string(GetDesktopHeight()) +
                " leaves a client area of only " + std::to_string(GetWidth()) + "x" + std::to_string(GetHeight());
            return true;
        }
        // The software back end draws at the game's size only: no sizing
        // border, no maximise box.
        SetPositionAndStyle(x, y, width, height, style & ~(platform::style::ThickFrame | platform::style::MaximiseBox));
    }
    // True from Boot is reported as the boot script missing from both the game folder and the
    // default archive.
    if (m_engine->Boot()) {
        m_startUpFailure = "the boot script \"" + m_settings.boot + "\" (system.ini BOOT) was found neither in " +
            m_settings.gameFolder + " nor in the archive " + CPackFile::GetDefaultArchivePath();
        return true;
    }
    // In the trace: headless runs have no GPU, and their logs stay quiet.
    m_engine->Log(3, "renderer: %s", graphics->DescribeRenderer().c_str());
    return false;
}

void CMainWindow::Update()
{
    // One timestamp for the whole frame, so sound, tweens, input and engine all see the same time.
    const std::uint32_t now = GetFps().GetLastMilliseconds();
    // Snapshot for IsIdle, which compares it with the count after the frame to see whether the
    // scene changed.
    m_sceneChangesBeforeFrame = CSceneChanges::GetCount();
    // The output first plays out the time up to this frame as the last
    // frame left the sounds; then the fades and the engine move them on.
    m_sound->Update();
    CTweenRegistry::GetInstance().UpdateTweens(now);
    m_input->Poll(now);
    m_engine->Update(now);
    if (m_engine->IsEnded())
        Close();
    // While the engine skips, frames follow each other without waiting for the pacer.
    GetFps().SetNoWait(m_engine->IsSkipping());
}

void CMainWindow::Render()
{
    CGraphicContext* graphics = m_engine->GetGraphics();
    // Without a back end there is nothing to draw; CreateFitting has already failed in that case.
    if (!graphics)
        return;
    // The graphics draw only frames whose picture changed. While input
    // arrives or tweens run the frame is drawn whatever changed, so that no
    // reaction to them waits for a change the display objects did not see.
    if (std::exchange(m_inputArrived, false) || CTweenRegistry::GetInstance().GetCount() > 0)
        graphics->RequestRedraw();
    // The exchange above clears the input mark, so each frame in which input arrived forces one
    // draw.
    graphics->Render();
}

bool CMainWindow::IsIdle()
{
    // Before CreateFitting has made the engine, the application is never idle.
    if (!m_engine)
        return false;
    const CGraphicContext* graphics = m_engine->GetGraphics();
    return CSceneChanges::GetCount() == m_sceneChangesBeforeFrame && !m_inputArrived &&
        (graphics == nullptr || !graphics->IsRedrawNeeded()) && CTweenRegistry::GetInstance().GetCount() == 0 &&
        CAnimationLayer::GetLiveCount() == 0 && m_sound->IsSilent() && m_engine->IsWaitingForInputOnly();
}

bool CMainWindow::WindowProc(platform::CWindowMessage& message)
{
    using platform::WindowMessage;
    // The base class sees every message first. The switch then returns true to pass the message on
    // to the hooks, or false to stop it here.
    CGameWindow::WindowProc(message);
    if (IsInput(message.m_message))
        m_inputArrived = true;
    switch (message.m_message) {
    case WindowMessage::Destroy:
        // An engine that already ended by itself is not given the closing step again.
        if (m_engine && !m_engine->IsEnded())
            m_engine->CloseStep();
        CGameWindow::GetPlatform().PostQuitMessage(0);
        return false;
    case WindowMessage::Paint: RequestRedraw(); return false;
    case WindowMessage::Size:
        RequestRedraw();
        // Restoring refits the back end to the new client area, maximising turns into full screen,
        // and minimising only requests a redraw.
        if (m_engine && message.m_size == platform::SizeKind::Restored)
            RefitIfAccelerated();
        else if (m_engine && message.m_size == platform::SizeKind::Maximised)
            ToggleFullScreenIfAccelerated();
        return false;
    case WindowMessage::Close: Close(); return false;
    case WindowMessage::KeyDown:
    case WindowMessage::LeftButtonDown:
    case WindowMessage::RightButtonDown:
    case WindowMessage::MiddleButtonDown:
        // In screen-saver mode, any key or click ends the run instead of reaching the game.
        if (m_settings.screenSaver) {
            Close();
            return false;
        }
        // Keys and clicks go on to the message hooks of text input and boxes.
        return true;
    case WindowMessage::SystemKeyDown:
        if (m_settings.screenSaver)
            Close();
        // Alt+Enter toggles full screen once per press, ignoring auto-repeat; Alt+F4 closes.
        if (message.m_key == platform::vk::Return && !message.m_repeat)
            ToggleFullScreenIfAccelerated();
        else if (message.m_key == platform::vk::F4)
            Close();
        return false;
    case WindowMessage::MouseMove:
        if (m_settings.screenSaver) {
            // The first position is only remembered, so the run ends only when the cursor later
            // reaches a different point.
            if (!m_firstMousePosition)
                m_firstMousePosition = message.m_position;
            else if (*m_firstMousePosition != message.m_position)
                Close();
        }
        return false;
    case WindowMessage::MouseWheel:
        if (m_settings.screenSaver)
            Close();
        // +120 is one notch up and -120 one notch down; any other delta adds no wheel input.
        if (m_input && message.m_wheelDelta == WheelNotch)
            m_input->AddWheel(CInput::WheelDirection::Up);
        else if (m_input && message.m_wheelDelta == -WheelNotch)
            m_input->AddWheel(CInput::WheelDirection::Down);
        return false;
    case WindowMessage::Sizing:
    case WindowMessage::Text:
    case WindowMessage::Composition: return true;
    }
    return true;
}

bool CMainWindow::WriteScreenshot(const std::string& file)
{
    CGraphicContext* graphics = m_engine ? m_engine->GetGraphics() : nullptr;
    if (!graphics)
        return true;
    CSurface shot;
    graphics->GetRenderer().CaptureScreen(&shot);
    CPngOutputBuffer png;
    // Save and CreateFileWithDirectories report failure with true, like this method.
    if (CPng().Save(&shot, png, -1))
        return true;
    std::FILE* out = nullptr;
    if (CreateFileWithDirectories(file, &out))
        return true;
    const bool written = std::fwrite(png.data.get(), 1, png.size, out) == png.size;
    // A short write and a failing close both count as failure; the file is closed in either case.
    return std::fclose(out) != 0 || !written;
}

void CMainWindow::RequestRedraw()
{
    if (CGraphicContext* graphics = m_engine ? m_engine->GetGraphics() : nullptr)
        graphics->RequestRedraw();
}

void CMainWindow::Close()
{
    // Posting lets the current message and frame finish; the Destroy case in WindowProc does the
    // rest.
    PostMessage(platform::CWindowMessage::Of(platform::WindowMessage::Destroy));
}

void CMainWindow::ToggleFullScreenIfAccelerated()
{
    CGraphicContext* graphics = m_engine ? m_engine->GetGraphics() : nullptr;
    if (!graphics || graphics->IsForceSoftware())
        return;
    // After the switch, the back end is refitted to the window's new size.
    ToggleFullScreen();
    graphics->Refit();
}

void CMainWindow::RefitIfAccelerated()
{
    // This dereferences m_engine directly; its callers check m_engine first.
    CGraphicContext* graphics = m_engine->GetGraphics();
    if (graphics && !graphics->IsForceSoftware())
        graphics->Refit();
}

}  // namespace navarel
