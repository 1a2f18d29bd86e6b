#pragma once

#include "APPLICATION/CDynamicVariables.h"
#include "APPLICATION/CGameWindow.h"
#include "APPLICATION/CInput.h"
#include "ENGINE/CNavarel.h"
#include "PLATFORM/IInputDevice.h"
#include "PLATFORM/IPlatform.h"
#include "PLATFORM/Platform.h"
#include "PLATFORM/WindowStyle.h"
#include "VARIABLE/CNavarelVariables.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace navarel::test {

// Keys held by the test; the cursor rests inside an 800 by 600 client area.
class CScriptedInputDevice : public platform::IInputDevice {
public:
    bool HasFocus() const override { return true; }
    bool IsKeyDown(int virtualKey) const override { return m_down.contains(virtualKey); }
    platform::CIntPoint GetClientCursor() const override { return m_cursor; }
    platform::CIntSize GetClientSize() const override { return {800, 600}; }
    void WarpCursor(platform::CIntPoint client) override
    {
        m_warps.push_back(client);
        m_cursor = client;
    }

    std::set<int> m_down;
    platform::CIntPoint m_cursor {10, 10};
    std::vector<platform::CIntPoint> m_warps;
};

// A game folder with an engine that runs headless: the window lives on the
// headless platform (its message boxes go to standard error), frames are
// driven by the test with a clock that advances 17 ms a frame, input is
// scripted, and the log (debug mode 1, written to standard output) is
// captured per frame.
class EngineTest : public ::testing::Test {
protected:
    static constexpr int LeftButton = 1;
    static constexpr int Enter = 13;
    static constexpr int Shift = 16;
    static constexpr int Control = 17;
    static constexpr int Space = 32;
    static constexpr int F5 = 116;

    EngineTest()
    {
        CDynamicVariables::DeleteInstance();
        CDynamicVariables& configuration = CDynamicVariables::GetInstance();
        configuration.Set("ini.Boot", "main.iet");
        configuration.Set("ini.Charset", "UTF-8");
        configuration.Set("ini.DebugMode", 1);
        configuration.Set("ini.DebugLevel", 1);
        configuration.Set("GameDataPath", m_folder.GetPath().string());
        configuration.Set("SaveDataPath", (m_folder.GetPath() / "save").string());
        std::string error;
        m_platform = platform::CreatePlatform({.m_kind = platform::PlatformKind::Headless}, error);
        m_window = std::make_unique<CGameWindow>(*m_platform);
        EXPECT_FALSE(m_window->Create(CWindow::Centred, CWindow::Centred, 800, 600, 1, "NavarelTest", "",
            platform::style::FixedFrame, 1, nullptr))
            << error;
    }
    ~EngineTest() override
    {
        m_engine.reset();
        CDynamicVariables::DeleteInstance();
    }

    static void Configure(const char* name, std::int32_t value) { CDynamicVariables::GetInstance().Set(name, value); }
    static void Configure(const char* name, const char* value) { CDynamicVariables::GetInstance().Set(name, value); }
    void Write(const std::string& name, std::string_view text) { m_folder.WriteFile(name, text); }
    std::filesystem::path SavePath(const std::string& name) const { return m_folder.GetPath() / "save" / name; }

    // A new engine (the previous one is destroyed first); the log of the
    // boot is returned. EXPECTs that the boot succeeds.
    std::string Start()
    {
        m_engine.reset();
        m_engine = std::make_unique<CNavarel>(*m_window, m_input, ReadSystemSettings(CDynamicVariables::GetInstance()));
        testing::internal::CaptureStdout();
        const bool failed = m_engine->Boot();
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(failed) << "the boot script did not load";
        return log;
    }

    // One frame; keys in pressed go down for this frame only (a key pressed
    // in the frame before is let up in between), the wheel codes 136 and 137
    // as one notch. Returns the frame's log.
    std::string Frame(std::initializer_list<int> pressed = {}) { return Frame(pressed, m_ignoredErrors); }
    // The same, also giving what the frame wrote to standard error (message
    // boxes).
    std::string Frame(std::initializer_list<int> pressed, std::string& errors)
    {
        bool releaseFirst = false;
        for (const int key : pressed)
            releaseFirst = releaseFirst || m_lastPressed.contains(key);
        if (releaseFirst)
            m_input.Poll(m_now);
        m_lastPressed.clear();
        for (const int key : pressed) {
            if (key == 136 || key == 137) {
                m_input.AddWheel(key == 136 ? CInput::WheelDirection::Up : CInput::WheelDirection::Down);
                continue;
            }
            m_device.m_down.insert(key);
            m_lastPressed.insert(key);
        }
        m_now += 17;
        m_input.Poll(m_now);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        m_engine->Update(m_now);
        errors = testing::internal::GetCapturedStderr();
        std::string log = testing::internal::GetCapturedStdout();
        for (const int key : m_lastPressed)
            m_device.m_down.erase(key);
        return log;
    }

    // Frames until the scenario ends or the limit is reached; the log of
    // them all.
    std::string RunToEnd(int limit = 100)
    {
        std::string log;
        for (int frame = 0; frame < limit && !m_engine->IsEnded(); ++frame)
            log += Frame();
        return log;
    }

    CNavarel& Engine() { return *m_engine; }
    CNavarel::WaitState State() const { return m_engine->GetState(); }

    TemporaryGameFolder m_folder;
    std::unique_ptr<platform::IPlatform> m_platform;
    std::unique_ptr<CGameWindow> m_window;
    CScriptedInputDevice m_device;
    CInput m_input {m_device};
    std::unique_ptr<CNavarel> m_engine;
    std::string m_ignoredErrors;
    std::uint32_t m_now = 1000;
    std::set<int> m_lastPressed;
};

}  // namespace navarel::test
