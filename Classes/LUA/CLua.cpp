/*
 * Embeds a Lua 5.1 state for the engine. The constructor creates the state with a counting
 * allocator and, inside a protected entry, opens the standard libraries, builds the metatable of
 * engine methods and keeps one engine userdata in the registry. RunChunk and CallFunction fill a
 * CCallRequest and go through Enter, which runs a protected entry, records the error text in
 * m_lastError and collects garbage after an out-of-memory failure. Each engine method runs through
 * Invoke: the method fills m_result or sets an error, and PushResult turns m_result into Lua
 * values.
 */
#include "LUA/CLua.h"

#include <lua.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

namespace navarel {

namespace {

// This is the registry name of the metatable the engine userdata carries; Invoke checks argument 1
// against it.
constexpr const char* ClassName = "CLua";
// Lua names the chunks it reports errors about; embedded chunks carry their
// file and line in the engine's log line instead.
constexpr const char* ChunkName = "=lua";
// Memory the state may use beyond its limit while it collects garbage after
// running out.
constexpr std::size_t MemoryReserve = std::size_t {1} << 20;

// Describes one key method as Lua sees it: its name, the host query it runs, and the message set
// when its argument is not a 32-bit integer.
struct CKeyMethod {
    const char* m_name;
    ILuaHost::KeyQuery m_query;
    const char* m_wrongArgument;
};
// "isDecide" asks the same question as "isDownEdge".
constexpr std::array<CKeyMethod, 5> KeyMethods {{
    {"isPush", ILuaHost::KeyQuery::Push, "Lua: isPushメソャhの引数が不正です。"},
    {"isDown", ILuaHost::KeyQuery::Down, "Lua: isDownメソャhの引数が不正です。"},
    {"isDownEdge", ILuaHost::KeyQuery::DownEdge, "Lua: isDownEdgeメソャhの引数が不正です。"},
    {"isUpEdge", ILuaHost::KeyQuery::UpEdge, "Lua: isUpEdgeメソャhの引数が不正です。"},
    {"isDecide", ILuaHost::KeyQuery::DownEdge, "Lua: isDecideメソャhの引数が不正です。"},
}};

// A string value on the stack without any conversion (numbers are not
// strings here: converting one would allocate, and may raise).
bool ReadString(lua_State* state, int index, std::string_view& text)
{
    // On false, text is left unchanged.
    if (lua_type(state, index) != LUA_TSTRING)
        return false;
    std::size_t length = 0;
    const char* bytes = lua_tolstring(state, index, &length);
    text = std::string_view(bytes, length);
    return true;
}

bool ReadInteger(lua_State* state, int index, std::int64_t& value)
{
    // Only a number passes, so a string of digits is refused; on false, value is left unchanged.
    if (lua_type(state, index) != LUA_TNUMBER)
        return false;
    value = lua_tointeger(state, index);
    return true;
}

// The string-keyed fields file and index of the table at index, read raw so
// that reading never runs Lua code.
bool ReadPosition(lua_State* state, int table, std::string_view& file, std::int64_t& index)
{
    // When the value is not a table, the function returns false before anything is pushed.
    if (lua_type(state, table) != LUA_TTABLE)
        return false;
    bool hasFile = false;
    bool hasIndex = false;
    // lua_next needs a nil key to start and pushes key and value; popping only the value keeps the
    // key for the next step.
    lua_pushnil(state);
    while (lua_next(state, table) != 0) {
        std::string_view key;
        // A file that is not a string, or an index that is not a number, leaves its flag false, so
        // the whole table is refused.
        if (ReadString(state, -2, key)) {
            if (key == "file")
                hasFile = ReadString(state, -1, file);
            else if (key == "index")
                hasIndex = ReadInteger(state, -1, index);
        }
        lua_pop(state, 1);
    }
    return hasFile && hasIndex;
}

}  // namespace

// Holds what a protected entry needs, handed to lua_cpcall as light userdata: the owner, the chunk
// text for RunChunk, and the global name and parameters for CallFunction.
struct CLua::CCallRequest {
    CLua& m_self;
    std::string_view m_text;
    const std::string* m_name = nullptr;
    const CScriptParams* m_params = nullptr;
    // The status of the protected call inside the entry, which the entry
    // raises again with its message.
    int m_status = 0;
};

CLua::CLua(ILuaHost& host, CSettings settings) : m_host(host), m_settings(settings)
{
    // The state allocates through Allocate with this object as its user data, so every byte is
    // counted against the memory limit in m_settings.
    m_state = lua_newstate(&CLua::Allocate, this);
    if (!m_state) {
        m_lastError = "not enough memory";
        return;
    }
    CCallRequest request {*this, {}};
    // If opening the state fails, for example for lack of memory, the state is closed and m_state
    // stays null, so every later RunChunk and CallFunction returns failure.
    if (Enter(&CLua::OpenState, request)) {
        lua_close(m_state);
        m_state = nullptr;
    }
}

CLua::~CLua()
{
    if (m_state)
        lua_close(m_state);
}

// Follows Lua's allocator contract: a newSize of 0 frees the block and anything else reallocates
// it, while m_allocated tracks the live bytes.
void* CLua::Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize)
{
    CLua& lua = *static_cast<CLua*>(self);
    // Lua passes no old size for a new block.
    if (!block)
        oldSize = 0;
    if (newSize == 0) {
        std::free(block);
        lua.m_allocated -= oldSize;
        return nullptr;
    }
    // Only growth is refused: Lua relies on shrinking never failing.
    const std::size_t limit = lua.m_settings.m_memoryLimit + (lua.m_useReserve ? MemoryReserve : 0);
    // Growth is refused when usage is already over the limit, or when it exceeds what is left:
    // with a limit of 1000 and 900 allocated, growing a block from 50 to 200 bytes needs 150 more
    // than 100 and fails. The subtraction runs only after the first test shows the limit is at
    // least m_allocated, so it cannot wrap.
    if (newSize > oldSize && (lua.m_allocated > limit || newSize - oldSize > limit - lua.m_allocated))
        return nullptr;
    void* resized = std::realloc(block, newSize);
    if (!resized)
        return nullptr;
    // The count changes only after realloc succeeds; a failed realloc leaves both the block and
    // the count as they were.
    lua.m_allocated = lua.m_allocated - oldSize + newSize;
    return resized;
}

int CLua::OpenState(lua_State* state)
{
    // lua_cpcall passes the request as light userdata, the entry's only argument.
    CCallRequest& request = *static_cast<CCallRequest*>(lua_touserdata(state, 1));
    luaL_openlibs(state);

    luaL_newmetatable(state, ClassName);
    // This table becomes __index, so obj:name() finds every method through the metatable.
    lua_createtable(state, 0, 17);
    const std::array<std::pair<const char*, lua_CFunction>, 12> methods {{
        {"debug", &CLua::Invoke<&CLua::MethodDebug>},
        {"now", &CLua::Invoke<&CLua::MethodNow>},
        {"random", &CLua::Invoke<&CLua::MethodRandom>},
        {"tag", &CLua::Invoke<&CLua::MethodTag>},
        {"var", &CLua::Invoke<&CLua::MethodVar>},
        {"getScriptStatus", &CLua::Invoke<&CLua::MethodGetScriptStatus>},
        {"setScriptStatus", &CLua::Invoke<&CLua::MethodSetScriptStatus>},
        {"getScriptStack", &CLua::Invoke<&CLua::MethodGetScriptStack>},
        {"setScriptStack", &CLua::Invoke<&CLua::MethodSetScriptStack>},
        {"getScriptBlock", &CLua::Invoke<&CLua::MethodGetScriptBlock>},
        {"setEventHandler", &CLua::Invoke<&CLua::MethodSetEventHandler>},
        {"getMousePoint", &CLua::Invoke<&CLua::MethodGetMousePoint>},
    }};
    for (const auto& [name, function] : methods) {
        lua_pushcfunction(state, function);
        lua_setfield(state, -2, name);
    }
    // Each key method is its own instantiation of MethodKey, and its index matches the row of
    // KeyMethods it reads.
    const std::array<lua_CFunction, KeyMethods.size()> keyFunctions {&CLua::Invoke<&CLua::MethodKey<0>>,
        &CLua::Invoke<&CLua::MethodKey<1>>, &CLua::Invoke<&CLua::MethodKey<2>>, &CLua::Invoke<&CLua::MethodKey<3>>,
        &CLua::Invoke<&CLua::MethodKey<4>>};
    for (std::size_t method = 0; method < KeyMethods.size(); ++method) {
        lua_pushcfunction(state, keyFunctions[method]);
        lua_setfield(state, -2, KeyMethods[method].m_name);
    }
    // Setting __index consumes the method table; the pop drops the metatable, which stays in the
    // registry under ClassName.
    lua_setfield(state, -2, "__index");
    lua_pop(state, 1);

    // The one engine object, kept in the registry.
    *static_cast<CLua**>(lua_newuserdata(state, sizeof(CLua*))) = &request.m_self;
    luaL_getmetatable(state, ClassName);
    lua_setmetatable(state, -2);
    // luaL_ref pops the userdata; CallFunctionProtected pushes it back from the registry as the
    // first argument of every call.
    request.m_self.m_engineReference = luaL_ref(state, LUA_REGISTRYINDEX);
    return 0;
}

// Gives Lua's error value as text. An error object is asked for its text
// by its __tostring; an error raised in there (an error while handling an
// error) is caught here, so it cannot start the handler over and over.
int CLua::HandleError(lua_State* state)
{
    // Numbers pass here too, and lua_tostring turns such a number into its text in place.
    if (lua_isstring(state, 1)) {
        lua_tostring(state, 1);
        lua_settop(state, 1);
        return 1;
    }
    if (luaL_getmetafield(state, 1, "__tostring")) {
        lua_pushvalue(state, 1);
        // The __tostring call runs without a handler, so its own error comes back here as a value
        // instead of entering HandleError again.
        if (lua_pcall(state, 1, 1, 0) != 0) {
            if (lua_type(state, -1) == LUA_TSTRING)
                lua_pushfstring(state, "error in error handling: %s", lua_tostring(state, -1));
            else
                lua_pushliteral(state, "error in error handling");
            return 1;
        }
        if (lua_type(state, -1) == LUA_TSTRING)
            return 1;
    }
    // The value is neither a string nor has a __tostring that gives one, for example a table
    // without a metatable, so the message names its type.
    lua_pushfstring(state, "(error object is a %s value)", luaL_typename(state, 1));
    return 1;
}

int CLua::CollectGarbage(lua_State* state)
{
    lua_gc(state, LUA_GCCOLLECT, 0);
    return 0;
}

int CLua::RunChunkProtected(lua_State* state)
{
    CCallRequest& request = *static_cast<CCallRequest*>(lua_touserdata(state, 1));
    // Removing the request leaves the handler at index 1, which lua_pcall is given as its handler.
    lua_settop(state, 0);
    lua_pushcfunction(state, &CLua::HandleError);
    request.m_status = luaL_loadbuffer(state, request.m_text.data(), request.m_text.size(), ChunkName);
    if (request.m_status == 0)
        request.m_status = lua_pcall(state, 0, 0, 1);
    // Re-raising turns every failure into a runtime error for lua_cpcall; the original status kept
    // in m_status lets Enter still tell out-of-memory and syntax errors apart.
    return request.m_status == 0 ? 0 : lua_error(state);
}

int CLua::CallFunctionProtected(lua_State* state)
{
    CCallRequest& request = *static_cast<CCallRequest*>(lua_touserdata(state, 1));
    lua_settop(state, 0);
    lua_pushcfunction(state, &CLua::HandleError);
    lua_pushlstring(state, request.m_name->data(), request.m_name->size());
    lua_gettable(state, LUA_GLOBALSINDEX);
    // A callable table passes through its __call; luaL_getmetafield leaves that field pushed, and
    // lua_settop(2) below drops it again.
    if (!lua_isfunction(state, -1) && !luaL_getmetafield(state, -1, "__call"))
        return luaL_error(
            state, "attempt to call global '%s' (a %s value)", request.m_name->c_str(), luaL_typename(state, -1));
    lua_settop(state, 2);
    // The arguments are the engine object first, then a table of parameters only when there are
    // any.
    lua_rawgeti(state, LUA_REGISTRYINDEX, request.m_self.m_engineReference);
    int arguments = 1;
    if (!request.m_params->empty()) {
        // Each parameter becomes a string-keyed string field, set raw in a table sized for them.
        lua_createtable(state, 0, static_cast<int>(request.m_params->size()));
        for (const auto& [key, value] : *request.m_params) {
            lua_pushlstring(state, key.data(), key.size());
            lua_pushlstring(state, value.data(), value.size());
            lua_rawset(state, -3);
        }
        arguments = 2;
    }
    request.m_status = lua_pcall(state, arguments, 0, 1);
    return request.m_status == 0 ? 0 : lua_error(state);
}

bool CLua::Enter(int (*entry)(lua_State*), CCallRequest& request)
{
    // The stack height is restored after the entry, so neither a failed call nor a successful one
    // leaves values behind.
    const int top = lua_gettop(m_state);
    int status = lua_cpcall(m_state, entry, &request);
    // When the entry itself failed, its inner status replaces the LUA_ERRRUN of the re-raise, for
    // example LUA_ERRMEM from the chunk.
    if (status != 0 && request.m_status != 0)
        status = request.m_status;
    if (status != 0) {
        std::string_view message;
        // Only a string error value is copied; anything else leaves fixed text.
        if (ReadString(m_state, -1, message))
            m_lastError.assign(message);
        else
            m_lastError = "(error object is not a string)";
    }
    lua_settop(m_state, top);
    if (status == LUA_ERRMEM) {
        // Lua 5.1 does not collect when an allocation fails; what the failed
        // call left behind is garbage now, and the next call needs the room.
        // The collection may run __gc code, so it is protected too, and it
        // may use a reserve above the limit to get started.
        m_useReserve = true;
        // The collection's own status is ignored, and the reserve is switched off again either
        // way.
        lua_cpcall(m_state, &CLua::CollectGarbage, nullptr);
        m_useReserve = false;
        lua_settop(m_state, top);
    }
    // True means failure.
    return status != 0;
}

bool CLua::RunChunk(std::string_view text)
{
    // Without a state, because the constructor failed, every run reports failure.
    if (!m_state)
        return true;
    CCallRequest request {*this, text};
    return Enter(&CLua::RunChunkProtected, request);
}

bool CLua::CallFunction(const std::string& name, const CScriptParams& params)
{
    if (!m_state)
        return true;
    CCallRequest request {*this, {}, &name, &params};
    return Enter(&CLua::CallFunctionProtected, request);
}

// Nothing with a destructor lives in this frame while Lua may raise (the
// check of self, the push of the result), so a Lua error unwinding it skips
// nothing. C++ exceptions stop here and never cross Lua's frames.
template <CLua::Method method> int CLua::Invoke(lua_State* state)
{
    // luaL_checkudata raises a Lua error when argument 1 is not the engine object, for example a
    // method called with '.' instead of ':'.
    CLua& self = **static_cast<CLua**>(luaL_checkudata(state, 1, ClassName));
    try {
        // The reset comes first, so a method that returns early through WrongArgument pushes
        // nothing.
        self.m_result.m_kind = CResult::Kind::Nothing;
        (self.*method)(state);
    } catch (const std::exception& error) {
        self.m_result.m_kind = CResult::Kind::Nothing;
        try {
            // Copying the message can itself throw; the error text is then left empty, so no
            // exception reaches Lua.
            self.m_lastError = error.what();
        } catch (const std::exception&) {
            self.m_lastError.clear();
        }
    }
    return self.PushResult(state);
}

// Each engine method returns at most one value, built from m_result; the Nothing kind returns
// none.
int CLua::PushResult(lua_State* state)
{
    const CResult& result = m_result;
    switch (result.m_kind) {
    case CResult::Kind::Nothing: return 0;
    case CResult::Kind::Boolean: lua_pushboolean(state, result.m_boolean ? 1 : 0); return 1;
    case CResult::Kind::Integer: lua_pushinteger(state, static_cast<lua_Integer>(result.m_integer)); return 1;
    case CResult::Kind::Text: lua_pushlstring(state, result.m_text.data(), result.m_text.size()); return 1;
    case CResult::Kind::Stack:
        // Entries are stored in order at the integer keys 0, 1, 2 and so on, each a table with
        // file and index.
        lua_createtable(state, static_cast<int>(result.m_stack.size()), 0);
        for (std::size_t entry = 0; entry < result.m_stack.size(); ++entry) {
            lua_createtable(state, 0, 2);
            lua_pushlstring(state, result.m_stack[entry].m_file.data(), result.m_stack[entry].m_file.size());
            lua_setfield(state, -2, "file");
            lua_pushinteger(state, result.m_stack[entry].m_index);
            lua_setfield(state, -2, "index");
            lua_rawseti(state, -2, static_cast<int>(entry));
        }
        return 1;
    case CResult::Kind::Block:
        lua_createtable(state, 0, 4);
        // The block becomes a table with the integer value of its type, its line, its name as
        // command, and a parameter table.
        lua_pushinteger(state, static_cast<lua_Integer>(result.m_block.GetType()));
        lua_setfield(state, -2, "type");
        lua_pushinteger(state, result.m_block.GetLine());
        lua_setfield(state, -2, "line");
        lua_pushlstring(state, result.m_block.GetName().data(), result.m_block.GetName().size());
        lua_setfield(state, -2, "command");
        lua_createtable(state, 0, static_cast<int>(result.m_block.GetParams().size()));
        for (const auto& [key, value] : result.m_block.GetParams()) {
            lua_pushlstring(state, key.data(), key.size());
            lua_pushlstring(state, value.data(), value.size());
            lua_rawset(state, -3);
        }
        lua_setfield(state, -2, "parameter");
        return 1;
    case CResult::Kind::Point:
        lua_createtable(state, 0, 2);
        lua_pushinteger(state, result.m_point.m_x);
        lua_setfield(state, -2, "x");
        lua_pushinteger(state, result.m_point.m_y);
        lua_setfield(state, -2, "y");
        return 1;
    }
    return 0;
}

void CLua::WrongArgument(std::string_view utf8Message)
{
    // The host converts the UTF-8 message to the game's text before it becomes m_lastError; the
    // Lua call itself then returns nothing.
    m_lastError = m_host.ToGameText(utf8Message);
}

void CLua::MethodDebug(lua_State* state)
{
    std::string_view text;
    if (!ReadString(state, 2, text))
        return WrongArgument("Lua: debugメソャhの引数が不正です。");
    m_host.WriteDebug(text);
}

void CLua::MethodNow(lua_State*)
{
    m_result.m_kind = CResult::Kind::Integer;
    m_result.m_integer = m_host.GetNow();
}

void CLua::MethodRandom(lua_State*)
{
    m_result.m_kind = CResult::Kind::Integer;
    m_result.m_integer = m_host.DrawRandom();
}

void CLua::MethodTag(lua_State* state)
{
    CScriptBlock block(CScriptBlock::Type::Tag, 0, {});
    std::string_view text;
    if (ReadString(state, 2, text)) {
        block.SetName(std::string(text));
    } else if (lua_type(state, 2) == LUA_TTABLE) {
        lua_pushnil(state);
        while (lua_next(state, 2) != 0) {
            std::string_view key;
            std::int64_t number = 0;
            if (ReadString(state, -2, key)) {
                if (ReadString(state, -1, text)) {
                    block.SetParam(std::string(key), std::string(text));
                } else if (ReadInteger(state, -1, number)) {
                    char digits[24];
                    // An integer is written in decimal after conversion to int, so 42 becomes the
                    // text 42.
                    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(number));
                    block.SetParam(std::string(key), digits);
                }
            } else if (lua_type(state, -2) == LUA_TNUMBER && lua_tonumber(state, -2) == 1 &&
                ReadString(state, -1, text)) {
                block.SetName(std::string(text));
            }
            lua_pop(state, 1);
        }
    } else {
        return WrongArgument("Lua: tagメソャhの引数が不正です。");
    }
    m_host.ExecuteTag(block);
    // The tag may have run Lua code whose methods left results behind.
    m_result.m_kind = CResult::Kind::Nothing;
}

void CLua::MethodVar(lua_State* state)
{
    std::string_view expression;
    if (!ReadString(state, 2, expression))
        return WrongArgument("Lua: varメソャhの引数が不正です。");
    // Evaluate's result goes back to Lua as one string.
    std::string value = m_host.Evaluate(expression);
    m_result.m_kind = CResult::Kind::Text;
    m_result.m_text = std::move(value);
}

void CLua::MethodGetScriptStatus(lua_State*)
{
    m_result.m_kind = CResult::Kind::Integer;
    m_result.m_integer = m_host.GetScriptStatus();
}

void CLua::MethodSetScriptStatus(lua_State* state)
{
    std::int64_t status = 0;
    if (!ReadInteger(state, 2, status))
        return WrongArgument("Lua: setScriptStatusメソャhの引数が不正です。");
    m_host.SetScriptStatus(static_cast<std::int32_t>(status));
}

void CLua::MethodGetScriptStack(lua_State*)
{
    std::vector<ILuaHost::CPosition> stack = m_host.GetScriptStack();
    m_result.m_kind = CResult::Kind::Stack;
    m_result.m_stack = std::move(stack);
}

void CLua::MethodSetScriptStack(lua_State* state)
{
    std::string_view file;
    std::int64_t index = 0;
    if (!ReadPosition(state, 2, file, index))
        return WrongArgument("Lua: setScriptStackメソャhの引数が不正です。");
    m_host.SetScriptPosition({std::string(file), static_cast<std::int32_t>(index)});
}

void CLua::MethodGetScriptBlock(lua_State* state)
{
    std::string_view file;
    std::int64_t index = 0;
    if (!ReadPosition(state, 2, file, index))
        return WrongArgument("Lua: getScriptBlockメソャhの引数が不正です。");
    // An index outside the 32-bit range cannot name a block, so it counts as not found without
    // asking the host.
    const CScriptBlock* block =
        index < INT32_MIN || index > INT32_MAX ? nullptr : m_host.FindBlock(file, static_cast<std::int32_t>(index));
    if (!block)
        return WrongArgument("Lua: getScriptBlockメソャhの引数が不正です。指定されたブロックは見つかりません。");
    // The block is copied, so PushResult does not depend on the host's block still existing.
    m_result.m_block = *block;
    m_result.m_kind = CResult::Kind::Block;
}

void CLua::MethodSetEventHandler(lua_State* state)
{
    if (lua_type(state, 2) != LUA_TTABLE)
        return WrongArgument("Lua: setEventHandlerメソャhの引数が不正です。");
    lua_pushnil(state);
    while (lua_next(state, 2) != 0) {
        std::string_view key;
        std::string_view name;
        if (ReadString(state, -2, key) && ReadString(state, -1, name)) {
            // Unknown keys and non-string entries are ignored, and onClickWait sets the same
            // handler as onClickWaitIn.
            if (key == "onEnterFrame")
                m_host.SetEventHandler(ILuaHost::Handler::EnterFrame, std::string(name));
            else if (key == "onClickWait" || key == "onClickWaitIn")
                m_host.SetEventHandler(ILuaHost::Handler::ClickWaitIn, std::string(name));
            else if (key == "onClickWaitOut")
                m_host.SetEventHandler(ILuaHost::Handler::ClickWaitOut, std::string(name));
        }
        lua_pop(state, 1);
    }
}

template <std::size_t keyMethod> void CLua::MethodKey(lua_State* state)
{
    std::int64_t key = 0;
    // The template index picks the row of KeyMethods, so isDecide runs the DownEdge query but
    // reports its own message.
    if (!ReadInteger(state, 2, key) || key < INT32_MIN || key > INT32_MAX)
        return WrongArgument(KeyMethods[keyMethod].m_wrongArgument);
    m_result.m_kind = CResult::Kind::Boolean;
    m_result.m_boolean = m_host.QueryKey(KeyMethods[keyMethod].m_query, static_cast<std::int32_t>(key));
}

void CLua::MethodGetMousePoint(lua_State*)
{
    // The point reaches Lua as a table with the fields x and y.
    m_result.m_point = m_host.GetMousePoint();
    m_result.m_kind = CResult::Kind::Point;
}

}  // namespace navarel
