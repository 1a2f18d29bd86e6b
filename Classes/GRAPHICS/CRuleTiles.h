#pragma once

#include "DISPLAY/CRect.h"
#include "GRAPHICS/RuleTransition.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace navarel {

class ISurface;

// The screen of a rule transition cut into tiles, so that the back state is
// captured, and the capture blended, only where the rule shows it. Each tile
// keeps the smallest and largest rule value in it; the alphas of a progress
// then make a tile hidden (alpha 0 for every value between the two: only the
// old picture shows), opaque (255 for each) or partly covered. The alphas
// are judged by what the table holds, whichever way they run. The tiles the
// capture holds are remembered, so that a later progress whose capture is
// still good adds only the tiles that newly show.
class CRuleTiles {
public:
    enum class Cover : std::uint8_t { Hidden, Partial, Opaque };
    // The tiles a capture must hold: those shown at the classified progress,
    // or every one (the capture is drawn whole).
    enum class Need { Shown, Everything };
    // Smaller tiles would follow an edge more closely; these keep the
    // pieces a layer's blit is cut into to a few dozen for rules of
    // bands, wipes and soft edges.
    static constexpr int TileWidth = 32;
    static constexpr int TileHeight = 32;

    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    Cover GetCover(int column, int row) const { return m_covers[Index(column, row)]; }
    // Whether the capture holds any tile.
    bool HoldsAny() const;
    // The partly covered and the opaque tiles at the classified progress as
    // rectangles of the rule's pixels: runs of neighbouring tiles along each
    // row of tiles, and runs that repeat those of the row above made one.
    const std::vector<CRect>& GetPartial() const { return m_partial; }
    const std::vector<CRect>& GetOpaque() const { return m_opaque; }

    // Measures the rule (8-bit, locked; the size of the screen), and
    // forgets what the capture holds.
    void Measure(ISurface& rule);
    // Works out every tile's cover for the alphas of one progress.
    void Classify(const CRuleAlphaTable& table);
    void ForgetCaptured();
    // The rectangles (merged as GetPartial's) of the tiles needed that the
    // capture does not hold yet, which from now on count as held.
    const std::vector<CRect>& TakeUncaptured(Need need);

private:
    std::size_t Index(int column, int row) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) + static_cast<std::size_t>(column);
    }
    // Fills out with the merged rectangles of the tiles for which take
    // (given the tile's index) is true.
    template <class Take> void Merge(const Take& take, std::vector<CRect>& out);

    int m_width = 0;
    int m_height = 0;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<std::uint8_t> m_lowest;
    std::vector<std::uint8_t> m_highest;
    std::vector<Cover> m_covers;
    std::vector<std::uint8_t> m_captured;
    std::vector<CRect> m_partial;
    std::vector<CRect> m_opaque;
    std::vector<CRect> m_uncaptured;
    // The pixel columns of one row's runs, kept between frames.
    std::vector<std::pair<int, int>> m_runs;
};

}  // namespace navarel
