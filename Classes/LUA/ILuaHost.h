#pragma once

#include "SCRIPT/CScriptBlock.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

// What the Lua bridge asks of the running engine. The engine object that Lua
// code receives answers every method through this interface, so the bridge
// knows nothing of the interpreter behind it.
class ILuaHost {
public:
    // The handlers Lua code sets with setEventHandler.
    enum class Handler { EnterFrame, ClickWaitIn, ClickWaitOut };
    // The key questions Lua code may ask.
    enum class KeyQuery { Push, Down, DownEdge, UpEdge };

    struct CPosition {
        std::string m_file;
        std::int32_t m_index = 0;
    };
    struct CPoint {
        std::int32_t m_x = 0;
        std::int32_t m_y = 0;
    };

    virtual ~ILuaHost() = default;

    // Writes text of the game's charset to the engine's log.
    virtual void WriteDebug(std::string_view text) = 0;
    // Engine text given in UTF-8, in the game's charset.
    virtual std::string ToGameText(std::string_view utf8) const = 0;
    // The engine clock in milliseconds.
    virtual std::uint32_t GetNow() const = 0;
    // A draw from 0 to 65535 from the engine's random generator.
    virtual std::int32_t DrawRandom() = 0;
    // Executes a tag block at once, as the scenario would.
    virtual void ExecuteTag(const CScriptBlock& block) = 0;
    // An expression's value as text.
    virtual std::string Evaluate(std::string_view expression) = 0;
    virtual std::int32_t GetScriptStatus() const = 0;
    // Sets the wait state without any side effect of entering it.
    virtual void SetScriptStatus(std::int32_t state) = 0;
    // The saved positions of the call stack from the outermost call, then
    // the current position.
    virtual std::vector<CPosition> GetScriptStack() const = 0;
    // Moves the current position; nothing else of it changes.
    virtual void SetScriptPosition(CPosition position) = 0;
    // A block of a loaded file, or null.
    virtual const CScriptBlock* FindBlock(std::string_view file, std::int32_t index) const = 0;
    // Names the Lua function of a handler; the empty name switches it off.
    virtual void SetEventHandler(Handler handler, std::string name) = 0;
    virtual bool QueryKey(KeyQuery query, std::int32_t key) = 0;
    // The pointer position in game pixels.
    virtual CPoint GetMousePoint() = 0;
};

}  // namespace navarel
