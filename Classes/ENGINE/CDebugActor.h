#pragma once

#include "NETWORK/CHttpActor.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

class CNavarel;

// Runs a Lua chunk and then calls the named global function with the engine
// object; true on failure with the Lua error in errorText.
using DebugLuaRunner = std::function<bool(std::string_view chunk, const std::string& function, std::string& errorText)>;

// Answers a developer's tool on the debug server: GET "/var/NAME" the value
// of one variable, GET "/trace" the script position and call stack, any
// other GET every global variable, and POST "/lua/FUNCTION" runs the body as
// Lua and calls FUNCTION.
class CDebugActor : public CHttpActor {
public:
    CDebugActor(platform::SocketHandle socket, std::string peerAddress, CNavarel& engine, const DebugLuaRunner& lua);

    // The global variables as the listing's text: names unescaped, values
    // with backslashes doubled and line feeds written as "\n".
    static std::string FormatVariableListing(const std::map<std::string, std::string>& variables);

protected:
    void OnGet(const std::string& path) override;
    void OnPost(const std::string& path, const char* body, std::size_t length) override;

private:
    std::vector<std::string> SplitPath(const std::string& path) const;
    void Answer(std::string_view body) { Respond("200", body, false); }

    CNavarel& m_engine;
    const DebugLuaRunner& m_lua;
};

class CDebugActorFactory : public CActorFactory {
public:
    CDebugActorFactory(CNavarel& engine, const DebugLuaRunner& lua) : m_engine(engine), m_lua(lua) { }

    std::unique_ptr<CActor> Create(platform::SocketHandle socket, std::string peerAddress) override;

private:
    CNavarel& m_engine;
    const DebugLuaRunner& m_lua;
};

}  // namespace navarel
