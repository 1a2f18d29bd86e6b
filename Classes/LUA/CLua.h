#pragma once

#include "LUA/ILuaHost.h"
#include "SCRIPT/CScriptParams.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;

namespace navarel {

// One Lua 5.1 state for the whole run, with the standard libraries and the
// class "CLua" through which Lua code drives the engine. The engine object is
// never a global: it is the first argument of every function the engine
// calls.
//
// Every entry into Lua is a protected call, so a Lua error (or running out of
// the state's memory, or an error while handling an error) ends only that
// call: the reason is left in the last error text and the caller logs it.
// The methods of "CLua" never raise Lua errors themselves; a wrong argument
// only sets the last error text and the method gives nothing back.
class CLua {
public:
    struct CSettings {
        // The state's allocations stop at this many bytes; a script that
        // wants more fails with "not enough memory".
        std::size_t m_memoryLimit = std::size_t {256} << 20;
    };

    // The host outlives the bridge.
    CLua(ILuaHost& host, CSettings settings);
    CLua(const CLua&) = delete;
    CLua& operator=(const CLua&) = delete;
    virtual ~CLua();

    // The reason of the last failure, in the game's charset.
    const std::string& GetLastError() const { return m_lastError; }
    std::size_t GetAllocatedBytes() const { return m_allocated; }

    // Loads the text as a chunk and runs it. True on failure.
    [[nodiscard]] bool RunChunk(std::string_view text);
    // Calls the global function name with the engine object, and, when there
    // are parameters, a table of them as string fields. True on failure.
    [[nodiscard]] bool CallFunction(const std::string& name, const CScriptParams& params);

private:
    // What a method hands back to Lua. Methods compute it in C++ first and
    // push it afterwards, so that a Lua error raised while pushing (out of
    // memory) never skips the destructor of a C++ object.
    struct CResult {
        enum class Kind { Nothing, Boolean, Integer, Text, Stack, Block, Point };
        Kind m_kind = Kind::Nothing;
        bool m_boolean = false;
        std::int64_t m_integer = 0;
        std::string m_text;
        std::vector<ILuaHost::CPosition> m_stack;
        CScriptBlock m_block;
        ILuaHost::CPoint m_point;
    };
    struct CCallRequest;
    using Method = void (CLua::*)(lua_State* state);

    static void* Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize);
    static int OpenState(lua_State* state);
    static int RunChunkProtected(lua_State* state);
    static int CallFunctionProtected(lua_State* state);
    static int HandleError(lua_State* state);
    static int CollectGarbage(lua_State* state);
    // Runs a protected entry with its request; the error text on failure.
    bool Enter(int (*entry)(lua_State*), CCallRequest& request);
    // The Lua side of every method: checks self, runs the C++ side, pushes
    // the result.
    template <Method method> static int Invoke(lua_State* state);
    int PushResult(lua_State* state);

    void WrongArgument(std::string_view utf8Message);
    void MethodDebug(lua_State* state);
    void MethodNow(lua_State* state);
    void MethodRandom(lua_State* state);
    void MethodTag(lua_State* state);
    void MethodVar(lua_State* state);
    void MethodGetScriptStatus(lua_State* state);
    void MethodSetScriptStatus(lua_State* state);
    void MethodGetScriptStack(lua_State* state);
    void MethodSetScriptStack(lua_State* state);
    void MethodGetScriptBlock(lua_State* state);
    void MethodSetEventHandler(lua_State* state);
    // One of the key methods, by its entry in the table of key methods.
    template <std::size_t keyMethod> void MethodKey(lua_State* state);
    void MethodGetMousePoint(lua_State* state);

    ILuaHost& m_host;
    CSettings m_settings;
    std::size_t m_allocated = 0;
    bool m_useReserve = false;
    lua_State* m_state = nullptr;
    int m_engineReference = 0;
    std::string m_lastError;
    CResult m_result;
};

}  // namespace navarel
