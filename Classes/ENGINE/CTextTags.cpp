/*
 * Runs the script's text tags: choosing the message layer (with a stack of earlier layers),
 * per-layer font stacks, line-break and indent rules, ruby, links, the click-wait glyph, and the
 * backlog. Each handler acts on the current message layer found through the graphic context.
 * Without a context or a layer it skips the display work but still updates its own state. Blocks
 * that shape a page go into the current layer's page record unless they are being restored. A new
 * page hands that record and the page's starting fonts to the backlog, then starts a fresh record.
 */
#include "ENGINE/CTextTags.h"

#include "DISPLAY/CNavarelLayer.h"
#include "DISPLAY/CTweenRegistry.h"
#include "DISPLAY/TweenSetter.h"
#include "ENGINE/CNavarel.h"
#include "ENGINE/CTagTable.h"
#include "ENGINE/Parameters.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CGraphicLoaders.h"
#include "NavarelAssert.h"
#include "TEXT/CBackLog.h"
#include "TEXT/CFontRenderer.h"
#include "TEXT/CFreeTypeFont.h"
#include "TEXT/CLinkableTextRenderer.h"
#include "TEXT/CRenderedFont.h"
#include "TEXT/CSystemFont.h"
#include "VARIABLE/CNavarelVariables.h"

#include <ctime>

namespace navarel {

namespace {

// The layer fades of the backlog and hide mode.
constexpr int FadeMilliseconds = 1000;
// A "chgmsg" without id names a new layer by a draw of this range.
constexpr int MaximumDrawnId = 65535;

// Present and not "0".
bool IsFlag(const CScriptBlock& block, std::string_view key)
{
    // An absent key is false. Any value other than "0" is true, so "mode=2" counts as set.
    const std::string* value = block.FindParam(key);
    return value && *value != "0";
}

}  // namespace

// The backlog replays a voice block with Restoring::Yes, so replaying it adds nothing to the
// current page record. The generator is seeded from the clock, so the layer ids a "chgmsg" without
// id draws differ between runs.
CTextTags::CTextTags(CNavarel& engine, CGraphicContext* graphics)
    : m_engine(engine), m_graphics(graphics), m_glyphHolder(std::make_shared<CNavarelLayer>()),
      m_backLog(std::make_unique<CBackLog>(
          [this](const CScriptBlock& voice) { (void)m_engine.ExecuteBlock(voice, Restoring::Yes); })),
      m_random(static_cast<std::mt19937::result_type>(std::time(nullptr)))
{
}

CTextTags::~CTextTags() = default;

void CTextTags::RegisterTags(CTagTable& table)
{
    // "font" reads the font property names plus "stack". "link" reads the event action parameters
    // that RunEventAction later receives. "linkreset" and "linkenable" share one handler. "scein"
    // and "sceout" share one handler that tells them apart by the block's name.
    table.Register("fontdefault", *this, &CTextTags::TagFontDefault, {CFontProperty::GetParameterNames(), {}});
    table.Register("fontinit", *this, &CTextTags::TagFontInit, {});
    table.Register("font", *this, &CTextTags::TagFont, {CFontProperty::GetParameterNames(), {"stack"}});
    table.Register("/font", *this, &CTextTags::TagFontEnd, {});
    table.Register("prohibit", *this, &CTextTags::TagProhibit, {"head", "foot"});
    table.Register("indent", *this, &CTextTags::TagIndent, {"pair", "nest"});
    table.Register("ruby", *this, &CTextTags::TagRuby, {"text"});
    table.Register("/ruby", *this, &CTextTags::TagRubyEnd, {});
    table.Register("link", *this, &CTextTags::TagLink, CTagParameters::WithEventAction({}));
    table.Register("/link", *this, &CTextTags::TagLinkEnd, {});
    table.Register("linkreset", *this, &CTextTags::TagLinkEnable, {});
    table.Register("linkenable", *this, &CTextTags::TagLinkEnable, {});
    table.Register("linkdisable", *this, &CTextTags::TagLinkDisable, {});
    table.Register("chgmsg", *this, &CTextTags::TagChangeMessage, {"id", "layered", "stack"});
    table.Register("/chgmsg", *this, &CTextTags::TagChangeMessageEnd, {});
    table.Register("rt", *this, &CTextTags::TagNewLine, {});
    table.Register("rp", *this, &CTextTags::TagNewPage, {"backlog"});
    table.Register("writebacklog", *this, &CTextTags::TagWriteBacklog, {"mode"});
    table.Register(
        "glyph", *this, &CTextTags::TagGlyph, {"layer", "left", "top", "rplayer", "rpleft", "rptop", "homing"});
    table.Register(
        "backlog", *this, &CTextTags::TagBacklog, {"allow", "includefont", "messagelayer", "layer", "hide", "clear"});
    table.Register("scein", *this, &CTextTags::TagSceneInOut, {});
    table.Register("sceout", *this, &CTextTags::TagSceneInOut, {});
}

// ---- Queries ----

CLinkableTextRenderer* CTextTags::GetCurrentLayer() const
{
    // Every message layer is a linkable text renderer made here; the display
    // object is its virtual base.
    return m_graphics ? dynamic_cast<CLinkableTextRenderer*>(m_graphics->GetCurrentMessageLayer()) : nullptr;
}

CLinkableTextRenderer* CTextTags::FindLayer(std::string_view id) const
{
    // Null when there is no context, no layer of that id, or a layer that is not a linkable text
    // renderer.
    return m_graphics ? dynamic_cast<CLinkableTextRenderer*>(m_graphics->FindMessageLayer(id)) : nullptr;
}

const std::deque<CFontProperty>* CTextTags::FindFontStack(std::string_view id) const
{
    const auto found = m_fontStacks.find(id);
    return found == m_fontStacks.end() ? nullptr : &found->second;
}

const CGlyphInfo* CTextTags::FindGlyphInfo(std::string_view id) const
{
    const auto found = m_glyphInfos.find(id);
    return found == m_glyphInfos.end() ? nullptr : &found->second;
}

const CIconInfo* CTextTags::FindBacklogLayer(std::string_view id) const
{
    const auto found = m_backlogLayers.find(id);
    return found == m_backlogLayers.end() ? nullptr : &found->second;
}

bool CTextTags::IsTextShown() const
{
    const CLinkableTextRenderer* layer = GetCurrentLayer();
    // A missing layer counts as fully shown, so a caller waiting on it does not wait forever.
    return !layer || layer->IsTweenDone();
}

bool CTextTags::IsDisplayDone() const
{
    const CLinkableTextRenderer* layer = GetCurrentLayer();
    return !layer || layer->IsLeavingDone();
}

std::vector<CTextTweenInfo>& CTextTags::GetTweens(std::string_view id, TweenList which)
{
    // An unknown id gets an entry of empty lists, so the answered reference always exists; which
    // selects one list of that entry.
    auto found = m_tweens.find(id);
    if (found == m_tweens.end())
        found = m_tweens.emplace(std::string(id), CTweenLists {}).first;
    return found->second[static_cast<std::size_t>(which)];
}

// ---- Message layers ----

void CTextTags::Reset()
{
    // The glyph is removed first, while the holder and the layer carrying it still exist; the
    // holder is replaced further down.
    RemoveGlyph();
    m_currentId.clear();
    m_layerStack.clear();
    m_defaultFont = CFontProperty();
    m_fontStacks.clear();
    // Both starting layers begin with one entry of the default font. TagFontEnd never pops below
    // that one entry.
    m_fontStacks[std::string(DefaultLayerId)] = {m_defaultFont};
    m_fontStacks[std::string(BacklogLayerId)] = {m_defaultFont};
    m_capture = false;
    m_captureText.clear();
    m_rubyText.clear();
    m_backlogAllowed = false;
    m_writeBacklog = true;
    m_includeFont = true;
    m_backlogLayerId = BacklogLayerId;
    m_backlogHide.clear();
    m_backlogLayers.clear();
    m_glyphInfos.clear();
    m_tweens.clear();
    m_glyphHolder = std::make_shared<CNavarelLayer>();
    m_shownGlyphId.clear();
    m_glyphLayer = nullptr;
    m_records = CTextRecords();
    // The layers are dropped, then the backlog layer and the default layer are made anew. The
    // default layer is selected last, so it ends up current.
    if (m_graphics)
        m_graphics->ClearMessageLayers();
    SelectMessageLayer(std::string(BacklogLayerId), Layering::Keep);
    SelectMessageLayer(std::string(DefaultLayerId), Layering::Keep);
}

std::shared_ptr<CFontRenderer> CTextTags::MakeFontRenderer() const
{
    const std::shared_ptr<const CFileFactory>& files = m_graphics->GetFileFactory();
    // The context's loaders outlive every message layer: the pointer
    // shares nothing.
    const std::shared_ptr<IGraphicLoader> loaders(std::shared_ptr<void>(), &m_graphics->GetLoaders());
    return std::make_shared<CFontRenderer>(
        std::vector<std::shared_ptr<CFont>> {std::make_shared<CFreeTypeFont>(files),
            std::make_shared<CRenderedFont>(loaders, files), std::make_shared<CSystemFont>()},
        &m_graphics->GetSurfaceFactory());
}

void CTextTags::MakeMessageLayer(const std::string& id)
{
    auto layer = std::make_shared<CLinkableTextRenderer>(
        MakeFontRenderer(), &m_graphics->GetLayerFactory(), &m_graphics->GetSurfaceFactory());
    // The layer reads the engine's charset once, when it is made.
    layer->SetCharset(static_cast<std::int32_t>(m_engine.GetCharset()));
    m_graphics->AddMessageLayer(id, std::move(layer));
}

void CTextTags::SelectMessageLayer(const std::string& id, Layering layering)
{
    if (!m_graphics)
        return;
    // A layer is made on first selection. Keep leaves its layered setting alone, while In and Out
    // set it.
    if (!m_graphics->FindMessageLayer(id))
        MakeMessageLayer(id);
    if (layering != Layering::Keep)
        m_graphics->SetMessageLayerLayered(id, layering == Layering::In);
    // The layer is looked up again because MakeMessageLayer handed the new layer to the context.
    m_graphics->SetCurrentMessageLayer(m_graphics->FindMessageLayer(id));
}

void CTextTags::ChangeCurrentLayer(const CScriptBlock& block, const std::string& id, Layering layering)
{
    m_currentId = id;
    SelectMessageLayer(id, layering);
    // Scripts read the current layer's id from this variable.
    m_engine.GetVariables().SetString("s.current_message_layer", id);
    m_engine.LogAt(CNavarel::LogTrace, block, "[%s] メッセージレイヤーが %s に変更されました。",
        block.GetName().c_str(), id.c_str());
    // Any shown glyph is taken down, since it belongs to the page of the layer just left.
    RemoveGlyph();
}

bool CTextTags::TagChangeMessage(const CScriptBlock& block, Restoring)
{
    const std::string* stack = block.FindParam("stack");
    // When "stack" is absent or not "0", the layer being left is pushed so "/chgmsg" can return to
    // it. With "stack=0" nothing is pushed.
    if (!stack || *stack != "0")
        m_layerStack.push_back(m_currentId);
    std::string id;
    if (const std::string* given = block.FindParam("id"))
        id = *given;
    else
        id = std::to_string(std::uniform_int_distribution<int>(0, MaximumDrawnId)(m_random));
    Layering layering = Layering::Keep;
    if (const std::string* layered = block.FindParam("layered"))
        layering = *layered == "0" ? Layering::Out : Layering::In;

    ChangeCurrentLayer(block, id, layering);
    // The first use of a layer starts it in the default font.
    if (!m_fontStacks.contains(id)) {
        ApplyFont(m_defaultFont);
        m_fontStacks[id] = {m_defaultFont};
        // The page's starting fonts are what the backlog gets with this page's record.
        m_records.pageFonts[id] = m_fontStacks[id];
    }
    return false;
}

bool CTextTags::TagChangeMessageEnd(const CScriptBlock& block, Restoring)
{
    // With no earlier layer on the stack, the tag is only logged and the current layer stays.
    if (m_layerStack.empty()) {
        m_engine.LogAt(CNavarel::LogTrace, block,
            "[%s] 対になるchgmsgタグが見つかりません。現在のメッセージレイヤーは %s です。", block.GetName().c_str(),
            m_currentId.c_str());
        return false;
    }
    const std::string id = std::move(m_layerStack.back());
    m_layerStack.pop_back();
    ChangeCurrentLayer(block, id, Layering::Keep);
    return false;
}

// ---- Text ----

void CTextTags::RecordBlock(const CScriptBlock& block, Restoring restoring)
{
    // Restored blocks are already in the record they were replayed from, so they are not added
    // again.
    if (restoring == Restoring::No)
        m_records.pageRecords[m_currentId].push_back(block);
}

bool CTextTags::PrintText(const CScriptBlock& block, Restoring restoring)
{
    // Between "ruby" and "/ruby", text collects as ruby base text instead of going to the layer.
    if (m_capture) {
        m_captureText += block.GetName();
        RecordBlock(block, restoring);
        return false;
    }
    CLinkableTextRenderer* layer = GetCurrentLayer();
    if (!layer)
        return false;
    const std::string& text = block.GetName();
    const char* rest = nullptr;
    // Print answers a status and points rest at the part it did not place.
    const std::int32_t result = layer->Print(text.c_str(), &rest);
    std::size_t shown = text.size();
    if (result == CTextRenderer::kUnitTooWide) {
        m_engine.LogAt(CNavarel::LogWarning, block,
            "このシナリオブロックは単体で一行に収まらないため無視されます。(%s)", text.c_str());
        // A unit too wide for a line is dropped, so nothing of it is recorded.
        shown = 0;
    } else if (result == CTextRenderer::kAreaFull) {
        NAVAREL_ASSERT(rest >= text.c_str() && rest <= text.c_str() + text.size());
        // The placed part is the bytes before rest. For a 10-byte text with rest at offset 6, 6
        // bytes are recorded and the other 4 are queued.
        shown = static_cast<std::size_t>(rest - text.c_str());
        m_engine.LogAt(CNavarel::LogWarning, block, "メッセージレイヤーがあふれました。(%s)", rest);
        m_engine.GetVariables().SetInt("s.overflowed", 1);
        // The reader clicks, the page clears and the rest follows.
        m_engine.QueueBlock(CScriptBlock(CScriptBlock::Type::Tag, block.GetLine(), "@"));
        m_engine.QueueBlock(CScriptBlock(CScriptBlock::Type::Tag, block.GetLine(), "rp"));
        m_engine.QueueBlock(CScriptBlock(CScriptBlock::Type::Text, block.GetLine(), rest, block.GetParams()));
    }
    // Only the placed part is recorded; the queued remainder records itself when it prints.
    if (shown > 0)
        RecordBlock(CScriptBlock(CScriptBlock::Type::Text, block.GetLine(), text.substr(0, shown), block.GetParams()),
            restoring);
    return false;
}

void CTextTags::ShowPendingText(Speed speed)
{
    CLinkableTextRenderer* layer = GetCurrentLayer();
    if (!layer)
        return;
    // Skipping plays an empty list; otherwise the layer's "in" tweens play.
    if (speed == Speed::Skip)
        layer->PlayTweens({}, true);
    else
        layer->PlayTweens(GetTweens(m_currentId, TweenList::In), true);
}

void CTextTags::FinishText()
{
    if (CLinkableTextRenderer* layer = GetCurrentLayer())
        layer->FinishTweens();
}

bool CTextTags::TagNewLine(const CScriptBlock& block, Restoring restoring)
{
    if (CLinkableTextRenderer* layer = GetCurrentLayer())
        layer->NewLine();
    RecordBlock(block, restoring);
    return false;
}

bool CTextTags::TagNewPage(const CScriptBlock& block, Restoring restoring)
{
    if (CLinkableTextRenderer* layer = GetCurrentLayer()) {
        // While skipping, the page clears at once; otherwise the layer's "out" tweens play.
        if (m_engine.IsSkipping())
            layer->Clear();
        else
            layer->Clear(GetTweens(m_currentId, TweenList::Out));
    }
    // A restored page clear wipes the layer but leaves the backlog and the page records alone.
    if (restoring == Restoring::Yes)
        return false;
    bool write = m_writeBacklog;
    // The block's "backlog" key decides for this page only, over the writebacklog setting.
    if (const std::string* backlog = block.FindParam("backlog"))
        write = *backlog != "0";
    std::vector<CScriptBlock>& record = m_records.pageRecords[m_currentId];
    if (write) {
        m_backLog->AddPage(m_records.pageFonts[m_currentId], record, m_includeFont,
            m_engine.GetVariables().GetString("s.backlog.annotation"));
    }
    // The next page starts with an empty record, with the font stack as it stands now as its
    // starting fonts.
    record.clear();
    m_records.pageFonts[m_currentId] = m_fontStacks[m_currentId];
    // The layout block set during this page becomes the layer's page layout block, replacing any
    // earlier one, and leaves the pending map.
    if (const auto pending = m_records.pendingLayoutBlocks.find(m_currentId);
        pending != m_records.pendingLayoutBlocks.end()) {
        m_records.pageLayoutBlocks.insert_or_assign(m_currentId, std::move(pending->second));
        m_records.pendingLayoutBlocks.erase(pending);
    }
    return false;
}

// ---- Fonts ----

void CTextTags::ApplyFont(const CTextProperty& font)
{
    if (CLinkableTextRenderer* layer = GetCurrentLayer())
        layer->SetProperty(font);
}

bool CTextTags::TagFontDefault(const CScriptBlock& block, Restoring)
{
    // Only the default changes: later "fontinit" tags and first uses of a layer pick it up. No
    // layer changes, and nothing is recorded.
    m_defaultFont.Parse(block.GetParams());
    return false;
}

bool CTextTags::TagFontInit(const CScriptBlock& block, Restoring restoring)
{
    ApplyFont(m_defaultFont);
    // The layer's stack is cut back to a single default entry.
    m_fontStacks[m_currentId] = {m_defaultFont};
    RecordBlock(block, restoring);
    return false;
}

bool CTextTags::TagFont(const CScriptBlock& block, Restoring restoring)
{
    const CLinkableTextRenderer* layer = GetCurrentLayer();
    CFontStack& stack = m_fontStacks[m_currentId];
    // Without message layers the stack's top stands for the layer's
    // property.
    CFontProperty font = layer ? CFontProperty(layer->GetProperty()) : (stack.empty() ? m_defaultFont : stack.back());
    font.Parse(block.GetParams());
    ApplyFont(font);
    const std::string* push = block.FindParam("stack");
    // "stack=0" replaces the top entry instead of pushing, unless the stack is empty.
    if (!stack.empty() && push && *push == "0")
        stack.back() = std::move(font);
    else
        stack.push_back(std::move(font));
    RecordBlock(block, restoring);
    return false;
}

bool CTextTags::TagFontEnd(const CScriptBlock& block, Restoring restoring)
{
    CFontStack& stack = m_fontStacks[m_currentId];
    // The base entry is never popped, so a "/font" with no matching "font" is only logged.
    if (stack.size() <= 1) {
        m_engine.LogAt(CNavarel::LogTrace, block, "[%s] 対になるfontタグが見つかりません。", block.GetName().c_str());
        return false;
    }
    stack.pop_back();
    // The font below the popped entry becomes the layer's property again.
    ApplyFont(stack.back());
    RecordBlock(block, restoring);
    return false;
}

// ---- Layout ----

std::vector<std::string> CTextTags::SplitCharacters(const std::string& text) const
{
    std::vector<std::string> characters;
    for (std::size_t position = 0; position < text.size();) {
        // Each character's byte length comes from the engine's charset, so a multi-byte character
        // stays whole.
        const std::size_t length =
            CharacterLength(m_engine.GetCharset(), text.data() + position, text.size() - position);
        characters.push_back(text.substr(position, length));
        position += length;
    }
    return characters;
}

void CTextTags::SetPendingLayoutBlock(const CScriptBlock& block, Restoring restoring)
{
    RecordBlock(block, restoring);
    if (restoring == Restoring::No)
        m_records.pendingLayoutBlocks.insert_or_assign(m_currentId, block);
}

bool CTextTags::TagProhibit(const CScriptBlock& block, Restoring restoring)
{
    if (CLinkableTextRenderer* layer = GetCurrentLayer()) {
        // Set 0 holds the "head" characters and set 1 the "foot" characters.
        CTextRenderer::CStringSet sets[2];
        const char* keys[2] = {"head", "foot"};
        for (int side = 0; side < 2; ++side) {
            for (std::string& character : SplitCharacters(GetTextParam(block, keys[side])))
                sets[side].insert(std::move(character));
        }
        layer->SetProhibit(sets[0], sets[1]);
    }
    SetPendingLayoutBlock(block, restoring);
    return false;
}

bool CTextTags::TagIndent(const CScriptBlock& block, Restoring restoring)
{
    if (CLinkableTextRenderer* layer = GetCurrentLayer()) {
        const std::vector<std::string> characters = SplitCharacters(GetTextParam(block, "pair"));
        CTextRenderer::CPairMap pairs;
        // Characters pair up two at a time: with "「」（）", 「 maps to 」 and （ to ）. An odd last
        // character is ignored, and a repeated opener takes its later partner.
        for (std::size_t index = 0; index + 1 < characters.size(); index += 2)
            pairs.insert_or_assign(characters[index], characters[index + 1]);
        layer->SetIndentPairs(pairs, IsFlag(block, "nest"));
    }
    SetPendingLayoutBlock(block, restoring);
    return false;
}

// ---- Ruby ----

bool CTextTags::TagRuby(const CScriptBlock& block, Restoring restoring)
{
    if (m_capture) {
        // A nested "ruby" is logged, but capture goes on with the first ruby text and the block is
        // still recorded.
        m_engine.LogAt(CNavarel::LogError, block, "[%s] rubyタグは二重にできません。", block.GetName().c_str());
    } else {
        m_capture = true;
        m_captureText.clear();
        m_rubyText = GetTextParam(block, "text");
    }
    RecordBlock(block, restoring);
    return false;
}

bool CTextTags::TagRubyEnd(const CScriptBlock& block, Restoring restoring)
{
    if (!m_capture) {
        m_engine.LogAt(CNavarel::LogError, block, "[%s] 対になるrubyタグが見つかりません。", block.GetName().c_str());
        return false;
    }
    CLinkableTextRenderer* layer = GetCurrentLayer();
    // Without a layer, the result counts as placed.
    const std::int32_t result = layer ? layer->AddText(m_captureText.c_str(), m_rubyText.c_str()) : 0;
    if (result == CTextRenderer::kUnitTooWide) {
        m_engine.LogAt(CNavarel::LogWarning, block,
            "このシナリオブロックは単体で一行に収まらないため無視されます。(%s)", m_captureText.c_str());
        // A base text too wide for a line is dropped: capture ends and "/ruby" is not recorded.
        m_capture = false;
        return false;
    }
    if (result == CTextRenderer::kAreaFull) {
        m_engine.LogAt(CNavarel::LogWarning, block, "メッセージレイヤーがあふれました。(%s)", m_captureText.c_str());
        m_engine.GetVariables().SetInt("s.overflowed", 1);
        // Capture stays on: after the click and the new page this block
        // places the same base text and ruby again.
        m_engine.QueueBlock(CScriptBlock(CScriptBlock::Type::Tag, block.GetLine(), "@"));
        m_engine.QueueBlock(CScriptBlock(CScriptBlock::Type::Tag, block.GetLine(), "rp"));
        m_engine.QueueBlock(block);
        return false;
    }
    // Capture ends only after a successful placement, and only then is "/ruby" recorded.
    m_capture = false;
    RecordBlock(block, restoring);
    return false;
}

// ---- Links ----

bool CTextTags::TagLink(const CScriptBlock& block, Restoring restoring)
{
    CScriptBlock action = block;
    if (!block.FindParam("file"))
        action.SetParam("file", m_engine.GetCaret().m_file);
    // Also while restoring, so a rebuilt page has working links.
    if (CLinkableTextRenderer* layer = GetCurrentLayer())
        layer->BeginLink([this, action] { (void)m_engine.RunEventAction(action); });
    RecordBlock(block, restoring);
    return false;
}

bool CTextTags::TagLinkEnd(const CScriptBlock& block, Restoring restoring)
{
    if (CLinkableTextRenderer* layer = GetCurrentLayer())
        layer->EndLink();
    RecordBlock(block, restoring);
    return false;
}

bool CTextTags::TagLinkEnable(const CScriptBlock&, Restoring)
{
    // Enabling and disabling links is not recorded, so a restored page rebuilds with its links
    // enabled or disabled as they are then.
    if (CLinkableTextRenderer* layer = GetCurrentLayer())
        layer->EnableLinks();
    return false;
}

bool CTextTags::TagLinkDisable(const CScriptBlock&, Restoring)
{
    if (CLinkableTextRenderer* layer = GetCurrentLayer())
        layer->DisableLinks();
    return false;
}

// ---- The click-wait glyph ----

std::shared_ptr<CNavarelLayer> CTextTags::FindTreeLayer(std::string_view id) const
{
    std::shared_ptr<CNavarelLayer> node;
    // A true answer from FindLayer leads to null, as does a missing context.
    if (!m_graphics || m_graphics->GetRoot()->FindLayer(id, node))
        return nullptr;
    return node;
}

void CTextTags::SetTreeLayerVisible(std::string_view id, bool visible)
{
    if (const std::shared_ptr<CNavarelLayer> node = FindTreeLayer(id))
        node->SetVisible(visible);
}

bool CTextTags::TagGlyph(const CScriptBlock& block, Restoring)
{
    // Glyph settings are kept per layer and only change for the keys the block gives.
    CGlyphInfo& info = m_glyphInfos[m_currentId];
    if (const std::string* layer = block.FindParam("layer")) {
        info.hasLineGlyph = true;
        info.lineGlyphId = *layer;
        // The line glyph's tree layer is hidden until ShowGlyph shows it.
        SetTreeLayerVisible(*layer, false);
    } else {
        info.hasLineGlyph = false;
    }
    if (const std::string* left = block.FindParam("left"))
        info.linePosition.SetLeft(ReadDecimal(*left));
    if (const std::string* top = block.FindParam("top"))
        info.linePosition.SetTop(ReadDecimal(*top));
    // "rpleft" and "rptop" are read only together with "rplayer".
    if (const std::string* pageLayer = block.FindParam("rplayer")) {
        info.hasPageGlyph = true;
        info.pageGlyphId = *pageLayer;
        if (const std::string* left = block.FindParam("rpleft"))
            info.pagePosition.SetLeft(ReadDecimal(*left));
        if (const std::string* top = block.FindParam("rptop"))
            info.pagePosition.SetTop(ReadDecimal(*top));
        SetTreeLayerVisible(*pageLayer, false);
    } else {
        // Without "rplayer", the page glyph copies the line glyph's layer and position.
        info.hasPageGlyph = info.hasLineGlyph;
        info.pageGlyphId = info.lineGlyphId;
        info.pagePosition = info.linePosition;
    }
    if (const std::string* homing = block.FindParam("homing"))
        info.homing = *homing != "0";
    return false;
}

void CTextTags::ShowGlyph(bool nextIsPageEnd)
{
    // Only one glyph shows at a time; a second call before RemoveGlyph does nothing.
    if (!m_shownGlyphId.empty())
        return;
    const auto found = m_glyphInfos.find(m_currentId);
    if (found == m_glyphInfos.end())
        return;
    const CGlyphInfo& info = found->second;
    // Before a page end the page glyph is chosen, otherwise the line glyph.
    const bool set = nextIsPageEnd ? info.hasPageGlyph : info.hasLineGlyph;
    const std::string& id = nextIsPageEnd ? info.pageGlyphId : info.lineGlyphId;
    const CPoint& position = nextIsPageEnd ? info.pagePosition : info.linePosition;
    if (!set || id.empty())
        return;
    const std::shared_ptr<CNavarelLayer> node = FindTreeLayer(id);
    if (!node)
        return;
    // A homing glyph moves into the holder that the current layer carries, placed at the
    // configured offsets; without a layer nothing shows.
    if (info.homing) {
        CLinkableTextRenderer* layer = GetCurrentLayer();
        if (!layer)
            return;
        node->SetLeft(position.GetLeft());
        node->SetTop(position.GetTop());
        node->SetVisible(true);
        m_glyphHolder->SetChild("", node);
        m_glyphHolder->Commit();
        layer->SetGlyph(m_glyphHolder);
        m_glyphLayer = layer;
        // The glyph now moves with the text: it leaves the tree, and the
        // commit publishes every other pending change of the tree too.
        m_graphics->GetRoot()->SetChild(id, nullptr);
        m_graphics->GetRoot()->Commit();
    } else {
        node->SetVisible(true);
    }
    // The id is kept so RemoveGlyph can find the glyph again.
    m_shownGlyphId = id;
}

void CTextTags::RemoveGlyph()
{
    if (m_shownGlyphId.empty())
        return;
    std::shared_ptr<CProgressiveDisplayObjectSet> carried;
    // A false answer means the holder carries the glyph, so it was shown homing.
    if (!m_glyphHolder->FindChild("", carried)) {
        // Hidden, then detached from the holder and from the layer that carried it.
        carried->SetVisible(false);
        m_glyphHolder->SetChild("", nullptr);
        m_glyphHolder->Commit();
        if (m_glyphLayer)
            m_glyphLayer->SetGlyph(nullptr);
        // Back into the tree; it is published with the tree's next commit.
        if (m_graphics)
            m_graphics->GetRoot()->SetChild(m_shownGlyphId, std::move(carried));
    } else {
        // A glyph that stayed in the tree is only hidden.
        SetTreeLayerVisible(m_shownGlyphId, false);
    }
    m_glyphLayer = nullptr;
    m_shownGlyphId.clear();
}

// ---- The backlog ----

bool CTextTags::TagWriteBacklog(const CScriptBlock& block, Restoring)
{
    // An absent "mode" turns backlog writing off.
    m_writeBacklog = IsFlag(block, "mode");
    return false;
}

bool CTextTags::TagBacklog(const CScriptBlock& block, Restoring)
{
    const std::string* allow = block.FindParam("allow");
    // An absent "allow" allows the backlog; only "allow=0" forbids it.
    m_backlogAllowed = !allow || *allow != "0";
    if (const std::string* includeFont = block.FindParam("includefont"))
        m_includeFont = *includeFont != "0";
    if (const std::string* layerId = block.FindParam("messagelayer")) {
        m_backlogLayerId = *layerId;
        // A missing backlog layer is made by selecting it, which also makes it current, so the
        // current layer is selected again.
        if (m_graphics && !m_graphics->FindMessageLayer(*layerId)) {
            SelectMessageLayer(*layerId, Layering::Keep);
            SelectMessageLayer(m_currentId, Layering::Keep);
        }
    }
    // The backlog icon settings belong to the current layer, and an absent "layer" turns its icon
    // off.
    CIconInfo& icon = m_backlogLayers[m_currentId];
    if (const std::string* layer = block.FindParam("layer")) {
        icon.show = true;
        icon.layerId = *layer;
    } else {
        icon.show = false;
    }
    if (const std::string* hide = block.FindParam("hide")) {
        m_backlogHide.clear();
        std::size_t start = 0;
        // The list splits at commas. For "a,b", "a" is taken, start moves to 2, find gives npos,
        // the end bounds it, and "b" is taken.
        while (start <= hide->size()) {
            const std::size_t comma = std::min(hide->find(',', start), hide->size());
            m_backlogHide.insert(hide->substr(start, comma - start));
            start = comma + 1;
        }
    }
    if (IsFlag(block, "clear"))
        m_backLog->Clear();
    return false;
}

void CTextTags::FadeInLayer(std::string_view id)
{
    const std::shared_ptr<CNavarelLayer> node = FindTreeLayer(id);
    if (!node)
        return;
    // Running tweens finish first so the new fade does not fight them.
    node->FinishTweens();
    node->SetAlpha(0);
    node->SetVisible(true);
    // The fade goes from 0 to the script's alpha over 1000 ms, with ease 0.
    auto tween = std::make_unique<TTween<int>>(
        MakeTweenSetter(node, TweenProperty::Alpha), 0, node->GetScriptAlpha(), FadeMilliseconds, 0);
    node->AddTween(CTweenRegistry::GetInstance().RegisterTween(std::move(tween)));
}

void CTextTags::FadeOutLayer(std::string_view id)
{
    const std::shared_ptr<CNavarelLayer> node = FindTreeLayer(id);
    if (!node)
        return;
    node->FinishTweens();
    // The fade goes from the current alpha to 0; the layer stays visible at alpha 0.
    auto tween = std::make_unique<TTween<int>>(
        MakeTweenSetter(node, TweenProperty::Alpha), node->GetAlpha(), 0, FadeMilliseconds, 0);
    node->AddTween(CTweenRegistry::GetInstance().RegisterTween(std::move(tween)));
}

bool CTextTags::TagSceneInOut(const CScriptBlock& block, Restoring restoring)
{
    // The characters go back to their laid-out places, then play the "show"
    // ("scein") or "hide" ("sceout") tweens of the layer from there.
    if (CLinkableTextRenderer* layer = GetCurrentLayer()) {
        layer->RestoreLayout();
        layer->PlayTweens(
            GetTweens(m_currentId, block.GetName() == "scein" ? TweenList::Show : TweenList::Hide), false);
    }
    // Recorded so a restored page plays the same show or hide state.
    RecordBlock(block, restoring);
    return false;
}

void CTextTags::HideCurrentLayer()
{
    if (CLinkableTextRenderer* layer = GetCurrentLayer()) {
        // Links are disabled so hidden text cannot be clicked; ShowCurrentLayer enables them
        // again.
        layer->DisableLinks();
        layer->RestoreLayout();
        layer->PlayTweens(GetTweens(m_currentId, TweenList::Hide), false);
    }
}

void CTextTags::ShowCurrentLayer()
{
    if (CLinkableTextRenderer* layer = GetCurrentLayer()) {
        layer->EnableLinks();
        layer->RestoreLayout();
        layer->PlayTweens(GetTweens(m_currentId, TweenList::Show), false);
    }
}

}  // namespace navarel
