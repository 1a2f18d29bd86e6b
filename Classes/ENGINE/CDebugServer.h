#pragma once

#include "ENGINE/CDebugActor.h"
#include "NETWORK/CServerSocket.h"

#include <cstdint>
#include <memory>
#include <string>

namespace navarel {

class CNavarel;

// The engine's debug server: a TCP server on the configured port whose
// connections are answered by debug actors, polled once a frame. It listens
// on the loopback address unless the game's settings name another one.
class CDebugServer {
public:
    explicit CDebugServer(CNavarel& engine) : m_engine(engine) { }

    const CServerSocket* GetServer() const { return m_server.get(); }

    // Replaces any running server, closing its connections; port 0 leaves
    // none. An empty address is the loopback address.
    void Start(std::uint16_t port, std::string listenAddress);
    void Poll();
    // How POST "lua" runs its chunk; without a runner it answers that Lua
    // is not available.
    void SetLuaRunner(DebugLuaRunner runner) { m_lua = std::move(runner); }

private:
    CNavarel& m_engine;
    DebugLuaRunner m_lua;
    std::unique_ptr<CDebugActorFactory> m_factory;
    std::unique_ptr<CServerSocket> m_server;
};

}  // namespace navarel
