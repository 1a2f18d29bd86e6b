#pragma once

#include "PLATFORM/IPlatformWindow.h"
#include "PLATFORM/WindowGeometry.h"
#include "PLATFORM/WindowMessage.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace navarel::platform {

// A message in the platform's queue: a window message for the window of
// m_windowId, or the quit message that ends the application's loop.
struct CPostedMessage {
    std::uint32_t m_windowId = 0;
    bool m_quit = false;
    int m_exitCode = 0;
    CWindowMessage m_message;
};

enum class MessageBoxIcon { None, Error, Warning, Information };

// The window system: the desktop, top-level windows, the message queue of
// the main thread and message boxes. One exists per process (SDL or
// headless); everything runs on the main thread. It must outlive every
// window it created.
class IPlatform {
public:
    virtual ~IPlatform() = default;

    // The size of the desktop the windows live on.
    virtual CIntSize GetDesktopSize() const = 0;
    // Outer size minus client size of a window of the style bits.
    virtual CIntSize GetFrameSize(std::uint32_t style) const = 0;

    // A new hidden window; null on failure, with the reason in error.
    virtual std::unique_ptr<IPlatformWindow> CreateWindow(const CWindowParameters& parameters, std::string& error) = 0;
    // Takes the next message without waiting, after gathering what the
    // window system has delivered; false when there is none.
    virtual bool PeekMessage(CPostedMessage& message) = 0;
    // Blocks until a message is waiting or the window system delivers
    // something, or at most the given time; returns at once when a message
    // is queued. It may return early: the caller peeks afterwards.
    virtual void WaitMessage(std::uint32_t milliseconds) = 0;
    // Hands a window message to its window's receiver, then lets the window
    // take a corrected Sizing rectangle. Messages of a window that no longer
    // exists are dropped.
    virtual void DispatchMessage(CPostedMessage& message) = 0;
    virtual void PostMessage(std::uint32_t windowId, const CWindowMessage& message) = 0;
    virtual void PostQuitMessage(int exitCode) = 0;
    // Shows the text and waits until the user closes the box (headless: one
    // line on standard error). Texts are UTF-8.
    virtual void ShowMessageBox(
        IPlatformWindow* owner, std::string_view text, std::string_view caption, MessageBoxIcon icon) = 0;
};

}  // namespace navarel::platform
