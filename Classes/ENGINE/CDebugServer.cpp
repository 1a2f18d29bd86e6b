#include "ENGINE/CDebugServer.h"

namespace navarel {

void CDebugServer::Start(std::uint16_t port, std::string listenAddress)
{
    m_server.reset();
    m_factory.reset();
    if (port == 0)
        return;
    // Only this machine may reach the server unless a developer names
    // another address: it reads the game's state and runs Lua code.
    if (listenAddress.empty())
        listenAddress = "127.0.0.1";
    m_factory = std::make_unique<CDebugActorFactory>(m_engine, m_lua);
    m_server = std::make_unique<CServerSocket>(*m_factory, std::move(listenAddress), port);
}

void CDebugServer::Poll()
{
    if (m_server)
        m_server->Poll();
}

}  // namespace navarel
