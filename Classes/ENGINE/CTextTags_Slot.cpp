/*
 * Saves the text state into a save slot and loads it back, one run per SlotSection, with each
 * field stored under its own numeric key. It also rebuilds the message layers after a load.
 * Writing and reading match each other section by section, and any other section trips the
 * assertion. ReadSlotFields only stores what it reads, except that it makes a new backlog. The
 * loaded layered ids, page fonts, layout blocks and page records take effect only when
 * RestorePages replays them through the given callback. RestorePages clears m_slotLayerIds once it
 * has used them.
 */
#include "ENGINE/CTextTags.h"

#include "ENGINE/CNavarel.h"
#include "FILE/CSerializer.h"
#include "GRAPHICS/CGraphicContext.h"
#include "NavarelAssert.h"
#include "TEXT/CBackLog.h"
#include "TEXT/CLinkableTextRenderer.h"
#include "VARIABLE/CNavarelVariables.h"

namespace navarel {

namespace {

// Write and Read look up each field by the same key, so each key names one field in every slot,
// and no two fields may share a key.
enum : std::uint32_t {
    CurrentLayerKey = 11,
    LayerStackKey = 12,
    DefaultFontKey = 63,
    BacklogAllowedKey = 17,
    WriteBacklogKey = 52,
    IncludeFontKey = 61,
    BacklogLayerIdKey = 62,
    BacklogHideKey = 37,
    BacklogLayersKey = 20,
    GlyphInfosKey = 18,
    PageRecordsKey = 24,
    PageFontsKey = 25,
    PageLayoutBlocksKey = 66,
    PendingLayoutBlocksKey = 67,
    LayeredIdsKey = 64,
    BacklogKey = 31,
};

// The keys of the text tween tables, in the order of the tween lists.
constexpr std::uint32_t TweenTableKeys[] = {13, 14, 59, 60};

}  // namespace

void CTextTags::WriteSlotFields(SlotSection section, CSerializer& archive) const
{
    switch (section) {
    case SlotSection::MessageLayers: {
        archive.Write(CurrentLayerKey, m_currentId);
        archive.Write(LayerStackKey, m_layerStack);
        archive.Write(DefaultFontKey, m_defaultFont);
        // m_tweens holds four lists per layer. They are written as four tables, one per list, each
        // mapping a layer id to that list. For example, the Show list of every layer is written
        // under 59, the third key.
        for (std::size_t list = 0; list < std::size(TweenTableKeys); ++list) {
            std::map<std::string, std::vector<CTextTweenInfo>> table;
            for (const auto& [id, lists] : m_tweens)
                table.emplace(id, lists[list]);
            archive.Write(TweenTableKeys[list], table);
        }
        return;
    }
    case SlotSection::BacklogSettings:
        archive.Write(BacklogAllowedKey, m_backlogAllowed);
        archive.Write(WriteBacklogKey, m_writeBacklog);
        archive.Write(IncludeFontKey, m_includeFont);
        archive.Write(BacklogLayerIdKey, m_backlogLayerId);
        archive.Write(BacklogHideKey, m_backlogHide);
        archive.Write(BacklogLayersKey, m_backlogLayers);
        archive.Write(GlyphInfosKey, m_glyphInfos);
        return;
    case SlotSection::TextRecords:
        archive.Write(PageRecordsKey, m_records.pageRecords);
        archive.Write(PageFontsKey, m_records.pageFonts);
        archive.Write(PageLayoutBlocksKey, m_records.pageLayoutBlocks);
        archive.Write(PendingLayoutBlocksKey, m_records.pendingLayoutBlocks);
        return;
    case SlotSection::MessageLayerIds: {
        std::vector<std::string> layered;
        if (m_graphics) {
            // Only the interface objects that the context reports as layered message layers are
            // listed. Without graphics, an empty list is still written.
            for (const auto& [id, entry] : m_graphics->GetInterfaceObjects()) {
                if (m_graphics->IsMessageLayerLayered(id))
                    layered.push_back(id);
            }
        }
        archive.Write(LayeredIdsKey, layered);
        return;
    }
    case SlotSection::Backlog: archive.Write(BacklogKey, *m_backLog); return;
    default: NAVAREL_ASSERT(!"not a run of the text");
    }
}

void CTextTags::ReadSlotFields(SlotSection section, CSerializer& archive)
{
    switch (section) {
    case SlotSection::MessageLayers:
        archive.Read(CurrentLayerKey, m_currentId);
        archive.Read(LayerStackKey, m_layerStack);
        archive.Read(DefaultFontKey, m_defaultFont);
        for (std::size_t list = 0; list < std::size(TweenTableKeys); ++list) {
            std::map<std::string, std::vector<CTextTweenInfo>> table;
            // This list is replaced only when Read returns false. First the list of this index is
            // emptied for every known layer. Then it is filled per id from the table, and
            // GetTweens creates lists for ids not yet known. The other three lists are left as
            // they are.
            if (archive.Read(TweenTableKeys[list], table))
                continue;
            for (auto& [id, lists] : m_tweens)
                lists[list].clear();
            for (auto& [id, tweens] : table)
                GetTweens(id, static_cast<TweenList>(list)) = std::move(tweens);
        }
        return;
    case SlotSection::BacklogSettings:
        archive.Read(BacklogAllowedKey, m_backlogAllowed);
        archive.Read(WriteBacklogKey, m_writeBacklog);
        archive.Read(IncludeFontKey, m_includeFont);
        archive.Read(BacklogLayerIdKey, m_backlogLayerId);
        archive.Read(BacklogHideKey, m_backlogHide);
        archive.Read(BacklogLayersKey, m_backlogLayers);
        archive.Read(GlyphInfosKey, m_glyphInfos);
        return;
    case SlotSection::TextRecords:
        archive.Read(PageRecordsKey, m_records.pageRecords);
        archive.Read(PageFontsKey, m_records.pageFonts);
        archive.Read(PageLayoutBlocksKey, m_records.pageLayoutBlocks);
        archive.Read(PendingLayoutBlocksKey, m_records.pendingLayoutBlocks);
        return;
    case SlotSection::MessageLayerIds:
        // The list is emptied before reading. RestorePages uses it and clears it again.
        m_slotLayerIds.clear();
        archive.Read(LayeredIdsKey, m_slotLayerIds);
        return;
    case SlotSection::Backlog:
        // The backlog is replaced, not refilled. The new backlog runs a voice block through the
        // engine as restoring, which keeps it out of the page records.
        m_backLog = std::make_unique<CBackLog>(
            [this](const CScriptBlock& voice) { (void)m_engine.ExecuteBlock(voice, Restoring::Yes); });
        archive.Read(BacklogKey, *m_backLog);
        return;
    default: NAVAREL_ASSERT(!"not a run of the text");
    }
}

void CTextTags::RestorePages(const Replay& replay)
{
    // The running game's message layers go: the slot's are built anew.
    RemoveGlyph();
    m_capture = false;
    m_captureText.clear();
    m_rubyText.clear();
    m_fontStacks.clear();
    if (m_graphics)
        m_graphics->ClearMessageLayers();
    // The current id is saved before select overwrites m_currentId, so the slot's current layer
    // can be made current again at the end.
    const std::string current = m_currentId;
    // A layer met for the first time starts in the default font, as with
    // "chgmsg".
    const auto select = [this](const std::string& id, Layering layering) {
        m_currentId = id;
        SelectMessageLayer(id, layering);
        // A layer that already has a font stack keeps its font. Only a layer met for the first
        // time gets the default font pushed and applied to the layer just selected.
        if (!m_fontStacks.contains(id)) {
            m_fontStacks[id] = {m_defaultFont};
            ApplyFont(m_defaultFont);
        }
    };
    // The "backlog" layer and the "" layer are made first, as Reset makes them. Then the layered
    // ids the slot named are put into the tree.
    select(std::string(BacklogLayerId), Layering::Keep);
    select(std::string(DefaultLayerId), Layering::Keep);

    for (const std::string& id : m_slotLayerIds)
        select(id, Layering::In);
    m_slotLayerIds.clear();
    // A layer with a recorded font stack gets the whole stack, and its last element, the top font,
    // is applied. An empty stack is skipped.
    for (const auto& [id, fonts] : m_records.pageFonts) {
        if (fonts.empty())
            continue;
        select(id, Layering::Keep);
        m_fontStacks[id] = fonts;
        ApplyFont(fonts.back());
    }
    // Each layer's page layout block is replayed before any page record is replayed.
    for (const auto& [id, block] : m_records.pageLayoutBlocks) {
        select(id, Layering::Keep);
        replay(block);
    }
    // Copies: a replayed block may change the records it comes from.
    const auto pages = m_records.pageRecords;
    for (const auto& [id, blocks] : pages) {
        select(id, Layering::Keep);
        for (const CScriptBlock& block : blocks)
            replay(block);
        // After each layer's record, the text is shown at once and finished, so no appearance
        // tween is left running on the restored page.
        ShowPendingText(Speed::Skip);
        FinishText();
    }
    // The slot's current layer is selected last, and s.current_message_layer is set to its id.
    select(current, Layering::Keep);
    m_engine.GetVariables().SetString("s.current_message_layer", current);
}

void CTextTags::HideGlyphLayers()
{
    // Each glyph setting may name a line glyph layer and a page glyph layer. Empty ids are
    // skipped, and the named layers are hidden in the tree.
    for (const auto& [layer, glyph] : m_glyphInfos) {
        for (const std::string* id : {&glyph.lineGlyphId, &glyph.pageGlyphId}) {
            if (!id->empty())
                SetTreeLayerVisible(*id, false);
        }
    }
}

}  // namespace navarel
