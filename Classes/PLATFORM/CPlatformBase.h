#pragma once

#include "PLATFORM/CMessageQueue.h"
#include "PLATFORM/IPlatform.h"

namespace navarel::platform {

// What every back end shares: the main thread's message queue, to which the
// message calls of the platform go. A back end that hears from a window
// system moves what it delivered into the queue when the queue runs empty.
class CPlatformBase : public IPlatform {
public:
    bool PeekMessage(CPostedMessage& message) override
    {
        if (m_queue.IsEmpty())
            GatherEvents();
        return m_queue.Take(message);
    }
    void WaitMessage(std::uint32_t milliseconds) override
    {
        if (m_queue.IsEmpty())
            WaitForEvents(milliseconds);
    }
    void DispatchMessage(CPostedMessage& message) override { m_queue.Dispatch(message); }
    void PostMessage(std::uint32_t windowId, const CWindowMessage& message) override
    {
        m_queue.Post(windowId, message);
    }
    void PostQuitMessage(int exitCode) override { m_queue.PostQuit(exitCode); }

protected:
    CMessageQueue& GetQueue() { return m_queue; }
    // Turns what the window system has delivered into input and messages.
    virtual void GatherEvents() { }
    // Blocks until the window system has something to deliver, for at most
    // the time; a back end without one returns at once.
    virtual void WaitForEvents(std::uint32_t) { }

private:
    CMessageQueue m_queue;
};

}  // namespace navarel::platform
