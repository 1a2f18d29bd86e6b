/*
 * Keeps the newest pages, up to kMaxPages of them, each stored with the font stack it began with,
 * and replays them into a CLinkableTextRenderer so the player can page through them. AddPage files
 * pages. Show draws the newest page and sets m_display; after that, Scroll moves m_pageIndex using
 * the paired tween lists, and Close clears the display and forgets it. RenderPage starts from a
 * page's saved fonts, keeps a working stack as font tags open and close, gathers ruby base text
 * until the closing tag, and turns voice blocks into links that replay the voice.
 */
#include "TEXT/CBackLog.h"

#include "TEXT/CLinkableTextRenderer.h"

#include <algorithm>

namespace navarel {

namespace {

// These are the blocks removed from a page filed without includeFont.
bool IsFontBlock(const CScriptBlock& block)
{
    const std::string& name = block.GetName();
    return block.GetType() == CScriptBlock::Type::Tag && (name == "fontinit" || name == "font" || name == "/font");
}

bool IsTag(const CScriptBlock& block, std::string_view name)
{
    return block.GetType() == CScriptBlock::Type::Tag && block.GetName() == name;
}

}  // namespace

const std::vector<CTextTweenInfo>& CBackLog::GetTweens(TweenList which) const
{
    return m_tweens[static_cast<std::size_t>(which)];
}

std::vector<CTextTweenInfo>& CBackLog::GetTweens(TweenList which)
{
    return m_tweens[static_cast<std::size_t>(which)];
}

void CBackLog::AddPage(const CFontStack& fonts, const CPage& blocks, bool includeFont, const std::string& annotation)
{
    // A page holding only tags is not filed, so paging never lands on a page without text.
    if (std::none_of(blocks.begin(), blocks.end(),
            [](const CScriptBlock& block) { return block.GetType() == CScriptBlock::Type::Text; }))
        return;
    // Both deques are popped together, so page i always pairs with font stack i; a full log of 101
    // pages stays at 101 when a page is added.
    if (m_pages.size() >= kMaxPages) {
        m_pages.pop_front();
        m_pageFonts.pop_front();
    }
    CFontStack& pageFonts = m_pageFonts.emplace_back();
    CPage& page = m_pages.emplace_back();
    if (includeFont) {
        page = blocks;
        // Closings of fonts opened on earlier pages need those fonts below
        // the one the page began with.
        std::size_t open = 0;
        // Counts closings that have no opening on this page. For example, /font, font, /font gives
        // unmatched 1, so kept is 2: the start font plus the font the first closing returns to,
        // capped at the stack's size.
        std::size_t unmatched = 0;
        for (const CScriptBlock& block : blocks) {
            if (IsTag(block, "font")) {
                ++open;
            } else if (IsTag(block, "/font")) {
                if (open > 0)
                    --open;
                else
                    ++unmatched;
            }
        }
        const std::size_t kept = std::min(unmatched + 1, fonts.size());
        // Takes the top entries in their order, so fonts.back() is still the page's start font.
        pageFonts.assign(fonts.end() - static_cast<std::ptrdiff_t>(kept), fonts.end());
    } else {
        std::copy_if(blocks.begin(), blocks.end(), std::back_inserter(page),
            [](const CScriptBlock& block) { return !IsFontBlock(block); });
    }
    if (!annotation.empty()) {
        // The annotation goes onto the copies held in the page, not onto the caller's blocks.
        for (CScriptBlock& block : page) {
            if (block.GetType() == CScriptBlock::Type::Text)
                block.SetParam("annotation", annotation);
        }
    }
}

void CBackLog::ApplyFont(const CScriptBlock& block, CLinkableTextRenderer& renderer)
{
    // Starts from the renderer's current property, so the tag changes only the fields it names.
    // The result is pushed so that a closing tag can return to the property below it.
    CFontProperty property(renderer.GetProperty());
    property.Parse(block.GetParams());
    renderer.SetProperty(property);
    m_workingFonts.push_back(std::move(property));
}

void CBackLog::CloseFont(CLinkableTextRenderer& renderer)
{
    // The bottom font is never popped, so extra closings leave the page's base font in force.
    if (m_workingFonts.size() <= 1)
        return;
    m_workingFonts.pop_back();
    renderer.SetProperty(m_workingFonts.back());
}

void CBackLog::RenderPage(const CFontStack& fonts, const CPage& blocks, CLinkableTextRenderer& renderer)
{
    // The page's start font is the back of its stack; an empty stack leaves the renderer's font as
    // it was.
    if (!fonts.empty())
        renderer.SetProperty(fonts.back());
    m_workingFonts = fonts;
    // Resetting capture here keeps an unclosed ruby from an earlier page from swallowing this
    // page's text.
    m_capture = false;
    for (const CScriptBlock& block : blocks) {
        const std::string& name = block.GetName();
        if (block.GetType() == CScriptBlock::Type::Text) {
            // Inside a ruby, text is collected as the base string instead of being printed.
            if (m_capture)
                m_captureText += name;
            else
                (void)renderer.Print(name.c_str());
            continue;
        }
        if (block.GetType() != CScriptBlock::Type::Tag)
            continue;
        if (name == "rt") {
            renderer.NewLine();
        } else if (name == "font") {
            ApplyFont(block, renderer);
        } else if (name == "/font") {
            CloseFont(renderer);
        } else if (name == "ruby") {
            // A second ruby opening before the closing is ignored, and the first one's reading
            // stays.
            if (!m_capture) {
                m_capture = true;
                m_captureText.clear();
                const std::string* text = block.FindParam("text");
                m_rubyText = text ? *text : std::string();
            }
        } else if (name == "/ruby") {
            // The captured base and its reading are printed together by one AddText call; a
            // closing without an opening does nothing.
            if (m_capture) {
                m_capture = false;
                (void)renderer.AddText(m_captureText.c_str(), m_rubyText.c_str());
            }
        } else if (name == "voice") {
            // The voice's own font settings apply to its text, which is a
            // link that plays the voice again.
            ApplyFont(block, renderer);
            // The lambda copies the voice block, so it outlives the page. It holds this and the
            // renderer by pointer and re-enables the renderer's links after the replay.
            renderer.BeginLink([this, voice = block, display = &renderer] {
                if (m_voiceReplay)
                    m_voiceReplay(voice);
                display->EnableLinks();
            });
        } else if (name == "/voice") {
            // The link is ended before the font is closed, the reverse of the order the voice tag
            // opened them.
            renderer.EndLink();
            CloseFont(renderer);
        }
    }
    renderer.RestoreLayout();
}

bool CBackLog::Show(CLinkableTextRenderer* renderer)
{
    if (m_pages.empty() || !renderer)
        return true;
    // Begins at the newest page: with 5 pages, the index is 4.
    m_pageIndex = static_cast<std::int32_t>(m_pages.size()) - 1;
    m_display = renderer;
    const auto index = static_cast<std::size_t>(m_pageIndex);
    RenderPage(m_pageFonts[index], m_pages[index], *m_display);
    m_display->PlayTweens(GetTweens(TweenList::DownIn), true);
    return false;
}

void CBackLog::ShowPage(TweenList leaving, std::int32_t index, TweenList entering)
{
    // The old page leaves with its tweens before the new page is drawn and enters with its own.
    m_display->Clear(GetTweens(leaving));
    m_pageIndex = index;
    const auto page = static_cast<std::size_t>(index);
    RenderPage(m_pageFonts[page], m_pages[page], *m_display);
    m_display->PlayTweens(GetTweens(entering), true);
}

bool CBackLog::Scroll(bool back, bool forward)
{
    if (!m_display)
        return true;
    // back wins when both flags are set. At the oldest page it does nothing and still answers
    // false.
    if (back) {
        if (m_pageIndex > 0)
            ShowPage(TweenList::DownOut, m_pageIndex - 1, TweenList::DownIn);
    } else if (forward) {
        // Past the newest page the answer is true and the shown page is unchanged, so the caller
        // decides whether to leave the backlog.
        if (m_pageIndex >= static_cast<std::int32_t>(m_pages.size()) - 1)
            return true;
        ShowPage(TweenList::UpOut, m_pageIndex + 1, TweenList::UpIn);
    }
    return false;
}

void CBackLog::Close()
{
    if (m_display)
        m_display->Clear(GetTweens(TweenList::UpOut));
    // Only the display and the index are reset; pages stay for the next Show.
    m_pageIndex = 0;
    m_display = nullptr;
}

void CBackLog::Clear()
{
    m_pages.clear();
    m_pageFonts.clear();
}

void CBackLog::Serialize(CSerializer& archive) const
{
    // Tags 1 and 2 hold the fonts and pages, and the four tween lists take tags 3 to 6 in
    // TweenList order; Deserialize reads the same tags.
    archive.Write(1, m_pageFonts);
    archive.Write(2, m_pages);
    for (std::uint32_t list = 0; list < 4; ++list)
        archive.Write(3 + list, m_tweens[list]);
}

void CBackLog::Deserialize(CSerializer& archive)
{
    archive.Read(1, m_pageFonts);
    archive.Read(2, m_pages);
    for (std::uint32_t list = 0; list < 4; ++list)
        archive.Read(3 + list, m_tweens[list]);
    // Pages and their fonts are parallel: a damaged record keeps only what
    // both hold.
    const std::size_t count = std::min(m_pages.size(), m_pageFonts.size());
    m_pages.resize(count);
    m_pageFonts.resize(count);
}

}  // namespace navarel
