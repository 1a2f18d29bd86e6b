/*
 * Each formula is a stateless functor called once per pixel with destination and source pointers
 * and the span. Bytes 0 to 2 are colour and byte 3 is alpha. The Partial forms scale by
 * span.layerAlpha before the source alpha is applied.
 */
#pragma once

#include "GRAPHICS/BlendKernels.h"

#include <cstdint>

// The per-pixel formulas of the software blend, shared by the scalar
// reference kernels and by the scalar heads and tails of the vector kernels.
// The integer formulas, including the shift by 8 where a division by 255
// would be exact, are what the screen shows in software mode: opaque white
// over black gives 254. Blue, green and red are computed alike; the
// destination's alpha byte is never written. The alpha-aware operations leave
// the pixel alone when the source alpha is 0.

namespace navarel::pixel {

using Byte = std::uint8_t;

// Clamps only from above: every caller passes a value that cannot be negative (additions of
// non-negative terms, or screen, where (t * d) >> 8 never exceeds t).
inline int Sat(int value)
{
    return value > 255 ? 255 : value;
}

// Moves each channel from d toward s and never past it, so the byte cast never wraps. Opaque white
// over black: (255 * 255) >> 8 = 254.
struct NormalAlphaFull {
    void operator()(Byte* d, const Byte* s, const CBlendSpan&) const
    {
        const int a = s[3];
        if (a == 0) {
            return;
        }
        for (int c = 0; c < 3; ++c) {
            d[c] = static_cast<Byte>(d[c] + (((s[c] - d[c]) * a) >> 8));
        }
    }
};

// Two truncating shifts: l = 128, a = 255, s = 200, d = 100 gives (128 * 100) >> 8 = 50, then (50
// * 255) >> 8 = 49, so d becomes 149.
struct NormalAlphaPartial {
    void operator()(Byte* d, const Byte* s, const CBlendSpan& span) const
    {
        const int a = s[3];
        if (a == 0) {
            return;
        }
        const int l = span.layerAlpha;
        for (int c = 0; c < 3; ++c) {
            d[c] = static_cast<Byte>(d[c] + ((((l * (s[c] - d[c])) >> 8) * a) >> 8));
        }
    }
};

// Ignores the source alpha byte. Used for 24-bit sources and for the non-key pixels of the partial
// colour key.
struct NormalOpaquePartial {
    void operator()(Byte* d, const Byte* s, const CBlendSpan& span) const
    {
        const int l = span.layerAlpha;
        for (int c = 0; c < 3; ++c) {
            d[c] = static_cast<Byte>(d[c] + ((l * (s[c] - d[c])) >> 8));
        }
    }
};

// d = 200 under opaque white adds (255 * 255) >> 8 = 254, and 454 saturates to 255.
struct AddAlphaFull {
    void operator()(Byte* d, const Byte* s, const CBlendSpan&) const
    {
        const int a = s[3];
        if (a == 0) {
            return;
        }
        for (int c = 0; c < 3; ++c) {
            d[c] = static_cast<Byte>(Sat(d[c] + ((s[c] * a) >> 8)));
        }
    }
};

struct AddAlphaPartial {
    void operator()(Byte* d, const Byte* s, const CBlendSpan& span) const
    {
        const int a = s[3];
        if (a == 0) {
            return;
        }
        const int l = span.layerAlpha;
        for (int c = 0; c < 3; ++c) {
            d[c] = static_cast<Byte>(Sat(d[c] + ((((l * s[c]) >> 8) * a) >> 8)));
        }
    }
};

// Plain saturating add: 200 + 100 gives 255.
struct AddOpaqueFull {
    void operator()(Byte* d, const Byte* s, const CBlendSpan&) const
    {
        for (int c = 0; c < 3; ++c) {
            d[c] = static_cast<Byte>(Sat(d[c] + s[c]));
        }
    }
};

struct AddOpaquePartial {
    void operator()(Byte* d, const Byte* s, const CBlendSpan& span) const
    {
        const int l = span.layerAlpha;
        for (int c = 0; c < 3; ++c) {
            d[c] = static_cast<Byte>(Sat(d[c] + ((l * s[c]) >> 8)));
        }
    }
};

// For x in 0..255, x ^ 255 equals 255 - x, so the factor is 255 minus the alpha-weighted inverse
// of the source. An opaque white source gives factor 255, and (d * 255) >> 8 lowers any nonzero d
// by one, as 100 becomes 99.
struct MultiplyAlphaFull {
    void operator()(Byte* d, const Byte* s, const CBlendSpan&) const
    {
        const int a = s[3];
        if (a == 0) {
            return;
        }
        for (int c = 0; c < 3; ++c) {
            d[c] = static_cast<Byte>((d[c] * ((((255 - s[c]) * a) >> 8) ^ 255)) >> 8);
        }
    }
};

struct MultiplyAlphaPartial {
    void operator()(Byte* d, const Byte* s, const CBlendSpan& span) const
    {
        const int a = s[3];
        if (a == 0) {
            return;
        }
        const int l = span.layerAlpha;
        for (int c = 0; c < 3; ++c) {
            d[c] = static_cast<Byte>((d[c] * (((((l * (255 - s[c])) >> 8) * a) >> 8) ^ 255)) >> 8);
        }
    }
};

// Opaque black gives 0, and opaque white lowers a nonzero d by one.
struct MultiplyOpaqueFull {
    void operator()(Byte* d, const Byte* s, const CBlendSpan&) const
    {
        for (int c = 0; c < 3; ++c) {
            d[c] = static_cast<Byte>((d[c] * s[c]) >> 8);
        }
    }
};

// With l = 0 the factor is 0 ^ 255 = 255, so d = 100 still becomes 99.
struct MultiplyOpaquePartial {
    void operator()(Byte* d, const Byte* s, const CBlendSpan& span) const
    {
        const int l = span.layerAlpha;
        for (int c = 0; c < 3; ++c) {
            d[c] = static_cast<Byte>((d[c] * (((l * (255 - s[c])) >> 8) ^ 255)) >> 8);
        }
    }
};

// Packs blue, green and red as the low 24 bits with byte 0 lowest. The key's top byte is ignored,
// so keys that differ only there select the same pixels.
inline bool IsKeyColor(const Byte* s, std::uint32_t key)
{
    const std::uint32_t color = static_cast<std::uint32_t>(s[0]) | (static_cast<std::uint32_t>(s[1]) << 8) |
        (static_cast<std::uint32_t>(s[2]) << 16);
    return color == (key & 0x00FFFFFFu);
}

// Non-key pixels replace the three colour bytes outright; key pixels and the source alpha byte
// have no effect.
struct ColorKeyFull {
    void operator()(Byte* d, const Byte* s, const CBlendSpan& span) const
    {
        if (!IsKeyColor(s, span.colorKey)) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
};

// Non-key pixels get the layer-alpha blend of NormalOpaquePartial; key pixels are left untouched.
struct ColorKeyPartial {
    void operator()(Byte* d, const Byte* s, const CBlendSpan& span) const
    {
        if (!IsKeyColor(s, span.colorKey)) {
            NormalOpaquePartial()(d, s, span);
        }
    }
};

// Sat is needed: d = 255 under opaque white gives t = 254 and 255 + 254 - 253 = 256, which clamps
// to 255.
struct ScreenAlphaFull {
    void operator()(Byte* d, const Byte* s, const CBlendSpan&) const
    {
        const int a = s[3];
        if (a == 0) {
            return;
        }
        for (int c = 0; c < 3; ++c) {
            const int t = (s[c] * a) >> 8;
            d[c] = static_cast<Byte>(Sat(d[c] + t - ((t * d[c]) >> 8)));
        }
    }
};

// The source is scaled by the layer alpha, then by its own alpha, before the screen step.
struct ScreenAlphaPartial {
    void operator()(Byte* d, const Byte* s, const CBlendSpan& span) const
    {
        const int a = s[3];
        if (a == 0) {
            return;
        }
        const int l = span.layerAlpha;
        for (int c = 0; c < 3; ++c) {
            const int t = (((l * s[c]) >> 8) * a) >> 8;
            d[c] = static_cast<Byte>(Sat(d[c] + t - ((t * d[c]) >> 8)));
        }
    }
};

// White over white gives 255 + 255 - 254 = 256, clamped to 255.
struct ScreenOpaqueFull {
    void operator()(Byte* d, const Byte* s, const CBlendSpan&) const
    {
        for (int c = 0; c < 3; ++c) {
            d[c] = static_cast<Byte>(Sat(d[c] + s[c] - ((s[c] * d[c]) >> 8)));
        }
    }
};

// Only the layer alpha scales the source; the alpha byte is not read.
struct ScreenOpaquePartial {
    void operator()(Byte* d, const Byte* s, const CBlendSpan& span) const
    {
        const int l = span.layerAlpha;
        for (int c = 0; c < 3; ++c) {
            const int t = (l * s[c]) >> 8;
            d[c] = static_cast<Byte>(Sat(d[c] + t - ((t * d[c]) >> 8)));
        }
    }
};

}  // namespace navarel::pixel
