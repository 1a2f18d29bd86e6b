/*
 * Cuts an 8-bit rule surface into tiles, keeps each tile's lowest and highest rule value, and uses
 * an alpha table to mark each tile hidden, partly covered or opaque. Measure must run first, since
 * it sizes every per-tile array and resets the capture flags. Classify sets the covers and
 * rebuilds the partial and opaque rectangle lists. TakeUncaptured uses the covers and capture
 * flags to hand out the rectangles still missing from the capture. Merge, shared by both, joins
 * tiles into rectangles row by row.
 */
#include "GRAPHICS/CRuleTiles.h"

#include "GRAPHICS/ISurface.h"

#include <algorithm>
#include <array>

namespace navarel {

bool CRuleTiles::HoldsAny() const
{
    return std::find(m_captured.begin(), m_captured.end(), std::uint8_t {1}) != m_captured.end();
}

void CRuleTiles::Measure(ISurface& rule)
{
    // A rule that is not one byte per pixel gets width 0 and so no tiles; the height is kept only
    // when the width is positive.
    m_width = rule.GetBytesPerPixel() == 1 ? std::max(rule.GetWidth(), 0) : 0;
    m_height = m_width > 0 ? std::max(rule.GetHeight(), 0) : 0;
    // Partial tiles at the right and bottom edges count: a width of 100 gives (100 + 31) / 32 = 4
    // columns, the last covering pixels 96 to 99.
    m_columns = (m_width + TileWidth - 1) / TileWidth;
    m_rows = (m_height + TileHeight - 1) / TileHeight;
    const std::size_t count = static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows);
    // Lowest starts at 255 and highest at 0, so the first row seen sets both.
    m_lowest.assign(count, 255);
    m_highest.assign(count, 0);
    m_covers.assign(count, Cover::Hidden);
    m_captured.assign(count, 0);
    m_partial.clear();
    m_opaque.clear();
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* values = rule.GetRow(y);
        if (values == nullptr) {
            // A row without pixels could hold any value.
            std::fill_n(m_lowest.begin() + static_cast<std::ptrdiff_t>(Index(0, y / TileHeight)), m_columns, 0);
            std::fill_n(m_highest.begin() + static_cast<std::ptrdiff_t>(Index(0, y / TileHeight)), m_columns, 255);
            continue;
        }
        for (int column = 0; column < m_columns; ++column) {
            const std::uint8_t* begin = values + column * TileWidth;
            const std::uint8_t* end = values + std::min((column + 1) * TileWidth, m_width);
            // This row's range inside one tile is folded into that tile's running minimum and
            // maximum.
            const auto [lowest, highest] = std::minmax_element(begin, end);
            const std::size_t index = Index(column, y / TileHeight);
            m_lowest[index] = std::min(m_lowest[index], *lowest);
            m_highest[index] = std::max(m_highest[index], *highest);
        }
    }
}

void CRuleTiles::Classify(const CRuleAlphaTable& table)
{
    // How many of the rule values below each value show the capture at
    // all, and how many show it opaque, so that a tile's range is judged in
    // two subtractions.
    std::array<int, 257> shown {};
    std::array<int, 257> opaque {};
    for (std::size_t value = 0; value < 256; ++value) {
        // shown[v] and opaque[v] count the values below v. A tile from 10 to 20 (11 values) shows
        // if shown[21] - shown[10] is nonzero, and is opaque only if opaque[21] - opaque[10] is
        // 11.
        shown[value + 1] = shown[value] + (table[value] != 0 ? 1 : 0);
        opaque[value + 1] = opaque[value] + (table[value] == 255 ? 1 : 0);
    }
    for (std::size_t index = 0; index < m_covers.size(); ++index) {
        const std::size_t lowest = m_lowest[index];
        const std::size_t highest = m_highest[index];
        const int values = static_cast<int>(highest - lowest) + 1;
        if (shown[highest + 1] - shown[lowest] == 0) {
            m_covers[index] = Cover::Hidden;
        } else if (opaque[highest + 1] - opaque[lowest] == values) {
            m_covers[index] = Cover::Opaque;
        } else {
            m_covers[index] = Cover::Partial;
        }
    }
    // The lists are rebuilt after every cover is set, since Merge reads the covers.
    Merge([this](std::size_t index) { return m_covers[index] == Cover::Partial; }, m_partial);
    Merge([this](std::size_t index) { return m_covers[index] == Cover::Opaque; }, m_opaque);
}

void CRuleTiles::ForgetCaptured()
{
    std::fill(m_captured.begin(), m_captured.end(), std::uint8_t {0});
}

const std::vector<CRect>& CRuleTiles::TakeUncaptured(Need need)
{
    // Rectangles are gathered while the capture flags still show what is missing; marking the
    // tiles as held first would return nothing.
    Merge(
        [this, need](std::size_t index) {
            return m_captured[index] == 0 && (need == Need::Everything || m_covers[index] != Cover::Hidden);
        },
        m_uncaptured);
    for (std::size_t index = 0; index < m_captured.size(); ++index) {
        // Under Need::Shown, hidden tiles stay unheld, so a later progress that reveals them
        // returns them.
        if (need == Need::Everything || m_covers[index] != Cover::Hidden) {
            m_captured[index] = 1;
        }
    }
    return m_uncaptured;
}

template <class Take> void CRuleTiles::Merge(const Take& take, std::vector<CRect>& out)
{
    out.clear();
    // Where the runs of the row of tiles above begin in out, and how many
    // there are.
    std::size_t above = 0;
    std::size_t aboveCount = 0;
    // Each tile row is scanned left to right into runs of taken tiles; a run grows when the next
    // taken tile starts right after its last pixel.
    for (int row = 0; row < m_rows; ++row) {
        m_runs.clear();
        for (int column = 0; column < m_columns; ++column) {
            if (!take(Index(column, row))) {
                continue;
            }
            const int left = column * TileWidth;
            // Right and bottom edges are clipped to the rule's size, so edge rectangles can be
            // smaller than a tile.
            const int right = std::min(left + TileWidth, m_width) - 1;
            if (!m_runs.empty() && m_runs.back().second == left - 1) {
                m_runs.back().second = right;
            } else {
                m_runs.emplace_back(left, right);
            }
        }
        const int top = row * TileHeight;
        const int bottom = std::min(top + TileHeight, m_height) - 1;
        // When this row's runs match, one for one, the rectangles started by the row above, those
        // rectangles are stretched down. With columns 1 and 2 taken in rows 0 and 1, the rectangle
        // 32..95 by 0..31 gets bottom 63.
        const bool repeats = !m_runs.empty() && m_runs.size() == aboveCount &&
            std::equal(m_runs.begin(), m_runs.end(), out.begin() + static_cast<std::ptrdiff_t>(above),
                [](const std::pair<int, int>& run, const CRect& rect) {
                    return run.first == rect.GetLeft() && run.second == rect.GetRight();
                });
        if (repeats) {
            for (std::size_t i = above; i < out.size(); ++i) {
                out[i].SetBottom(bottom);
            }
            continue;
        }
        // An empty row also lands here with aboveCount 0, so no rectangle stretches across it.
        above = out.size();
        aboveCount = m_runs.size();
        for (const auto& [left, right] : m_runs) {
            out.emplace_back(left, top, right, bottom, RectForm::LeftTopRightBottom);
        }
    }
}

}  // namespace navarel
