#include "ENGINE/CDebugChannel.h"

#include <chrono>

namespace navarel {

namespace {

// How long the end of the game waits for a slow tool to take the last
// lines, so that it still sees them and "EXIT".
constexpr std::chrono::milliseconds ShutdownWait {1000};

}  // namespace

CDebugChannel::~CDebugChannel()
{
    if (!m_channel)
        return;
    SendFrame();
    if (m_channel->Flush(ShutdownWait))
        return;
    (void)m_channel->Send(std::string_view("EXIT", 5));
}

void CDebugChannel::Open()
{
    if (!m_channel)
        m_channel = std::make_unique<CProcessCommunication>(std::string(ChannelName), 0);
}

void CDebugChannel::Collect(std::string_view line)
{
    Open();
    m_collected.append(line);
}

void CDebugChannel::SendFrame()
{
    if (!m_channel)
        return;
    // The text goes with its terminating zero byte, as the tool expects.
    if (!m_collected.empty()) {
        m_collected.push_back('\0');
        (void)m_channel->Send(m_collected);
        m_collected.clear();
    }
    (void)m_channel->Poll();
}

}  // namespace navarel
