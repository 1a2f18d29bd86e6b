/*
 * Text renderer in which characters added between BeginLink and the next BeginLink or Layout form
 * a clickable link. Each linked character gets a white additive layer whose alpha is tweened while
 * hovered. The layer's callbacks only set flags on the character. Every update, each link polls
 * and clears those flags, lights or dims all its characters together, and on a click disables
 * every link before running its action.
 */
#include "TEXT/CLinkableTextRenderer.h"

#include "DISPLAY/ILayer.h"
#include "DISPLAY/ITweenControl.h"
#include "GRAPHICS/ILayerFactory.h"
#include "GRAPHICS/ISurfaceFactory.h"
#include "TEXT/ITextTweenStarter.h"

#include <algorithm>

namespace navarel {

namespace {

// Peak alpha of the additive highlight and the time its tween takes to reach it from 0.
constexpr int kHighlightAlpha = 128;
constexpr int kHighlightMsec = 500;

}  // namespace

using CLinkableOneChar = CLinkableTextRenderer::CLinkableOneChar;

// ---- CLinkableOneChar ----

CLinkableOneChar::~CLinkableOneChar()
{
    // The tween's callback holds the raw highlight pointer, so it must stop before the layer goes
    // away with this character.
    if (m_highlightTween != 0) {
        if (ITweenControl* control = GetTweenControl())
            control->StopTween(m_highlightTween);
    }
}

void CLinkableOneChar::EnableLink()
{
    if (!m_highlight)
        return;
    // The callbacks capture this; DisableLink clears them again.
    m_highlight->SetOnClick([this] { OnClick(); });
    m_highlight->SetOnRollover([this] { OnRollOver(); });
    m_highlight->SetOnRollout([this] { OnRollOut(); });
}

void CLinkableOneChar::DisableLink()
{
    m_clicked = false;
    m_hovered = false;
    if (m_highlightTween != 0) {
        if (ITweenControl* control = GetTweenControl())
            control->StopTween(m_highlightTween);
        m_highlightTween = 0;
    }
    if (m_highlight) {
        // Alpha 0 hides the highlight at once, even in the middle of a tween.
        m_highlight->SetAlpha(0);
        m_highlight->ClearOnClick();
        m_highlight->ClearOnRollover();
        m_highlight->ClearOnRollout();
    }
}

void CLinkableOneChar::StartHighlight()
{
    if (!m_highlight)
        return;
    // A tween still registered is stopped first, so two tweens never drive the same alpha.
    if (m_highlightTween != 0) {
        if (ITweenControl* control = GetTweenControl())
            control->StopTween(m_highlightTween);
        m_highlightTween = 0;
    }
    if (ITextTweenStarter* starter = GetTextTweenStarter()) {
        ILayer* highlight = m_highlight.get();
        // The layer is captured raw; m_highlight keeps it alive, and DisableLink and the
        // destructor stop the tween.
        m_highlightTween = starter->StartIntegerTween(
            [highlight](int value) { highlight->SetAlpha(value); }, 0, kHighlightAlpha, kHighlightMsec, 0, 0, -1);
    }
}

void CLinkableOneChar::EndHighlight()
{
    const ITweenControl* control = GetTweenControl();
    ITextTweenStarter* starter = GetTextTweenStarter();
    // Only a tween still running is handed back to the starter to finish.
    if (m_highlightTween != 0 && control && starter && control->IsTweenRunning(m_highlightTween))
        starter->RunOutPingPong(m_highlightTween);
}

void CLinkableOneChar::OnUpdate(const CMatrix2D& world, float alpha, int dirty)
{
    // The highlight is updated and drawn after the glyph, so it adds its light on top.
    COneChar::OnUpdate(world, alpha, dirty);
    if (m_highlight)
        m_highlight->Update(world, alpha);
}

void CLinkableOneChar::OnRender(const CMatrix2D& world, float alpha, int dirty)
{
    COneChar::OnRender(world, alpha, dirty);
    if (m_highlight)
        m_highlight->Render(world, alpha);
}

// ---- COneLink ----

void CLinkableTextRenderer::COneLink::AddChar(CLinkableOneChar* c)
{
    // A block carried to the next line is placed again; its characters
    // belong to the link once.
    if (std::find(m_chars.begin(), m_chars.end(), c) == m_chars.end())
        m_chars.push_back(c);
}

void CLinkableTextRenderer::COneLink::Poll()
{
    // The flags are ORed over base and ruby characters, so touching any part of the link counts
    // for all of it, and clearing them means one click fires once.
    bool clicked = false;
    bool hovered = false;
    for (CLinkableOneChar* c : m_chars) {
        clicked = clicked || c->IsClicked();
        hovered = hovered || c->IsHovered();
        c->ClearClicked();
    }
    if (clicked) {
        // Links are disabled before the action because the action may clear the page and its
        // characters, which is also why nothing touches m_chars afterwards.
        m_renderer->DisableLinks();
        m_hot = false;
        if (m_action)
            m_action();
        return;
    }
    // m_hot makes highlights start only on entering and end only on leaving, not on every poll.
    if (!m_hot && hovered) {
        for (CLinkableOneChar* c : m_chars)
            c->StartHighlight();
        m_hot = true;
    } else if (m_hot && !hovered) {
        for (CLinkableOneChar* c : m_chars)
            c->EndHighlight();
        m_hot = false;
    }
}

// ---- CLinkableTextRenderer ----

CLinkableTextRenderer::CLinkableTextRenderer(
    std::shared_ptr<CFontRenderer> fonts, ILayerFactory* layers, ISurfaceFactory* surfaces)
    : CTextRenderer(std::move(fonts), layers), m_surfaces(surfaces)
{
}

std::shared_ptr<IDisplayObject> CLinkableTextRenderer::Clone(bool) const
{
    // The clone shares the font renderer and factories but starts with no text or links.
    return std::make_shared<CLinkableTextRenderer>(GetFontRenderer(), GetLayerFactory(), m_surfaces);
}

bool CLinkableTextRenderer::AddBlock(std::unique_ptr<COneBlock> block)
{
    std::vector<CLinkableOneChar*> chars;
    // The pointers are taken before the block is moved into the base class, which owns the
    // characters from then on.
    if (m_inLink) {
        // The cast holds because CreateChar only ever makes CLinkableOneChar, inside a link or
        // not.
        for (const auto* row : {&block->GetBaseChars(), &block->GetRubyChars()}) {
            for (const auto& c : *row)
                chars.push_back(static_cast<CLinkableOneChar*>(c.get()));
        }
    }
    // A block the base class refuses adds nothing to the link.
    if (CTextRenderer::AddBlock(std::move(block)))
        return true;
    if (m_inLink && !m_links.empty()) {
        for (CLinkableOneChar* c : chars)
            m_links.back()->AddChar(c);
    }
    return false;
}

void CLinkableTextRenderer::Clear(const std::vector<CTweenInfo>& tweens)
{
    CTextRenderer::Clear(tweens);
    // Links hold raw pointers to characters the base Clear removed, so they go too.
    m_links.clear();
    m_inLink = false;
}

std::unique_ptr<CTextRenderer::COneChar> CLinkableTextRenderer::CreateChar(std::uint16_t code, bool ruby)
{
    auto c = std::make_unique<CLinkableOneChar>(NextCharIndex(), GetProperty());
    MakeGlyph(*c, code, ruby);
    if (!m_inLink || !m_surfaces || !GetLayerFactory())
        return c;
    const CProperty& property = GetProperty();
    // Example: base size 24 with spacemiddle 4 and spacebottom 2 gives a 30-pixel highlight.
    const int height =
        ruby ? property.rubysize + property.spacetop : property.size + property.spacemiddle + property.spacebottom;
    std::shared_ptr<ISurface> surface = m_surfaces->Create();
    // Without a surface the character gets no highlight, and EnableLink then leaves it
    // unclickable.
    if (!surface || surface->Init(c->GetAdvance(), height, ISurface::PIXEL_BITS_32, 0))
        return c;
    surface->Lock();
    surface->Fill(0xFFFFFFFF);
    surface->Unlock();
    std::shared_ptr<ILayer> highlight = GetLayerFactory()->Create();
    highlight->SetSurface(std::move(surface));
    // The layer is raised by the spacing above the row so that the gap is lit too.
    highlight->SetTop(ruby ? -property.spacetop : -property.spacemiddle);
    highlight->SetAlpha(0);
    highlight->SetLayerMode(LAYER_MODE_ADD);
    c->SetHighlight(std::move(highlight));
    c->EnableLink();
    return c;
}

void CLinkableTextRenderer::Layout()
{
    // The open link is closed so that text placed later does not join it.
    if (m_inLink)
        EndLink();
    CTextRenderer::Layout();
}

void CLinkableTextRenderer::BeginLink(CAction action)
{
    // Links never nest: a new one closes the one before it.
    if (m_inLink)
        EndLink();
    m_links.push_back(std::make_shared<COneLink>(this, std::move(action)));
    m_inLink = true;
}

void CLinkableTextRenderer::EnableLinks()
{
    // Turns the callbacks on again after a click has disabled every link.
    for (const auto& link : m_links) {
        for (CLinkableOneChar* c : link->GetChars())
            c->EnableLink();
    }
}

void CLinkableTextRenderer::DisableLinks()
{
    for (const auto& link : m_links) {
        for (CLinkableOneChar* c : link->GetChars())
            c->DisableLink();
    }
}

void CLinkableTextRenderer::OnUpdate(const CMatrix2D& world, float alpha, int dirty)
{
    CTextRenderer::OnUpdate(world, alpha, dirty);
    // A link's action may clear the page and with it the links and their
    // characters: polling stops as soon as the links change.
    const std::vector<std::shared_ptr<COneLink>> links = m_links;
    for (std::size_t i = 0; i < links.size() && links == m_links; ++i)
        links[i]->Poll();
}

}  // namespace navarel
