#pragma once

#include "DISPLAY/CRect.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace navarel {

class ISurface;

// The alpha of the new picture for each rule value 0..255 at one progress of
// a rule transition: 255 where the rule value is at most progress - vagueness,
// 0 where it is at least progress + vagueness, and a ramp between them, so a
// vagueness of v gives an edge 2v rule values wide. With vagueness 0 (or
// less) the edge is hard: a pixel shows the new picture once the progress
// has reached its rule value.
using CRuleAlphaTable = std::array<std::uint8_t, 256>;
CRuleAlphaTable MakeRuleAlphaTable(int progress, int vagueness);

// Writes the alpha of every pixel of the rule source (8-bit, the size of
// the target) into the target: the byte itself of an 8-bit target, the
// alpha byte of a 32-bit one. Both surfaces must be locked.
void ApplyRuleAlpha(const CRuleAlphaTable& table, ISurface& source, ISurface& target);

// Draws the capture (4-byte pixels) over the target at the origin with the
// rule's alpha, as the capture layer masked by the rule alphas is drawn at
// full layer alpha: where the alpha is not 0, D += ((S - D) * alpha) >> 8.
// The three surfaces must be locked; inside the regions (which must not
// overlap), the part all of them cover is drawn. Regions whose rule values
// all have alpha 255 may be marked opaque, which draws them faster. row is a
// buffer kept by the caller so that no frame allocates.
enum class RuleRegions { AnyAlpha, Opaque };
void BlendRuleTransition(const CRuleAlphaTable& table, ISurface& rule, ISurface& capture, ISurface& target,
    std::span<const CRect> regions, RuleRegions kind, std::vector<std::uint8_t>& row);

// One row of BlendRuleTransition: destination and capture rows of 4-byte
// pixels, the rule's row, the width in pixels. The vector row of this
// machine, or null when it has none; BlendRuleTransition uses it while the
// vector kernel set is selected (see SelectKernelSet).
using RuleRow = void (*)(std::uint8_t* destination, const std::uint8_t* capture, const std::uint8_t* rule, int width,
    const CRuleAlphaTable& table);
RuleRow GetSimdRuleRow();
// The same where every alpha is 255, which needs neither rule nor table: a
// colour S of the capture over D gives S where S <= D and S - 1 where
// S > D. The vector row of this machine, or null.
using OpaqueRuleRow = void (*)(std::uint8_t* destination, const std::uint8_t* capture, int width);
OpaqueRuleRow GetSimdOpaqueRuleRow();

// Fills the target with the picture repeated from the top-left corner: row y
// of the target repeats row y mod the picture's height byte for byte across
// the row. Both surfaces must be locked and have the same bytes per pixel.
void TileSurface(ISurface& picture, ISurface& target);

}  // namespace navarel
