/*
 * Keeps a first-in, first-out list of posted messages and a map from window id to window, so a
 * message reaches its window only if that window is still registered when dispatched. Windows
 * register when constructed and get ids that only grow. Quit messages travel through the same list
 * but are never delivered to a window.
 */
#include "PLATFORM/CMessageQueue.h"

#include "PLATFORM/CPlatformWindowBase.h"

#include "NavarelAssert.h"

namespace navarel::platform {

CMessageQueue::~CMessageQueue()
{
    // Windows hold a reference to this queue and unregister in their destructors, so one still
    // registered here would be left with a dangling queue.
    NAVAREL_ASSERT(m_windows.empty());
}

CPlatformWindowBase* CMessageQueue::FindWindow(std::uint32_t windowId) const
{
    const auto found = m_windows.find(windowId);
    return found == m_windows.end() ? nullptr : found->second;
}

CPlatformWindowBase* CMessageQueue::GetFirstWindow() const
{
    // The map is ordered by id and ids only grow, so its first entry is the oldest window still
    // open.
    return m_windows.empty() ? nullptr : m_windows.begin()->second;
}

std::uint32_t CMessageQueue::RegisterWindow(CPlatformWindowBase& window)
{
    // The counter must not wrap, or ids already handed out could be issued again.
    NAVAREL_ASSERT(m_lastWindowId != UINT32_MAX);
    ++m_lastWindowId;
    m_windows.emplace(m_lastWindowId, &window);
    return m_lastWindowId;
}

void CMessageQueue::UnregisterWindow(std::uint32_t windowId)
{
    m_windows.erase(windowId);
}

void CMessageQueue::Post(std::uint32_t windowId, const CWindowMessage& message)
{
    CPostedMessage& posted = m_messages.emplace_back();
    posted.m_windowId = windowId;
    posted.m_message = message;
}

void CMessageQueue::PostQuit(int exitCode)
{
    CPostedMessage& posted = m_messages.emplace_back();
    posted.m_quit = true;
    posted.m_exitCode = exitCode;
}

bool CMessageQueue::Take(CPostedMessage& message)
{
    if (m_messages.empty())
        return false;
    message = std::move(m_messages.front());
    m_messages.pop_front();
    return true;
}

void CMessageQueue::Dispatch(CPostedMessage& message) const
{
    if (message.m_quit)
        return;
    CPlatformWindowBase* window = FindWindow(message.m_windowId);
    // A message for a window closed since it was posted is dropped.
    if (!window)
        return;
    window->Deliver(message.m_message);
    // Only Sizing needs an answer: the receiver may have changed the rectangle in the message, and
    // the window takes that corrected rectangle back.
    if (message.m_message.m_message != WindowMessage::Sizing)
        return;
    // The receiver may have closed the window; look it up again.
    if (CPlatformWindowBase* sized = FindWindow(message.m_windowId))
        sized->AcceptSizing(message.m_message.m_rect);
}

}  // namespace navarel::platform
