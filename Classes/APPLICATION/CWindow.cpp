/*
 * Keeps one window object over a platform window. CreateWindow sizes the window against the
 * desktop, claims its class name in a process-wide set and creates and shows the platform window;
 * a window with no parent also joins the process-wide list of top-level windows. Destroy releases
 * the platform window, leaves the list and frees the class name, and the destructor runs it.
 * Platform messages arrive in OnWindowMessage and pass through WindowProc, the keyed hooks and
 * DefaultWindowProc in that order. The geometry getters report what the last CreateWindow or
 * SetPositionAndStyle stored.
 */
#include "APPLICATION/CWindow.h"

#include "PLATFORM/IPlatform.h"
#include "PLATFORM/IPlatformWindow.h"
#include "PLATFORM/VirtualKeys.h"
#include "PLATFORM/WindowStyle.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace navarel {

namespace {

// The open top-level windows in the order they were created.
std::vector<CWindow*>& TopLevelWindows()
{
    // A function-local static shared by every CWindow, built on first use. GetMainWindow reads its
    // front, so the earliest top-level window still open counts as the main one.
    static std::vector<CWindow*> windows;
    return windows;
}

// The window class names registered by open windows.
std::set<std::string, std::less<>>& RegisteredClasses()
{
    // std::less<> lets emplace and find take a string_view or a string directly.
    static std::set<std::string, std::less<>> classes;
    return classes;
}

}  // namespace

CWindow::CWindow(platform::IPlatform& platform) : m_platform(platform)
{
}

CWindow::~CWindow()
{
    // Inside the destructor this call runs CWindow's own Destroy, never an override.
    Destroy();
}

CWindow* CWindow::GetMainWindow()
{
    const auto& windows = TopLevelWindows();
    return windows.empty() ? nullptr : windows.front();
}

bool CWindow::Create(int x, int y, int width, int height, int icon, std::string_view className, std::string_view title,
    std::uint32_t style, int showCommand, CWindow* parent)
{
    // Collapses the reason to a bool. Derived classes call CreateWindow when they need to tell
    // LargerThanDesktop from System.
    return CreateWindow(x, y, width, height, icon, className, title, style, showCommand, parent) != CreateFailure::None;
}

CWindow::CreateFailure CWindow::CreateWindow(int x, int y, int width, int height, int, std::string_view className,
    std::string_view title, std::uint32_t style, int showCommand, CWindow* parent)
{
    // Tearing down first frees any earlier class name, so recreating with the same name is not
    // refused as a duplicate.
    Destroy();
    m_style = style | platform::style::ClipChildren;
    m_showCommand = showCommand;
    m_parent = parent;
    if (width < 0 || height < 0)
        return CreateFailure::System;

    const platform::CIntSize desktop = m_platform.GetDesktopSize();
    m_desktopWidth = desktop.width;
    m_desktopHeight = desktop.height;
    const platform::CIntSize frame = m_platform.GetFrameSize(m_style);
    m_frameWidth = frame.width;
    m_frameHeight = frame.height;
    // Without a size the window covers the desktop; its client area is what
    // the frame leaves.
    if (width == 0 || height == 0) {
        // Example: a 1920 by 1080 desktop and a 16 by 39 frame give a 1904 by 1041 client area,
        // whose outer size equals the desktop and so passes the check below.
        width = desktop.width - frame.width;
        height = desktop.height - frame.height;
        if (width <= 0 || height <= 0)
            return CreateFailure::System;
    }
    const int outerWidth = width + frame.width;
    const int outerHeight = height + frame.height;
    if (outerWidth > desktop.width || outerHeight > desktop.height)
        return CreateFailure::LargerThanDesktop;
    // Example: desktop width 1920 and outer width 816 give x = 552.
    if (x == Centred)
        x = (desktop.width - outerWidth) / 2;
    if (y == Centred)
        y = (desktop.height - outerHeight) / 2;
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_aspectRatio = static_cast<float>(width) / static_cast<float>(height);

    // Two open windows of one class name are refused, as the window system
    // refuses to register a class twice.
    if (className.empty() || !RegisteredClasses().emplace(className).second)
        return CreateFailure::System;
    // Stored only after the emplace succeeds. On a refused duplicate m_className stays empty, so a
    // later Destroy cannot erase the other window's registration.
    m_className = className;

    std::string error;
    m_handle = m_platform.CreateWindow(
        platform::CWindowParameters {{x, y, x + outerWidth, y + outerHeight}, m_style, title}, error);
    if (!m_handle) {
        // Frees the class name just registered, so a retry with the same name is not refused.
        Destroy();
        return CreateFailure::System;
    }
    m_handle->SetEventsReceiver(this);
    m_handle->Show();
    if (!parent)
        TopLevelWindows().push_back(this);
    return CreateFailure::None;
}

void CWindow::SetPositionAndStyle(int x, int y, int width, int height, std::uint32_t style)
{
    if (!m_handle || width <= 0 || height <= 0)
        return;
    style |= platform::style::ClipChildren;
    const platform::CIntSize frame = m_platform.GetFrameSize(style);
    const int outerWidth = width + frame.width;
    const int outerHeight = height + frame.height;
    if (x == Centred)
        x = (m_desktopWidth - outerWidth) / 2;
    if (y == Centred)
        y = (m_desktopHeight - outerHeight) / 2;
    m_handle->SetStyle(style);
    m_handle->SetOuterRect({x, y, x + outerWidth, y + outerHeight});
    m_handle->Show();
    m_frameWidth = frame.width;
    m_frameHeight = frame.height;
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_aspectRatio = static_cast<float>(width) / static_cast<float>(height);
    m_style = style;
}

void CWindow::Destroy()
{
    if (m_handle) {
        // Detached before the platform window is released, so nothing released here can call back
        // into this object.
        m_handle->SetEventsReceiver(nullptr);
        m_handle.reset();
    }
    // Removes nothing when this object was never listed, for example a child window or one whose
    // creation failed.
    std::erase(TopLevelWindows(), this);
    if (!m_className.empty()) {
        const auto registered = RegisteredClasses().find(m_className);
        if (registered != RegisteredClasses().end())
            RegisteredClasses().erase(registered);
        m_className.clear();
    }
}

void CWindow::AddMessageHook(std::int32_t key, MessageHook hook)
{
    m_hooks.insert_or_assign(key, std::move(hook));
}

void CWindow::RemoveMessageHook(std::int32_t key)
{
    m_hooks.erase(key);
}

bool CWindow::WindowProc(platform::CWindowMessage&)
{
    return true;
}

void CWindow::SetTitle(std::string_view utf8)
{
    if (m_handle)
        m_handle->SetTitle(utf8);
}

void CWindow::PostMessage(const platform::CWindowMessage& message)
{
    if (m_handle)
        m_platform.PostMessage(m_handle->GetId(), message);
}

void CWindow::OnWindowMessage(platform::CWindowMessage& message)
{
    if (!WindowProc(message))
        return;
    // A hook may add or remove hooks: walk by key, and call a copy.
    std::optional<std::int32_t> previous;
    for (;;) {
        // Continuing from the key after the last one called makes the walk survive insertions and
        // removals by hooks. A hook added during dispatch with a higher key is reached in this
        // same dispatch; one with a lower key is not.
        const auto next = previous ? m_hooks.upper_bound(*previous) : m_hooks.begin();
        if (next == m_hooks.end())
            break;
        previous = next->first;
        // The copy keeps the callable alive even if the hook removes or replaces its own entry.
        const MessageHook hook = next->second;
        if (!hook(message))
            return;
    }
    DefaultWindowProc(message);
}

void CWindow::DefaultWindowProc(const platform::CWindowMessage& message)
{
    switch (message.m_message) {
    case platform::WindowMessage::Close:
        // Only posts Destroy, so the destruction is handled on a later pump, not inside this call.
        PostMessage(platform::CWindowMessage::Of(platform::WindowMessage::Destroy));
        return;
    case platform::WindowMessage::SystemKeyDown:
        if (message.m_key == platform::vk::F4)
            PostMessage(platform::CWindowMessage::Of(platform::WindowMessage::Close));
        return;
    default: return;
    }
}

}  // namespace navarel
