/*
 * Answers the "var" tag's questions about the running engine and runs the tag itself by handing
 * its parameters to the owned CVarTag, which calls back into the query methods here. Layer answers
 * come from the graphics context's root; message layer, page and backlog answers come from the
 * engine's text topic. Sound answers come from the sound topic, and font names from the platform
 * font list. Each query reads the engine's state at call time and keeps no cache, so answers
 * follow the engine between "var" tags.
 */
#include "ENGINE/CVarTags.h"

#include "APPLICATION/CGameWindow.h"
#include "DISPLAY/CNavarelLayer.h"
#include "ENGINE/CNavarel.h"
#include "ENGINE/CSoundTags.h"
#include "ENGINE/CTagTable.h"
#include "ENGINE/CTextTags.h"
#include "FILE/CharsetText.h"
#include "GRAPHICS/CGraphicContext.h"
#include "TEXT/CBackLog.h"
#include "TEXT/CLinkableTextRenderer.h"
#include "TEXT/FontEnumeration.h"
#include "VARIABLE/CVarTag.h"

#include <ctime>
#include <map>

namespace navarel {

namespace {

// Copies the layer's geometry, alpha, scale, rotation, mode and visibility at call time; the
// result does not follow later changes to the layer.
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

// A page as the "tag" tag can replay it: the font records first when asked
// for, then every block in its comma form.
template <class Fonts>
std::vector<std::string> DescribePage(
    const Fonts& fonts, const std::vector<CScriptBlock>& blocks, bool allFont, Charset charset)
{
    std::vector<std::string> elements;
    if (allFont) {
        for (const CFontProperty& font : fonts)
            elements.push_back(font.ToString());
    }
    for (const CScriptBlock& block : blocks)
        elements.push_back(block.ToCommaForm(charset));
    return elements;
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
    table.Register("var", *this, &CVarTags::TagVar,
        {"name", "data", "system", "source", "target", "local", "min", "max", "string", "position", "length",
            "delimiter", "escape", "from", "to", "message", "key", "id", "allfont", "page", "style", "file", "save",
            "format", "noexist", "zerox", "caps", "monospace", "vertical"});
}

bool CVarTags::TagVar(const CScriptBlock& block, Restoring)
{
    // The messages arrive in the game's charset, so they are an argument of
    // the line, never its format.
    m_tag->Execute(block.GetParams(), [this, &block](int level, std::string_view message) {
        // The message is a string_view and need not be null-terminated, so the precision bounds
        // the read to its size.
        m_engine.LogAt(level, block, "%.*s", static_cast<int>(message.size()), message.data());
    });
    return false;
}

std::int32_t CVarTags::GetScreenWidth() const
{
    // Without a graphics context the screen size reads as 0 by 0.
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
    const CLinkableTextRenderer* layer = m_engine.GetText().GetCurrentLayer();
    // With no current message layer the size reads as 0.
    return layer ? layer->GetTextWidth() : 0;
}

std::int32_t CVarTags::GetMessageLayerHeight() const
{
    const CLinkableTextRenderer* layer = m_engine.GetText().GetCurrentLayer();
    return layer ? layer->GetTextHeight() : 0;
}

std::optional<std::vector<std::string>> CVarTags::GetMessageTags(std::string_view layerId, bool allFont) const
{
    const CTextRecords& records = m_engine.GetText().GetRecords();
    // A layer id with no page record gives nullopt, which the caller can tell apart from a page
    // that exists but is empty.
    const auto record = records.pageRecords.find(layerId);
    if (record == records.pageRecords.end())
        return std::nullopt;
    const auto fonts = records.pageFonts.find(layerId);
    // A page with no font record is described with an empty font list, so allFont then yields only
    // the blocks.
    return DescribePage(fonts == records.pageFonts.end() ? std::deque<CFontProperty>() : fonts->second, record->second,
        allFont, m_engine.GetCharset());
}

std::int32_t CVarTags::GetBacklogSize() const
{
    return static_cast<std::int32_t>(m_engine.GetText().GetBackLog().GetPageCount());
}

std::vector<std::string> CVarTags::GetBacklogTags(std::int32_t page, bool allFont) const
{
    const CBackLog& backLog = m_engine.GetText().GetBackLog();
    const auto index = static_cast<std::size_t>(page);
    return DescribePage(backLog.GetPageFonts(index), backLog.GetPage(index), allFont, m_engine.GetCharset());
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
    // Gathers every layer from the root down into a map keyed by id, so the list comes out sorted
    // by id and each id appears once.
    CollectLayers(*m_graphics->GetRoot(), {}, nodes);
    for (const auto& [id, node] : nodes)
        layers.push_back(DescribeLayer(id, *node));
    return layers;
}

bool CVarTags::IsMusicPlaying() const
{
    return m_engine.GetSound().IsMusicPlaying();
}

std::optional<IVarTagQueries::CSoundEffectInfo> CVarTags::FindSoundEffect(std::string_view id) const
{
    CSoundTags::CEffectState effect;
    if (!m_engine.GetSound().FindEffect(id, effect))
        return std::nullopt;
    // The effect state is a local copy, so its id can be moved into the answer.
    return CSoundEffectInfo {std::move(effect.m_id), effect.m_playing, effect.m_volume};
}

std::vector<IVarTagQueries::CSoundEffectInfo> CVarTags::GetSoundEffects() const
{
    std::vector<CSoundEffectInfo> effects;
    for (CSoundTags::CEffectState& effect : m_engine.GetSound().GetEffects())
        effects.push_back({std::move(effect.m_id), effect.m_playing, effect.m_volume});
    return effects;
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
