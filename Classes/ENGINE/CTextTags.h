#pragma once

#include "ENGINE/TagHandler.h"
#include "ENGINE/TextRecords.h"
#include "SAVE/ISlotFields.h"
#include "TEXT/CFontProperty.h"
#include "TEXT/CTextProperty.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

class CBackLog;
class CFontRenderer;
class CGraphicContext;
class CLinkableTextRenderer;
class CNavarel;
class CNavarelLayer;
class CTagTable;

// The scenario's text: the message layers text blocks are printed into, the
// font stacks, ruby capture, links, page ends, the click-wait glyph and the
// backlog, with the tags "fontdefault", "fontinit", "font", "/font",
// "prohibit", "indent", "ruby", "/ruby", "link", "/link", "linkreset",
// "linkenable", "linkdisable", "chgmsg", "/chgmsg", "rt", "rp",
// "writebacklog", "glyph" and "backlog". It keeps the page records a saved
// game needs to rebuild the text of every message layer.
class CTextTags : public ISlotFields {
public:
    using Replay = std::function<void(const CScriptBlock& block)>;

    // How SelectMessageLayer treats the layer tree: take the layer out of
    // it, leave it as it is, or put it into the tree at its id.
    enum class Layering : std::int32_t { Out = -1, Keep = 0, In = 1 };
    // The text tween lists of a message layer: characters appearing,
    // pages leaving, the layer shown and hidden again.
    enum class TweenList : std::size_t { In, Out, Show, Hide };
    // Pending text appears through the layer's "in" tweens, or at once
    // while skipping.
    enum class Speed { Own, Skip };

    // The graphics context is null when no drawing back end could be set
    // up; there are then no message layers and text counts as shown.
    // Everything given outlives the topic.
    CTextTags(CNavarel& engine, CGraphicContext* graphics);
    ~CTextTags() override;

    void RegisterTags(CTagTable& table);

    const std::string& GetCurrentId() const { return m_currentId; }
    // The current message layer, or null without graphics.
    CLinkableTextRenderer* GetCurrentLayer() const;
    CLinkableTextRenderer* FindLayer(std::string_view id) const;
    const CTextRecords& GetRecords() const { return m_records; }
    const CBackLog& GetBackLog() const { return *m_backLog; }
    CBackLog& GetBackLog() { return *m_backLog; }
    const std::deque<CFontProperty>* FindFontStack(std::string_view id) const;
    const CFontProperty& GetDefaultFont() const { return m_defaultFont; }
    const CGlyphInfo* FindGlyphInfo(std::string_view id) const;
    const std::string& GetShownGlyphId() const { return m_shownGlyphId; }
    bool IsCapturing() const { return m_capture; }
    bool IsBacklogAllowed() const { return m_backlogAllowed; }
    bool IsWritingBacklog() const { return m_writeBacklog; }
    bool IsIncludingFont() const { return m_includeFont; }
    const std::string& GetBacklogLayerId() const { return m_backlogLayerId; }
    const std::set<std::string, std::less<>>& GetBacklogHideSet() const { return m_backlogHide; }
    const CIconInfo* FindBacklogLayer(std::string_view id) const;
    // The character display of the current layer has finished (no
    // appearance tween runs); its other display animations have finished.
    bool IsTextShown() const;
    bool IsDisplayDone() const;

    // A font renderer over the game's fonts, pre-rendered fonts and the
    // system's fonts, as message layers draw with.
    std::shared_ptr<CFontRenderer> MakeFontRenderer() const;
    // The text tween list of a message layer, made empty on first use (the
    // tween tags fill them; "scein" and "sceout" play Show and Hide).
    std::vector<CTextTweenInfo>& GetTweens(std::string_view id, TweenList which);

    // Back to the state of a new game: message layers "backlog" and "" made
    // again with "" current, default fonts, settings, glyphs and page
    // records; the backlog keeps its pages.
    void Reset();
    // Makes the message layer of the id current, creating it when absent
    // and moving it into or out of the layer tree as asked.
    void SelectMessageLayer(const std::string& id, Layering layering);
    // A text block: captured for ruby, or printed into the current layer,
    // where text beyond the area continues on a new page after a click.
    // Always false (stepping goes on).
    bool PrintText(const CScriptBlock& block, Restoring restoring);
    // Starts showing the text laid out since the last display.
    void ShowPendingText(Speed speed);
    // Shows every laid-out character of the current layer at once.
    void FinishText();
    // The line or page glyph (page when the next block is "rp") of the
    // current layer; nothing while one is shown.
    void ShowGlyph(bool nextIsPageEnd);
    void RemoveGlyph();
    // Appends a block to the page record of the current layer unless
    // restoring: the recorded tags call it, and so do the voice tags and
    // "scein"/"sceout" of other topics.
    void RecordBlock(const CScriptBlock& block, Restoring restoring);
    // 1000 ms linear fades of a layer of the tree towards its script alpha
    // or to 0; nothing for an id that names no layer.
    void FadeInLayer(std::string_view id);
    void FadeOutLayer(std::string_view id);
    // Hiding and showing the current layer for the backlog and hide mode:
    // links off and the "hide" tweens, links on and the "show" tweens.
    void HideCurrentLayer();
    void ShowCurrentLayer();

    // The text's runs of a save slot (CTextTags_Slot.cpp): message layers
    // and text tweens, backlog settings and glyphs, page records, the ids of
    // the layered message layers and the backlog. Reading the backlog's run
    // starts a new backlog, empty when the slot holds none.
    void WriteSlotFields(SlotSection section, CSerializer& archive) const override;
    void ReadSlotFields(SlotSection section, CSerializer& archive) override;
    // Builds the message layers of a loaded slot from scratch: the layered
    // ones it names, then per layer its page fonts, its page layout block
    // and its page record, replayed, with the text shown at once; the
    // slot's current layer is current again.
    void RestorePages(const Replay& replay);
    // The glyph layers a loaded scene shows only at a click wait are hidden.
    void HideGlyphLayers();

private:
    using CFontStack = std::deque<CFontProperty>;
    static constexpr std::string_view DefaultLayerId = "";
    static constexpr std::string_view BacklogLayerId = "backlog";
    using CTweenLists = std::array<std::vector<CTextTweenInfo>, 4>;

    bool TagSceneInOut(const CScriptBlock& block, Restoring restoring);
    bool TagFontDefault(const CScriptBlock& block, Restoring restoring);
    bool TagFontInit(const CScriptBlock& block, Restoring restoring);
    bool TagFont(const CScriptBlock& block, Restoring restoring);
    bool TagFontEnd(const CScriptBlock& block, Restoring restoring);
    bool TagProhibit(const CScriptBlock& block, Restoring restoring);
    bool TagIndent(const CScriptBlock& block, Restoring restoring);
    bool TagRuby(const CScriptBlock& block, Restoring restoring);
    bool TagRubyEnd(const CScriptBlock& block, Restoring restoring);
    bool TagLink(const CScriptBlock& block, Restoring restoring);
    bool TagLinkEnd(const CScriptBlock& block, Restoring restoring);
    bool TagLinkEnable(const CScriptBlock& block, Restoring restoring);
    bool TagLinkDisable(const CScriptBlock& block, Restoring restoring);
    bool TagChangeMessage(const CScriptBlock& block, Restoring restoring);
    bool TagChangeMessageEnd(const CScriptBlock& block, Restoring restoring);
    bool TagNewLine(const CScriptBlock& block, Restoring restoring);
    bool TagNewPage(const CScriptBlock& block, Restoring restoring);
    bool TagWriteBacklog(const CScriptBlock& block, Restoring restoring);
    bool TagGlyph(const CScriptBlock& block, Restoring restoring);
    bool TagBacklog(const CScriptBlock& block, Restoring restoring);

    void MakeMessageLayer(const std::string& id);
    // The current layer's property becomes the font, with a log-free
    // fallback when there are no message layers.
    void ApplyFont(const CTextProperty& font);
    // The characters of a value, cut by the game's charset.
    std::vector<std::string> SplitCharacters(const std::string& text) const;
    std::shared_ptr<CNavarelLayer> FindTreeLayer(std::string_view id) const;
    void SetTreeLayerVisible(std::string_view id, bool visible);
    void SetPendingLayoutBlock(const CScriptBlock& block, Restoring restoring);
    // Makes the current layer the one of the id and tells the script.
    void ChangeCurrentLayer(const CScriptBlock& block, const std::string& id, Layering layering);

    CNavarel& m_engine;
    CGraphicContext* m_graphics = nullptr;
    std::string m_currentId;
    std::deque<std::string> m_layerStack;
    CFontProperty m_defaultFont;
    std::map<std::string, CFontStack, std::less<>> m_fontStacks;
    bool m_capture = false;
    std::string m_captureText;
    std::string m_rubyText;
    bool m_backlogAllowed = false;
    bool m_writeBacklog = true;
    bool m_includeFont = true;
    std::string m_backlogLayerId = "backlog";
    std::set<std::string, std::less<>> m_backlogHide;
    std::map<std::string, CIconInfo, std::less<>> m_backlogLayers;
    std::map<std::string, CGlyphInfo, std::less<>> m_glyphInfos;
    std::map<std::string, CTweenLists, std::less<>> m_tweens;
    // Carries a homing glyph after the text.
    std::shared_ptr<CNavarelLayer> m_glyphHolder;
    std::string m_shownGlyphId;
    // The layer a homing glyph was attached to, so it is detached there even
    // when another layer became current meanwhile.
    CLinkableTextRenderer* m_glyphLayer = nullptr;
    std::unique_ptr<CBackLog> m_backLog;
    CTextRecords m_records;
    // The layered message layers a slot being loaded names.
    std::vector<std::string> m_slotLayerIds;
    std::mt19937 m_random;
};

}  // namespace navarel
