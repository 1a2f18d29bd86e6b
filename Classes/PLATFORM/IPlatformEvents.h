#pragma once

#include "PLATFORM/WindowMessage.h"

namespace navarel::platform {

// Receives the messages dispatched to one window: the engine's window
// procedure. For a Sizing message the receiver may correct m_rect.
class IPlatformEvents {
public:
    virtual ~IPlatformEvents() = default;
    virtual void OnWindowMessage(CWindowMessage& message) = 0;
};

}  // namespace navarel::platform
