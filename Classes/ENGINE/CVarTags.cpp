#include "ENGINE/CVarTags.h"

#include "APPLICATION/CGameWindow.h"
#include "DISPLAY/CNavarelLayer.h"
#include "ENGINE/CNavarel.h"
#include "ENGINE/CTagTable.h"
#include "FILE/CharsetText.h"
#include "GRAPHICS/CGraphicContext.h"
#include "TEXT/FontEnumeration.h"
#include "VARIABLE/CVarTag.h"

#include <ctime>
#include <map>

namespace navarel {

namespace {

IVarTagQueries::CLayerInfo DescribeLayer(std::string id, const IDisplayObject& layer)
{
    IVarTagQueries::CLayerInfo info;
    info.m_id = std::move(id);
    info.m_left = layer.GetLeft();
    info.m_top = layer.GetTop();
    info.m_width = layer.GetWidth();
    info.m_height = layer.GetHeight();
    info.m_alpha = layer.GetAlpha();
    info.m_xScale = layer.GetXScale();
    info.m_yScale = layer.GetYScale();
    info.m_rotate = layer.GetRotate();
    info.m_layerMode = layer.GetLayerMode();
    info.m_visible = layer.GetVisible();
    return info;
}

}  // namespace

CVarTags::CVarTags(CNavarel& engine, CNavarelVariables& variables, CGameWindow& window, CGraphicContext* graphics,
    const std::string& saveFolder)
    : m_engine(engine), m_window(window), m_graphics(graphics),
      m_tag(std::make_unique<CVarTag>(
          variables, *this, CVarTagSettings {saveFolder, static_cast<std::uint32_t>(std::time(nullptr))}))
{
}

CVarTags::~CVarTags() = default;

std::int32_t CVarTags::DrawRandom()
{
    return m_tag->DrawRandom();
}

void CVarTags::RegisterTags(CTagTable& table)
{
    table.Register("var", *this, &CVarTags::TagVar);
}

bool CVarTags::TagVar(const CScriptBlock& block, Restoring)
{
    // The messages arrive in the game's charset, so they are an argument of
    // the line, never its format.
    m_tag->Execute(block.GetParams(), [this, &block](int level, std::string_view message) {
        m_engine.LogAt(level, block, "%.*s", static_cast<int>(message.size()), message.data());
    });
    return false;
}

std::int32_t CVarTags::GetScreenWidth() const
{
    return m_graphics ? m_graphics->GetGameWidth() : 0;
}

std::int32_t CVarTags::GetScreenHeight() const
{
    return m_graphics ? m_graphics->GetGameHeight() : 0;
}

bool CVarTags::IsFullScreen() const
{
    return m_window.IsFullScreen();
}

std::int32_t CVarTags::GetMessageLayerWidth() const
{
    return 0;
}

std::int32_t CVarTags::GetMessageLayerHeight() const
{
    return 0;
}

std::optional<std::vector<std::string>> CVarTags::GetMessageTags(std::string_view, bool) const
{
    return std::nullopt;
}

std::int32_t CVarTags::GetBacklogSize() const
{
    return 0;
}

std::vector<std::string> CVarTags::GetBacklogTags(std::int32_t, bool) const
{
    return {};
}

std::optional<IVarTagQueries::CLayerInfo> CVarTags::FindLayer(std::string_view id) const
{
    std::shared_ptr<CNavarelLayer> node;
    if (!m_graphics || m_graphics->GetRoot()->FindLayer(id, node))
        return std::nullopt;
    return DescribeLayer(std::string(id), *node);
}

std::vector<IVarTagQueries::CLayerInfo> CVarTags::GetLayers() const
{
    std::vector<CLayerInfo> layers;
    if (!m_graphics)
        return layers;
    std::map<std::string, CProgressiveDisplayObjectSet*> nodes;
    CollectLayers(*m_graphics->GetRoot(), {}, nodes);
    for (const auto& [id, node] : nodes)
        layers.push_back(DescribeLayer(id, *node));
    return layers;
}

bool CVarTags::IsMusicPlaying() const
{
    return false;
}

std::optional<IVarTagQueries::CSoundEffectInfo> CVarTags::FindSoundEffect(std::string_view) const
{
    return std::nullopt;
}

std::vector<IVarTagQueries::CSoundEffectInfo> CVarTags::GetSoundEffects() const
{
    return {};
}

std::vector<std::string> CVarTags::EnumerateFonts(bool monospaceOnly) const
{
    std::vector<std::string> names;
    navarel::EnumerateFonts(names, false, false, monospaceOnly, false);
    for (std::string& name : names)
        name = ConvertFromUtf8(m_engine.GetCharset(), name);
    return names;
}

}  // namespace navarel
