#pragma once

#include "ENGINE/TagHandler.h"
#include "LUA/ILuaHost.h"
#include "SAVE/ISlotFields.h"
#include "SCRIPT/CParsedScenario.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace navarel {

class CInput;
class CLua;
class CSerializer;
class CNavarel;
class CTagTable;
class CVarTags;

// Lua in scenarios: the chunks embedded in scenario files, the "calllua"
// tag, the frame and click-wait handlers, and "callnative", which calls a
// function of a native library in the game folder. The topic owns the Lua
// state, which lives as long as the engine, so Lua globals survive a reset.
class CLuaTags : public ILuaHost, public ISlotFields {
public:
    // Everything given outlives the topic.
    CLuaTags(CNavarel& engine, CInput& input, CVarTags& varTags, std::string gameFolder);
    ~CLuaTags() override;

    void RegisterTags(CTagTable& table);

    // Runs the chunks of a file being loaded, in file order, and empties
    // them, so the blocks made from the script table are small.
    void RunEmbeddedChunks(const std::string& file, CParsedScenario& blocks);
    // The frame handler, once per frame.
    void OnEnterFrame();
    bool HasFrameHandler() const { return !m_frameHandler.empty(); }
    // The click-wait handlers when the wait state changed.
    void OnWaitStateChanged(std::int32_t previous, std::int32_t current);
    // The boot forgets the handlers; the Lua state and its globals stay.
    void ClearHandlers();
    // The handler names in a save slot: frame, click-wait-in, click-wait-out.
    void WriteSlotFields(SlotSection section, CSerializer& archive) const override;
    void ReadSlotFields(SlotSection section, CSerializer& archive) override;
    // Runs a chunk, then calls the named global function with the engine
    // object (the debug server's POST "lua"); true on failure with the Lua
    // error in errorText.
    bool RunChunkAndCall(std::string_view chunk, const std::string& function, std::string& errorText);

    // The engine object's side.
    void WriteDebug(std::string_view text) override;
    std::string ToGameText(std::string_view utf8) const override;
    std::uint32_t GetNow() const override;
    std::int32_t DrawRandom() override;
    void ExecuteTag(const CScriptBlock& block) override;
    std::string Evaluate(std::string_view expression) override;
    std::int32_t GetScriptStatus() const override;
    void SetScriptStatus(std::int32_t state) override;
    std::vector<CPosition> GetScriptStack() const override;
    void SetScriptPosition(CPosition position) override;
    const CScriptBlock* FindBlock(std::string_view file, std::int32_t index) const override;
    void SetEventHandler(Handler handler, std::string name) override;
    bool QueryKey(KeyQuery query, std::int32_t key) override;
    CPoint GetMousePoint() override;

private:
    bool TagLua(const CScriptBlock& block, Restoring restoring);
    bool TagCallLua(const CScriptBlock& block, Restoring restoring);
    bool TagCallNative(const CScriptBlock& block, Restoring restoring);

    // Calls a handler with the engine object; a failing handler is logged
    // with its label and switched off.
    void RunHandler(std::string& name, const char* label);
    // The host path of the library a "callnative" module names, inside the
    // game folder only; nullopt with the reason when it is refused or
    // missing.
    std::optional<std::filesystem::path> ResolveModule(const std::string& module, std::string& reason) const;
    std::string CallNative(const CScriptBlock& block);

    CNavarel& m_engine;
    CInput& m_input;
    CVarTags& m_varTags;
    std::string m_gameFolder;
    std::unique_ptr<CLua> m_lua;
    std::string m_frameHandler;
    std::string m_clickWaitInHandler;
    std::string m_clickWaitOutHandler;
};

}  // namespace navarel
