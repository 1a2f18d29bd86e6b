#pragma once

#include "NETWORK/CProcessCommunication.h"

#include <memory>
#include <string>
#include <string_view>

namespace navarel {

// The engine's end of the debug channel in debug mode 2: log lines are
// collected during a frame and sent to the debugging tool once per frame;
// "EXIT" tells the tool that the game ended. Without a running tool the
// channel stays closed and the lines are dropped.
class CDebugChannel {
public:
    static constexpr std::string_view ChannelName = "Navarel_Debug";

    CDebugChannel() = default;
    CDebugChannel(const CDebugChannel&) = delete;
    CDebugChannel& operator=(const CDebugChannel&) = delete;
    // Sends what is still queued (waiting a moment for the tool), then
    // "EXIT".
    ~CDebugChannel();

    bool IsOpen() const { return m_channel && m_channel->IsValid(); }

    // Opens the channel the first time; later calls keep it, open or not.
    void Open();
    void Collect(std::string_view line);
    // Sends the frame's lines, if any, and takes the tool's answers.
    void SendFrame();

private:
    std::unique_ptr<CProcessCommunication> m_channel;
    std::string m_collected;
};

}  // namespace navarel
