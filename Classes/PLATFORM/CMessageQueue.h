#pragma once

#include "PLATFORM/IPlatform.h"

#include <cstdint>
#include <deque>
#include <map>

namespace navarel::platform {

class CPlatformWindowBase;

// The main thread's message queue and the windows that messages go to;
// each platform back end owns one.
class CMessageQueue {
public:
    CMessageQueue() = default;
    CMessageQueue(const CMessageQueue&) = delete;
    // Every window must be closed before its platform goes.
    ~CMessageQueue();
    CMessageQueue& operator=(const CMessageQueue&) = delete;

    bool IsEmpty() const { return m_messages.empty(); }
    CPlatformWindowBase* FindWindow(std::uint32_t windowId) const;
    // The window registered first that is still open; null when none is.
    CPlatformWindowBase* GetFirstWindow() const;

    // A fresh window id; ids count up from 1.
    std::uint32_t RegisterWindow(CPlatformWindowBase& window);
    void UnregisterWindow(std::uint32_t windowId);

    void Post(std::uint32_t windowId, const CWindowMessage& message);
    void PostQuit(int exitCode);
    // Takes the oldest message; false when there is none.
    bool Take(CPostedMessage& message);
    // Delivers a window message to its window, which then takes a corrected
    // Sizing rectangle; the window may be closed by its own receiver.
    void Dispatch(CPostedMessage& message) const;

private:
    std::deque<CPostedMessage> m_messages;
    std::map<std::uint32_t, CPlatformWindowBase*> m_windows;
    std::uint32_t m_lastWindowId = 0;
};

}  // namespace navarel::platform
