#pragma once

#include "ENGINE/TagHandler.h"
#include "VARIABLE/IVarTagQueries.h"

#include <memory>
#include <string>

namespace navarel {

class CGameWindow;
class CGraphicContext;
class CNavarel;
class CNavarelVariables;
class CTagTable;
class CVarTag;

// The "var" tag: assignments and the system functions. The topic answers
// the functions' questions about the running engine from the objects it
// borrows (the layers, the message layers and backlog, the sound) and lists
// the installed fonts.
class CVarTags : public IVarTagQueries {
public:
    // The graphics context is null when no drawing back end could be set up.
    // Everything given outlives the topic.
    CVarTags(CNavarel& engine, CNavarelVariables& variables, CGameWindow& window, CGraphicContext* graphics,
        const std::string& saveFolder);
    ~CVarTags() override;

    void RegisterTags(CTagTable& table);
    // A draw from 0 to 65535 from the engine's random generator.
    std::int32_t DrawRandom();

    std::int32_t GetScreenWidth() const override;
    std::int32_t GetScreenHeight() const override;
    bool IsFullScreen() const override;
    std::int32_t GetMessageLayerWidth() const override;
    std::int32_t GetMessageLayerHeight() const override;
    std::optional<std::vector<std::string>> GetMessageTags(std::string_view layerId, bool allFont) const override;
    std::int32_t GetBacklogSize() const override;
    std::vector<std::string> GetBacklogTags(std::int32_t page, bool allFont) const override;
    std::optional<CLayerInfo> FindLayer(std::string_view id) const override;
    std::vector<CLayerInfo> GetLayers() const override;
    bool IsMusicPlaying() const override;
    std::optional<CSoundEffectInfo> FindSoundEffect(std::string_view id) const override;
    std::vector<CSoundEffectInfo> GetSoundEffects() const override;
    std::vector<std::string> EnumerateFonts(bool monospaceOnly) const override;

private:
    bool TagVar(const CScriptBlock& block, Restoring restoring);

    CNavarel& m_engine;
    CGameWindow& m_window;
    CGraphicContext* m_graphics = nullptr;
    std::unique_ptr<CVarTag> m_tag;
};

}  // namespace navarel
