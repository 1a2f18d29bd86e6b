#pragma once

#include "FILE/CSerializer.h"
#include "SCRIPT/CScriptBlock.h"
#include "TEXT/CFontProperty.h"
#include "TEXT/CTextProperty.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace navarel {

class CLinkableTextRenderer;

// The record of past pages the player can page through: for each page the
// blocks that printed it and the font stack in force when it began, oldest
// first. A page is drawn again by replaying its text, line, font, ruby and
// voice blocks into the message layer the backlog is shown in.
class CBackLog : public ISerializable {
public:
    using CFontStack = std::deque<CFontProperty>;
    using CPage = std::vector<CScriptBlock>;
    // Plays a voice block of a shown page again, recording nothing.
    using CVoiceReplay = std::function<void(const CScriptBlock& voice)>;
    // The text tween lists of paging: down means towards older pages.
    enum class TweenList { DownIn, DownOut, UpIn, UpOut };

    // Adding a page while more than this many minus one are held drops the
    // oldest.
    static constexpr std::size_t kMaxPages = 101;

    explicit CBackLog(CVoiceReplay voiceReplay = {}) : m_voiceReplay(std::move(voiceReplay)) { }

    std::size_t GetPageCount() const { return m_pages.size(); }
    const CPage& GetPage(std::size_t index) const { return m_pages.at(index); }
    const CFontStack& GetPageFonts(std::size_t index) const { return m_pageFonts.at(index); }
    // The page shown; meaningful while the backlog is shown.
    std::int32_t GetPageIndex() const { return m_pageIndex; }
    bool IsShown() const { return m_display != nullptr; }
    const std::vector<CTextTweenInfo>& GetTweens(TweenList which) const;
    std::vector<CTextTweenInfo>& GetTweens(TweenList which);

    // Files a page unless it holds no text block. With includeFont the font
    // blocks stay and the page keeps as many fonts of the stack it began
    // with as its unmatched closings reach back; without, font blocks are
    // left out. A non-empty annotation is given to every text block.
    void AddPage(const CFontStack& fonts, const CPage& blocks, bool includeFont, const std::string& annotation);
    // Shows the newest page in the renderer; true when there is nothing to
    // show (no pages, or no renderer).
    [[nodiscard]] bool Show(CLinkableTextRenderer* renderer);
    // Back pages towards older ones (nothing at the oldest); forward towards
    // newer ones. True when stepping forward went past the newest page, or
    // when nothing is shown.
    [[nodiscard]] bool Scroll(bool back, bool forward);
    void Close();
    // Draws one page into the renderer; text beyond the area is dropped.
    void RenderPage(const CFontStack& fonts, const CPage& blocks, CLinkableTextRenderer& renderer);
    // Forgets every page; the tween lists stay.
    void Clear();

    // Pages, their fonts and the tween lists; what is shown is not saved.
    void Serialize(CSerializer& archive) const override;
    void Deserialize(CSerializer& archive) override;

private:
    void ShowPage(TweenList leaving, std::int32_t index, TweenList entering);
    void ApplyFont(const CScriptBlock& block, CLinkableTextRenderer& renderer);
    void CloseFont(CLinkableTextRenderer& renderer);

    std::deque<CFontStack> m_pageFonts;
    std::deque<CPage> m_pages;
    CVoiceReplay m_voiceReplay;
    CLinkableTextRenderer* m_display = nullptr;
    std::vector<CTextTweenInfo> m_tweens[4];
    bool m_capture = false;
    std::string m_captureText;
    std::string m_rubyText;
    CFontStack m_workingFonts;
    std::int32_t m_pageIndex = 0;
};

}  // namespace navarel
