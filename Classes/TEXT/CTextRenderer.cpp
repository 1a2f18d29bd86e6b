/*
 * Builds message text as lines of blocks, each block holding a base row and an optional ruby row
 * of characters with glyph layers. Print cuts text into units; AddText makes a block through
 * CreateBlock; AddBlock places it, wrapping lines under the prohibit, hanging and bracket-indent
 * rules. Layout then stacks the lines and sets the shared anchors. PlayTweens starts tweens in
 * display order, and Clear hands the old lines to exit tweens. m_charCounter numbers every
 * character made, and edits clear m_laidOut so the next update or render lays out again.
 */
#include "TEXT/CTextRenderer.h"

#include "DISPLAY/ILayer.h"
#include "DISPLAY/ITweenControl.h"
#include "FILE/Charset.h"
#include "FILE/CharsetText.h"
#include "GRAPHICS/ILayerFactory.h"
#include "TEXT/CFontRenderer.h"
#include "TEXT/ITextTweenStarter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace navarel {

namespace {

using COneLine = CTextRenderer::COneLine;
using COneBlock = CTextRenderer::COneBlock;
using COneChar = CTextRenderer::COneChar;

// Head characters may not start a line; foot characters may not end one.
constexpr const char* kAsciiHead[] = {"!", "?", "%", ")", "]", "}", ",", ".", ":", ";"};
constexpr const char* kAsciiFoot[] = {"(", "[", "{"};
// Written as UTF-8 and converted for Shift_JIS areas.
constexpr const char* kJapaneseHead[] = {
    "、", "。", "，", "．", "・", "：", "；", "！", "？", "」", "』", "）", "｝", "〕", "］", "】"};
constexpr const char* kJapaneseFoot[] = {"「", "『", "（", "｛", "〔", "［", "【"};

Charset ToCharset(std::int32_t charset)
{
    return charset == 1 ? Charset::EucJp : charset == 2 ? Charset::Utf8 : Charset::ShiftJis;
}

// ASCII entries are always added; the Japanese ones only for charset 0 (Shift_JIS) and 2 (UTF-8),
// so EUC-JP areas keep only the ASCII rules.
template <std::size_t A, std::size_t J>
void FillDefaults(CTextRenderer::CStringSet& set, std::int32_t charset, const char* const (&ascii)[A],
    const char* const (&japanese)[J])
{
    for (const char* c : ascii)
        set.insert(c);
    if (charset != 0 && charset != 2)
        return;
    for (const char* c : japanese)
        set.insert(charset == 2 ? std::string(c) : ConvertFromUtf8(Charset::ShiftJis, c));
}

// Runs of these letters are printed as one unit, so a word wraps as a whole.
bool IsAsciiLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A uniform shuffle driven by the C library's rand.
template <typename T> std::deque<T> Shuffled(std::deque<T> values)
{
    // Walks down from the end, swapping each slot with a randomly chosen slot at or before it.
    // Deques of zero or one element come back unchanged.
    for (std::size_t i = values.size(); i > 1; --i)
        std::swap(values[i - 1], values[static_cast<std::size_t>(std::rand()) % i]);
    return values;
}

// The delay of one step of the display order. Scenarios and saved games may
// give any delay, so the product saturates instead of overflowing.
int StepDelay(double product)
{
    // For example, a delay of 100 ms at step 30,000,000 would give 3e9 and is cut to the largest
    // int.
    return static_cast<int>(std::clamp(product, static_cast<double>(std::numeric_limits<int>::min()),
        static_cast<double>(std::numeric_limits<int>::max())));
}

template <typename T> T TakeFront(std::deque<T>& values)
{
    // An exhausted sequence yields 0, so its characters start without delay.
    if (values.empty())
        return T {};
    const T front = values.front();
    values.pop_front();
    return front;
}

}  // namespace

// Starts one tween on a character or block and returns its id, or 0 when the parameter is outside
// 0..5 (as the default 6 is) or no starter exists. The table follows the Param order. An "out"
// tween moves from the current value to current + diff. Any other tween jumps to current + diff
// and returns: alpha 255 with diff -255 jumps to 0 and fades to 255. The setter keeps a raw
// pointer to the target, which is why the renderer finishes its tweens in Clear and its
// destructor.
int StartTextTween(IDisplayObject& target, const CTextTweenInfo& tween, int delay)
{
    struct CAccess {
        int (IDisplayObject::*get)() const;
        void (IDisplayObject::*set)(int);
    };
    static constexpr CAccess kProperties[] = {{&IDisplayObject::GetLeft, &IDisplayObject::SetLeft},
        {&IDisplayObject::GetTop, &IDisplayObject::SetTop}, {&IDisplayObject::GetAlpha, &IDisplayObject::SetAlpha},
        {&IDisplayObject::GetXScale, &IDisplayObject::SetXScale},
        {&IDisplayObject::GetYScale, &IDisplayObject::SetYScale},
        {&IDisplayObject::GetRotate, &IDisplayObject::SetRotate}};
    ITextTweenStarter* starter = GetTextTweenStarter();
    if (tween.param < 0 || tween.param > 5 || !starter)
        return 0;
    const CAccess& access = kProperties[tween.param];
    const int current = (target.*access.get)();
    int from = current;
    int to = current + tween.diff;
    if (!tween.out) {
        from = current + tween.diff;
        to = current;
        (target.*access.set)(from);
    }
    IDisplayObject* object = &target;
    const auto setter = access.set;
    return starter->StartIntegerTween([object, setter](int value) { (object->*setter)(value); }, from, to, tween.msec,
        delay, tween.ease, tween.pingpong);
}

// ---- COneChar ----

COneChar::COneChar(std::int32_t index, const CProperty& property)
    : m_index(index), m_alpha(property.alpha), m_xScale(property.xscale), m_yScale(property.yscale),
      m_rotate(property.rotate)
{
}

// The anchor at the glyph's centre makes scale and rotation act about the character's own centre.
// The advance already includes kerning.
void COneChar::SetGlyphLayer(std::shared_ptr<ILayer> glyph, std::int32_t advance)
{
    m_glyph = std::move(glyph);
    m_advance = advance;
    if (m_glyph) {
        SetAnchorX(m_glyph->GetWidth() / 2);
        SetAnchorY(m_glyph->GetHeight() / 2);
    }
}

// Resets the object to its laid-out place and starting values, undoing what finished tweens left.
void COneChar::ApplyTransform()
{
    SetLeft(m_x);
    SetTop(m_y);
    SetAlpha(m_alpha);
    SetXScale(m_xScale);
    SetYScale(m_yScale);
    SetRotate(m_rotate);
}

void COneChar::OnRender(const CMatrix2D& world, float alpha, int)
{
    if (m_glyph)
        m_glyph->Render(world, alpha);
}

// ---- COneBlock ----

COneBlock::COneBlock(const CProperty& property)
    : m_entireAlpha(property.entirealpha), m_entireXScale(property.entirexscale), m_entireYScale(property.entireyscale),
      m_entireRotate(property.entirerotate), m_style(property.style)
{
}

// An empty base, as in an indent spacer, reports index 0.
std::int32_t COneBlock::GetFirstIndex() const
{
    return m_base.empty() ? 0 : m_base.front()->GetIndex();
}

std::int32_t COneBlock::GetLastIndex() const
{
    if (m_base.empty())
        return 0;
    // CreateBlock makes ruby characters after the base ones, so a block's last index is its last
    // ruby character when it has any.
    return m_ruby.empty() ? m_base.back()->GetIndex() : m_ruby.back()->GetIndex();
}

void COneBlock::ApplyTransform()
{
    SetLeft(m_x);
    SetTop(m_y);
    SetAlpha(m_entireAlpha);
    SetXScale(m_entireXScale);
    SetYScale(m_entireYScale);
    SetRotate(m_entireRotate);
    for (const auto& c : m_base)
        c->ApplyTransform();
    for (const auto& c : m_ruby)
        c->ApplyTransform();
}

void COneBlock::PlayTweens(
    const CTweenInfo& tween, std::deque<std::int32_t>& seq, std::deque<float>& rubySeq, CTweenIds& ids)
{
    if (tween.entire) {
        // A whole-block tween uses one step of the sequence for the entire block.
        ids.insert(StartTextTween(*this, tween, StepDelay(static_cast<double>(tween.delay) * TakeFront(seq))));
        return;
    }
    for (const auto& c : m_base) {
        // Every base character uses a step, even one without a glyph, so the later characters keep
        // their place in the order.
        const std::int32_t step = TakeFront(seq);
        if (c->GetGlyphLayer())
            ids.insert(StartTextTween(*c, tween, StepDelay(static_cast<double>(tween.delay) * step)));
    }
    for (const auto& c : m_ruby) {
        const float step = TakeFront(rubySeq);
        if (c->GetGlyphLayer())
            ids.insert(StartTextTween(*c, tween, StepDelay(step * static_cast<float>(tween.delay))));
    }
}

void COneBlock::SetGlyph(std::shared_ptr<IDisplayObject> glyph, bool below)
{
    m_glyph = std::move(glyph);
    if (!m_glyph)
        return;
    // The glyph goes right of the block at its top, or under it at its left edge.
    m_glyph->SetLeft(below ? 0 : m_width);
    m_glyph->SetTop(below ? m_height : 0);
}

void COneBlock::OnUpdate(const CMatrix2D& world, float alpha, int)
{
    // Ruby first and the glyph last, so the glyph draws above the characters.
    for (const auto& c : m_ruby)
        c->Update(world, alpha);
    for (const auto& c : m_base)
        c->Update(world, alpha);
    if (m_glyph)
        m_glyph->Update(world, alpha);
}

void COneBlock::OnRender(const CMatrix2D& world, float alpha, int)
{
    for (const auto& c : m_ruby)
        c->Render(world, alpha);
    for (const auto& c : m_base)
        c->Render(world, alpha);
    if (m_glyph)
        m_glyph->Render(world, alpha);
}

// ---- COneLine ----

void COneLine::PlaceBlocks(const CProperty& property)
{
    // Layout puts the line's left at the area's left, so this anchor is the area's left edge.
    // Rotating a vertical line then pivots it there.
    SetAnchorX(property.left - GetLeft());
    SetAnchorY(property.top - GetTop());
    for (const auto& block : m_blocks) {
        block->SetAnchorX(property.entireanchorx - block->GetX());
        block->SetAnchorY(property.entireanchory - (GetTop() - property.top) - block->GetY());
        block->ApplyTransform();
    }
}

void COneLine::PlayTweens(std::int32_t start, const CTweenInfo& tween, std::deque<std::int32_t>& seq,
    std::deque<float>& rubySeq, CTweenIds& ids)
{
    for (const auto& block : m_blocks) {
        // Blocks that began before start were already played; MakeSequences skips the same blocks
        // so the steps line up.
        if (static_cast<std::uint32_t>(block->GetFirstIndex()) >= static_cast<std::uint32_t>(start))
            block->PlayTweens(tween, seq, rubySeq, ids);
    }
}

void COneLine::AddBlock(std::unique_ptr<COneBlock> block)
{
    // Line width is the sum of the block widths; line height is the tallest block.
    m_width += block->GetBlockWidth();
    m_height = std::max(m_height, block->GetBlockHeight());
    m_blocks.push_back(std::move(block));
}

std::unique_ptr<COneBlock> COneLine::PopBlock()
{
    if (m_blocks.empty())
        return nullptr;
    std::unique_ptr<COneBlock> block = std::move(m_blocks.back());
    m_blocks.pop_back();
    m_width -= block->GetBlockWidth();
    // The removed block may have been the tallest, so the height is rebuilt from the rest; an
    // emptied line gets 0.
    m_height = 0;
    for (const auto& remaining : m_blocks)
        m_height = std::max(m_height, remaining->GetBlockHeight());
    return block;
}

void COneLine::Align(const CProperty& property)
{
    std::int32_t mode = property.align;
    // Equalizing needs a gap between two blocks; one block would divide by zero, so it falls back
    // to left.
    if (mode == TEXT_ALIGN_EQUALIZE && m_blocks.size() < 2)
        mode = TEXT_ALIGN_LEFT;
    if (mode == TEXT_ALIGN_EQUALIZE) {
        // The first block sits at the left edge and the last ends at the right. Example: area
        // width 100, line width 70, 4 blocks gives a gap of 10.
        const float gap = static_cast<float>(property.width - m_width) / static_cast<float>(m_blocks.size() - 1);
        float f = 0;
        for (const auto& block : m_blocks) {
            block->SetPosition(static_cast<std::int32_t>(std::floor(f)), block->GetY());
            f = f + static_cast<float>(block->GetBlockWidth()) + gap;
        }
    } else {
        std::int32_t x = mode == TEXT_ALIGN_CENTER ? (property.width - m_width) / 2
            : mode == TEXT_ALIGN_RIGHT             ? property.width - m_width
                                                   : 0;
        for (const auto& block : m_blocks) {
            block->SetPosition(x, block->GetY());
            x += block->GetBlockWidth();
        }
    }
    // An empty line still takes one block's height, so blank lines keep their room.
    if (m_height == 0)
        m_height = property.BlockHeight();
    // Blocks sit on the line's bottom, so shorter blocks align with the tallest.
    for (const auto& block : m_blocks)
        block->SetPosition(block->GetX(), m_height - block->GetBlockHeight());
    if (property.vertical)
        SetRotate(90);
}

void COneLine::SetGlyph(std::shared_ptr<IDisplayObject> glyph)
{
    m_glyph = std::move(glyph);
    if (m_glyph) {
        m_glyph->SetLeft(0);
        m_glyph->SetTop(0);
    }
}

void COneLine::OnUpdate(const CMatrix2D& world, float alpha, int)
{
    for (const auto& block : m_blocks)
        block->Update(world, alpha);
    if (m_glyph)
        m_glyph->Update(world, alpha);
}

void COneLine::OnRender(const CMatrix2D& world, float alpha, int)
{
    for (const auto& block : m_blocks)
        block->Render(world, alpha);
    if (m_glyph)
        m_glyph->Render(world, alpha);
}

// ---- CTextRenderer ----

CTextRenderer::CTextRenderer(std::shared_ptr<CFontRenderer> fonts, ILayerFactory* layers)
    : m_fonts(std::move(fonts)), m_layers(layers)
{
    // One line always exists, so m_currentLine 0 is valid from the start.
    ResetProhibit();
    m_lines.push_back(CreateLine());
}

CTextRenderer::~CTextRenderer()
{
    // Tween setters point at characters and blocks owned here, so every tween is finished before
    // they go.
    FinishTweens();
    if (ITweenControl* control = GetTweenControl()) {
        for (const int id : m_leavingTweenIds)
            control->FinishTween(id);
    }
}

// The copy shares the font renderer and layer factory but starts with no text and default
// properties.
std::shared_ptr<IDisplayObject> CTextRenderer::Clone(bool) const
{
    return std::make_shared<CTextRenderer>(m_fonts, m_layers);
}

std::int32_t CTextRenderer::GetBlockCount() const
{
    // Counts only the line being filled.
    return static_cast<std::int32_t>(m_lines[static_cast<std::size_t>(m_currentLine)]->GetBlocks().size());
}

std::int32_t CTextRenderer::GetTextWidth() const
{
    std::int32_t width = 0;
    // The widest line so far; lines after m_currentLine do not exist.
    for (std::int32_t i = 0; i <= m_currentLine; ++i)
        width = std::max(width, m_lines[static_cast<std::size_t>(i)]->GetLineWidth());
    return width;
}

std::int32_t CTextRenderer::GetTextHeight() const
{
    return m_finishedHeight + m_lines[static_cast<std::size_t>(m_currentLine)]->GetLineHeight();
}

bool CTextRenderer::IsTweenDone() const
{
    const ITweenControl* control = GetTweenControl();
    // With no tween control nothing can be running, so this reports done.
    return !control ||
        std::none_of(m_tweenIds.begin(), m_tweenIds.end(), [control](int id) { return control->IsTweenRunning(id); });
}

bool CTextRenderer::IsLeavingDone() const
{
    const ITweenControl* control = GetTweenControl();
    return !control || std::none_of(m_leavingTweenIds.begin(), m_leavingTweenIds.end(), [control](int id) {
        return control->IsTweenRunning(id);
    });
}

void CTextRenderer::SetProperty(const CProperty& property)
{
    m_property = property;
    // Scenarios and saved games may give any 32-bit value; the layout adds
    // positions, sizes and spaces line by line, which such values would
    // overflow. No text area is larger than these bounds.
    for (std::int32_t* length : {&m_property.left, &m_property.top, &m_property.width, &m_property.height,
             &m_property.entireanchorx, &m_property.entireanchory})
        *length = std::clamp(*length, -kMaxAreaLength, kMaxAreaLength);
    for (std::int32_t* space : {&m_property.spacetop, &m_property.spacemiddle, &m_property.spacebottom,
             &m_property.kerning, &m_property.rubykerning})
        *space = std::clamp(*space, -kMaxSpace, kMaxSpace);
}

void CTextRenderer::SetProhibit(const CStringSet& head, const CStringSet& foot)
{
    m_head.clear();
    m_foot.clear();
    // An empty set means the defaults for the current charset.
    if (head.empty())
        FillDefaults(m_head, m_charset, kAsciiHead, kJapaneseHead);
    else
        m_head = head;
    if (foot.empty())
        FillDefaults(m_foot, m_charset, kAsciiFoot, kJapaneseFoot);
    else
        m_foot = foot;
}

void CTextRenderer::ResetProhibit()
{
    SetProhibit({}, {});
}

void CTextRenderer::SetIndentPairs(const CPairMap& pairs, bool nested)
{
    m_indentPairs = pairs;
    m_nestedIndent = nested;
}

void CTextRenderer::SetCharset(std::int32_t charset)
{
    m_charset = charset;
    m_fonts->SetCharset(charset);
    // The defaults depend on the charset, and any custom sets are replaced by them too.
    ResetProhibit();
}

std::string_view CTextRenderer::CharacterAt(const char* text) const
{
    const std::size_t available = std::strlen(text);
    // The byte length of the first character in the area's charset, bounded by the string's end.
    return std::string_view(text, CharacterLength(ToCharset(m_charset), text, available));
}

void CTextRenderer::StartNewLine()
{
    COneLine& line = CurrentLine();
    // A line is aligned once, when it is left; only the current line is aligned again by Layout.
    line.Align(m_property);
    m_finishedHeight += line.GetLineHeight();
    ++m_currentLine;
    m_lines.push_back(CreateLine());
}

void CTextRenderer::AddIndentSpacer(COneLine& line)
{
    std::unique_ptr<COneBlock> spacer = CreateBlock("", "");
    // An empty block as wide as the indent, so a wrapped line starts where the bracketed text
    // began.
    spacer->SetBlockWidth(m_indentStack.back());
    line.AddBlock(std::move(spacer));
}

// Returns true when the area is full. A block that does not fit wraps, then runs again on the new
// line.
bool CTextRenderer::AddBlock(std::unique_ptr<COneBlock> block)
{
    m_laidOut = false;
    const std::int32_t areaWidth = m_property.width;
    COneLine* line = &CurrentLine();
    if (areaWidth < line->GetLineWidth() + block->GetBlockWidth()) {
        // Characters that may not end a line come down with the block.
        std::deque<std::unique_ptr<COneBlock>> carry;
        // At least one block stays on the old line, so a line never empties while carrying down.
        while (
            line->GetBlocks().size() >= 2 && (line->GetBlocks().back()->GetFlags() & COneBlock::FLAG_FOOT_PROHIBITED))
            carry.push_front(line->PopBlock());
        StartNewLine();
        if (!m_indentStack.empty()) {
            // An indent too deep for this block is given up along with its expected closer, so the
            // block starts at the margin.
            if (areaWidth < m_indentStack.back() + block->GetBlockWidth()) {
                m_indentStack.pop_back();
                if (!m_pendingClosers.empty())
                    m_pendingClosers.pop_back();
            } else {
                AddIndentSpacer(CurrentLine());
            }
        }
        for (auto& carried : carry)
            static_cast<void>(AddBlock(std::move(carried)));
        return AddBlock(std::move(block));
    }
    // The current line's height is not in m_finishedHeight, so this asks whether a line holding
    // this block still fits below the finished ones.
    if (m_property.height < m_finishedHeight + block->GetBlockHeight())
        return true;
    const std::size_t count = line->GetBlocks().size();
    // With an indent open, a line holding one block also counts as at its start, since wrapped
    // lines begin with the indent spacer.
    const bool atLineStart = count == 0 || (!m_indentStack.empty() && count == 1);
    if (atLineStart && (block->GetFlags() & COneBlock::FLAG_HEAD_PROHIBITED) && m_currentLine > 0) {
        COneLine& previous = *m_lines[static_cast<std::size_t>(m_currentLine - 1)];
        if (m_property.hung && !m_carried && previous.GetLineWidth() != 0 && previous.GetLineWidth() <= areaWidth) {
            previous.AddBlock(std::move(block));
            previous.Align(m_property);
            return false;
        }
        // Without hanging, the previous line's last block comes down so the prohibited block does
        // not start the line.
        if (previous.GetBlocks().size() > 1) {
            m_carried = true;
            static_cast<void>(AddBlock(previous.PopBlock()));
            previous.Align(m_property);
            return AddBlock(std::move(block));
        }
    }
    // A normal placement ends any carrying.
    m_carried = false;
    line->AddBlock(std::move(block));
    return false;
}

std::int32_t CTextRenderer::Print(const char* text, const char** rest)
{
    const Charset charset = ToCharset(m_charset);
    const char* position = text;
    std::string unit;
    while (*position != '\0') {
        const std::size_t available = std::strlen(position);
        std::size_t length = CharacterLength(charset, position, available);
        // A letter starts a unit of up to kMaxUnitLength letters. "Hi。" is printed as "Hi" then
        // "。".
        if (length == 1 && IsAsciiLetter(static_cast<unsigned char>(*position))) {
            while (length < available && length < kMaxUnitLength &&
                IsAsciiLetter(static_cast<unsigned char>(position[length])))
                ++length;
        }
        unit.assign(position, length);
        const std::int32_t answer = AddText(unit.c_str(), "");
        // rest points at the unit not placed, so the caller can print from there into a new area.
        if (answer == kUnitTooWide || answer == kAreaFull) {
            if (rest)
                *rest = position;
            return answer;
        }
        position += length;
    }
    return m_charCounter;
}

std::int32_t CTextRenderer::AddText(const char* unit, const char* ruby)
{
    // Only the first byte is checked; a unit starting with a newline breaks the line and adds
    // nothing.
    if (unit[0] == '\n') {
        NewLine();
        return m_charCounter;
    }
    const std::int32_t counter = m_charCounter;
    std::unique_ptr<COneBlock> block = CreateBlock(unit, ruby);
    if (m_property.width < block->GetBlockWidth()) {
        // CreateBlock already numbered the characters, so the counter is set back and a retry
        // reuses the same indexes.
        m_charCounter = counter;
        return kUnitTooWide;
    }
    const std::int32_t flags = block->GetFlags();
    if (AddBlock(std::move(block))) {
        m_charCounter = counter;
        return kAreaFull;
    }
    // An opening bracket pushes the width of the line that now holds it, which may be a new line
    // after wrapping, and the closer it expects. Without nesting, only the outermost bracket opens
    // an indent.
    if ((flags & COneBlock::FLAG_OPENING_BRACKET) && (m_pendingClosers.empty() || m_nestedIndent)) {
        m_indentStack.push_back(m_lines.back()->GetLineWidth());
        m_pendingClosers.push_back(m_indentPairs[unit]);
    } else if ((flags & COneBlock::FLAG_CLOSING_BRACKET) && !m_pendingClosers.empty()) {
        // The indent may already have been given up while the closer was
        // placed.
        m_pendingClosers.pop_back();
        if (!m_indentStack.empty())
            m_indentStack.pop_back();
    }
    return m_charCounter;
}

void CTextRenderer::NewLine()
{
    m_laidOut = false;
    // The first block after an explicit break gets no head or foot flags, so it is never moved for
    // them.
    m_afterLineBreak = true;
    StartNewLine();
    if (!m_indentStack.empty())
        AddIndentSpacer(CurrentLine());
}

void CTextRenderer::Clear(const std::vector<CTweenInfo>& tweens)
{
    // Nothing is printed and no line was added, so there is nothing to clear.
    if (m_charCounter == 0 && m_currentLine == 0)
        return;
    // Running tweens are finished first, and earlier exit tweens too, since their lines are about
    // to be dropped.
    FinishTweens();
    if (ITweenControl* control = GetTweenControl()) {
        for (const int id : m_leavingTweenIds)
            control->FinishTween(id);
    }
    m_leavingLines.clear();
    m_leavingTweenIds.clear();
    // With exit tweens, the text is laid out, all of it is played out and the lines are kept as
    // leaving lines until the next Clear; without them the lines are dropped.
    if (!tweens.empty()) {
        if (!m_laidOut)
            Layout();
        PlayTweensOn(0, tweens, m_leavingTweenIds);
        m_leavingLines = std::move(m_lines);
    }
    m_lines.clear();
    m_laidOut = false;
    m_charCounter = 0;
    m_tweenStart = 0;
    m_currentLine = 0;
    m_finishedHeight = 0;
    m_lines.push_back(CreateLine());
    // The indent stack survives Clear, so the new first line starts with its spacer.
    if (!m_indentStack.empty())
        AddIndentSpacer(*m_lines.back());
}

void CTextRenderer::PlayTweensOn(std::int32_t start, const std::vector<CTweenInfo>& tweens, CTweenIds& ids)
{
    std::deque<std::int32_t> chars;
    std::deque<float> ruby;
    std::deque<std::int32_t> blocks;
    // The sequences are shuffled once per call, so all tweens of one call share the same random
    // order.
    MakeSequences(start, chars, ruby, blocks);
    const std::deque<std::int32_t> shuffledChars = Shuffled(chars);
    const std::deque<float> shuffledRuby = Shuffled(ruby);
    const std::deque<std::int32_t> shuffledBlocks = Shuffled(blocks);
    for (const CTweenInfo& tween : tweens) {
        // Each tween gets a copy, as playing consumes the sequence from the front.
        std::deque<std::int32_t> seq =
            tween.entire ? (tween.randomdelay ? shuffledBlocks : blocks) : (tween.randomdelay ? shuffledChars : chars);
        std::deque<float> rubySeq = tween.randomdelay ? shuffledRuby : ruby;
        for (const auto& line : m_lines)
            line->PlayTweens(start, tween, seq, rubySeq, ids);
    }
}

void CTextRenderer::PlayTweens(const std::vector<CTweenInfo>& tweens, bool continuing)
{
    if (!m_laidOut)
        Layout();
    // A continuing call plays only the characters added since the previous call.
    if (!continuing)
        m_tweenStart = 0;
    PlayTweensOn(m_tweenStart, tweens, m_tweenIds);
    m_tweenStart = m_charCounter;
}

void CTextRenderer::FinishTweens()
{
    if (ITweenControl* control = GetTweenControl()) {
        for (const int id : m_tweenIds)
            control->FinishTween(id);
    }
    m_tweenIds.clear();
}

// Finished tweens leave their end values; the next update lays out again and ApplyTransform puts
// back positions and starting values.
void CTextRenderer::RestoreLayout()
{
    FinishTweens();
    m_laidOut = false;
}

void CTextRenderer::SetGlyph(std::shared_ptr<IDisplayObject> glyph)
{
    // The glyph is first removed from every line and block, so at most one holds it.
    for (const auto& line : m_lines) {
        for (const auto& block : line->GetBlocks())
            block->SetGlyph(nullptr, false);
        line->SetGlyph(nullptr);
    }
    if (!glyph)
        return;
    COneLine& line = CurrentLine();
    if (line.GetBlocks().empty()) {
        line.SetGlyph(std::move(glyph));
        return;
    }
    const std::int32_t glyphWidth = glyph->GetWidth();
    const bool after = m_property.hung ? line.GetLineWidth() <= m_property.width
                                       : line.GetLineWidth() + glyphWidth <= m_property.width;
    if (after)
        line.GetBlocks().back()->SetGlyph(std::move(glyph), false);
    else
        line.GetBlocks().front()->SetGlyph(std::move(glyph), true);
}

std::unique_ptr<COneLine> CTextRenderer::CreateLine()
{
    return std::make_unique<COneLine>();
}

std::unique_ptr<COneBlock> CTextRenderer::CreateBlock(const char* text, const char* ruby)
{
    auto block = std::make_unique<COneBlock>(m_property);
    const std::string_view first = CharacterAt(text);
    // Flags are given only to a unit of exactly one character.
    if (!first.empty() && first.size() == std::strlen(text)) {
        const std::string character(first);
        if (!m_afterLineBreak) {
            if (m_head.contains(character))
                block->AddFlags(COneBlock::FLAG_HEAD_PROHIBITED);
            if (m_foot.contains(character))
                block->AddFlags(COneBlock::FLAG_FOOT_PROHIBITED);
        }
        if (m_indentPairs.contains(character))
            block->AddFlags(COneBlock::FLAG_OPENING_BRACKET);
        else if (!m_pendingClosers.empty() && m_pendingClosers.back() == character)
            block->AddFlags(COneBlock::FLAG_CLOSING_BRACKET);
    }
    m_afterLineBreak = false;

    const auto makeRow = [&](const char* row, const std::string& face, std::uint8_t size, bool isRuby,
                             COneBlock::CChars& chars) {
        std::int32_t width = 0;
        if (*row == '\0')
            return width;
        const bool bold = m_property.HasStyle(TEXT_STYLE_BOLD);
        const bool italic = m_property.HasStyle(TEXT_STYLE_ITALIC);
        const bool underline = m_property.HasStyle(TEXT_STYLE_UNDERLINE);
        const bool strikeout = m_property.HasStyle(TEXT_STYLE_STRIKEOUT);
        // The font is switched only when face, size or style differ from the current font.
        if (m_fonts->GetFace() != face || m_fonts->GetSize() != size || m_fonts->IsBold() != bold ||
            m_fonts->IsItalic() != italic || m_fonts->IsUnderline() != underline || m_fonts->IsStrikeout() != strikeout)
            static_cast<void>(m_fonts->SetFont(face, 128, size, bold, italic, underline, strikeout));
        m_fonts->SetShadow(m_property.HasStyle(TEXT_STYLE_SHADOW));
        m_fonts->SetOutline(m_property.HasStyle(TEXT_STYLE_OUTLINE));
        for (const char* p = row; *p != '\0';) {
            const std::string_view character = CharacterAt(p);
            // CreateChar numbers characters in creation order, and the base row is made before the
            // ruby row.
            std::unique_ptr<COneChar> c = CreateChar(m_fonts->GetCharCode(p), isRuby);
            width += c->GetAdvance();
            chars.push_back(std::move(c));
            p += character.size();
        }
        return width;
    };
    const std::int32_t baseWidth = makeRow(text, m_property.face, m_property.size, false, block->Base());
    const std::int32_t rubyWidth = makeRow(ruby, m_property.rubyface, m_property.rubysize, true, block->Ruby());
    // The kerning after the last character is not counted. Two 24-wide characters with kerning 2
    // give advances of 26 each, 52 in all and 50 here.
    const std::int32_t b = block->Base().empty() ? baseWidth : baseWidth - m_property.kerning;
    const std::int32_t r = block->Ruby().empty() ? rubyWidth : rubyWidth - m_property.rubykerning;

    const auto placeRun = [](COneBlock::CChars& chars, std::int32_t y) {
        std::int32_t x = 0;
        for (const auto& c : chars) {
            c->SetPosition(x, y);
            x += c->GetAdvance();
        }
    };
    // The room is shared by equal gaps around and between the characters. Example: one base
    // character of 24 under ruby 32 wide gives room 8, gaps of 4 and x = 4.
    const auto spread = [](COneBlock::CChars& chars, std::int32_t y, std::int32_t room) {
        const float gap = static_cast<float>(room) / static_cast<float>(chars.size() + 1);
        float f = gap;
        for (const auto& c : chars) {
            c->SetPosition(static_cast<std::int32_t>(std::floor(f)), y);
            f = f + static_cast<float>(c->GetAdvance()) + gap;
        }
    };
    const std::int32_t baseTop = m_property.BaseRowTop();
    const std::int32_t rubyTop = m_property.spacetop;
    // The wider row sets the block width and runs from x = 0; the narrower row is spread under or
    // over it.
    if (r > b) {
        block->SetBlockWidth(rubyWidth);
        placeRun(block->Ruby(), rubyTop);
        spread(block->Base(), baseTop, r - b);
    } else if (b > r) {
        block->SetBlockWidth(baseWidth);
        placeRun(block->Base(), baseTop);
        spread(block->Ruby(), rubyTop, b - r);
    } else {
        block->SetBlockWidth(baseWidth);
        placeRun(block->Base(), baseTop);
        placeRun(block->Ruby(), rubyTop);
    }
    // Every block of one property is equally tall, with or without ruby.
    block->SetBlockHeight(m_property.BlockHeight());
    return block;
}

void CTextRenderer::MakeGlyph(COneChar& c, std::uint16_t code, bool ruby)
{
    const CFontRenderer::CClippedSurface picture =
        m_fonts->RenderGlyph(code, m_property.color, m_property.shadowcolor, m_property.outlinecolor);
    // A character with no picture, or with no layer factory, gets no glyph layer, and PlayTweens
    // then starts no tween on it.
    if (picture.IsEmpty() || !m_layers)
        return;
    std::shared_ptr<ILayer> layer = m_layers->Create();
    layer->SetSurface(picture.surface);
    layer->SetClip(picture.rect);
    layer->SetLayerMode(m_property.layermode);
    // Advance is the clipped width plus the row's kerning.
    c.SetGlyphLayer(std::move(layer), picture.rect.GetWidth() + (ruby ? m_property.rubykerning : m_property.kerning));
}

std::unique_ptr<COneChar> CTextRenderer::CreateChar(std::uint16_t code, bool ruby)
{
    // A character's index is the counter before the increment.
    auto c = std::make_unique<COneChar>(m_charCounter, m_property);
    MakeGlyph(*c, code, ruby);
    ++m_charCounter;
    return c;
}

void CTextRenderer::Layout()
{
    if (m_laidOut)
        return;
    COneLine& current = CurrentLine();
    // Finished lines were aligned in StartNewLine; only the current line still needs it.
    if (!current.GetBlocks().empty())
        current.Align(m_property);
    std::int32_t y = 0;
    std::int32_t w = 0;
    for (const auto& line : m_lines) {
        line->SetLeft(m_property.left);
        line->SetTop(m_property.top + y);
        y += line->GetLineHeight();
        w = std::max(w, line->GetLineWidth());
    }
    if (m_property.anchorcenter) {
        // The anchor is the centre of the text. Left align uses half the widest line; right align
        // uses the area width minus that half (640 and 200 give 540); other modes use the area's
        // centre. The value stays in m_property.
        m_property.entireanchorx = m_property.align == TEXT_ALIGN_LEFT ? w / 2
            : m_property.align == TEXT_ALIGN_RIGHT                     ? m_property.width - w / 2
                                                                       : m_property.width / 2;
        m_property.entireanchory = y / 2;
    }
    for (const auto& line : m_lines)
        line->PlaceBlocks(m_property);
    m_laidOut = true;
}

void CTextRenderer::MakeSequences(
    std::int32_t start, std::deque<std::int32_t>& chars, std::deque<float>& ruby, std::deque<std::int32_t>& blocks)
{
    chars.clear();
    ruby.clear();
    blocks.clear();
    std::int32_t n = 0;
    for (const auto& line : m_lines) {
        for (const auto& block : line->GetBlocks()) {
            if (static_cast<std::uint32_t>(block->GetFirstIndex()) < static_cast<std::uint32_t>(start))
                continue;
            // Ruby characters get fractional steps spread over the block's base steps: base steps
            // 4 and 5 with three ruby characters give 4, 4.667 and 5.333.
            float f = static_cast<float>(n);
            for (std::size_t i = 0; i < block->GetBaseChars().size(); ++i)
                chars.push_back(n++);
            if (!block->GetRubyChars().empty()) {
                const float step =
                    static_cast<float>(block->GetBaseChars().size()) / static_cast<float>(block->GetRubyChars().size());
                for (std::size_t i = 0; i < block->GetRubyChars().size(); ++i) {
                    ruby.push_back(f);
                    f += step;
                }
            }
        }
    }
    // Each block's step is the count of base characters before it.
    n = 0;
    for (const auto& line : m_lines) {
        for (const auto& block : line->GetBlocks()) {
            blocks.push_back(n);
            n += static_cast<std::int32_t>(block->GetBaseChars().size());
        }
    }
}

void CTextRenderer::OnUpdate(const CMatrix2D& world, float alpha, int)
{
    if (!m_laidOut)
        Layout();
    // Leaving lines draw first, so new text appears above the text fading out.
    for (const auto& line : m_leavingLines)
        line->Update(world, alpha);
    for (const auto& line : m_lines)
        line->Update(world, alpha);
}

void CTextRenderer::OnRender(const CMatrix2D& world, float alpha, int)
{
    if (!m_laidOut)
        Layout();
    for (const auto& line : m_leavingLines)
        line->Render(world, alpha);
    for (const auto& line : m_lines)
        line->Render(world, alpha);
}

}  // namespace navarel
