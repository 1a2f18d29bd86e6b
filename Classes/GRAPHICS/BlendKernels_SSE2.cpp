#include "GRAPHICS/BlendKernels.h"

#include "GRAPHICS/BlendPixels.h"

// SSE2 versions of the most used kernels. They give exactly the results of
// the scalar reference: every shift of a signed product only matters through
// its low 8 bits once it is added to the destination byte, and those bits
// are bits 8 to 15 of the product, which the low half of a 16-bit multiply
// holds exactly. Where a shifted product feeds another multiply, its full
// value is rebuilt from the high and low halves.
// Each kernel: scalar pixels until the destination is 16-byte aligned, four
// pixels per step, scalar tail.

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cstdint>
#include <iterator>

namespace navarel {

namespace {

using Byte = std::uint8_t;

bool IsAligned(const Byte* p)
{
    return (reinterpret_cast<std::uintptr_t>(p) & 15u) == 0;
}

// The alpha bytes of two unpacked pixels spread over their four lanes.
__m128i SpreadAlpha(__m128i pixels16)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels16, 0xFF), 0xFF);
}

// Keeps the destination's alpha bytes in a result of four pixels.
__m128i KeepDestinationAlpha(__m128i result, __m128i destination)
{
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    return _mm_or_si128(_mm_andnot_si128(alphaMask, result), _mm_and_si128(alphaMask, destination));
}

// All four source alphas are 0.
bool AllTransparent(__m128i source)
{
    const __m128i alpha = _mm_srli_epi32(source, 24);
    return _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xFFFF;
}

// All four source alphas are 255.
bool AllOpaque(__m128i source)
{
    const __m128i alpha = _mm_srli_epi32(source, 24);
    return _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255))) == 0xFFFF;
}

// (k * l) >> 8, exact and rounded down, for lanes k in -256..255 given
// twice the factor l (0..16383) in every lane: the high half of
// (k * 128) * (2 * l) is the product divided by 256.
__m128i MulShift8Signed(__m128i k, __m128i twiceFactor)
{
    return _mm_mulhi_epi16(_mm_slli_epi16(k, 7), twiceFactor);
}

// Steps without a shortcut for blocks of opaque source pixels.
struct CWithoutOpaqueBlock {
    static constexpr bool kHasOpaqueBlock = false;
    static __m128i OpaqueBlock(__m128i, __m128i destination) { return destination; }
};

// Four-pixel steps. Half blends two unpacked pixels (16-bit lanes) given
// the source, the destination and the layer alpha in every lane. Wrapping
// kernels are exact modulo 256 and are masked to a byte before packing;
// saturating kernels stay below 511 and saturate on packing.
struct NormalAlphaFull {
    static constexpr bool kSkipsTransparent = true;
    static constexpr bool kWraps = true;
    static constexpr bool kHasOpaqueBlock = true;
    // With As = 255, D + (((S - D) * 255) >> 8) is S - 1 where S > D and S
    // elsewhere, since (k * 255) >> 8 = k + floor(-k / 256) for |k| < 256.
    static __m128i OpaqueBlock(__m128i source, __m128i destination)
    {
        const __m128i notGreater = _mm_cmpeq_epi8(_mm_subs_epu8(source, destination), _mm_setzero_si128());
        const __m128i greater = _mm_xor_si128(notGreater, _mm_set1_epi8(-1));
        return _mm_add_epi8(source, greater);
    }
    using Pixel = pixel::NormalAlphaFull;
    static __m128i Half(__m128i s16, __m128i d16, __m128i)
    {
        const __m128i product = _mm_mullo_epi16(_mm_sub_epi16(s16, d16), SpreadAlpha(s16));
        return _mm_add_epi16(d16, _mm_srli_epi16(product, 8));
    }
};

struct NormalAlphaPartial : CWithoutOpaqueBlock {
    static constexpr bool kSkipsTransparent = true;
    static constexpr bool kWraps = true;
    using Pixel = pixel::NormalAlphaPartial;
    static __m128i Half(__m128i s16, __m128i d16, __m128i l16)
    {
        const __m128i scaled = MulShift8Signed(_mm_sub_epi16(s16, d16), _mm_add_epi16(l16, l16));
        const __m128i product = _mm_mullo_epi16(scaled, SpreadAlpha(s16));
        return _mm_add_epi16(d16, _mm_srli_epi16(product, 8));
    }
};

struct NormalOpaquePartial : CWithoutOpaqueBlock {
    static constexpr bool kSkipsTransparent = false;
    static constexpr bool kWraps = true;
    using Pixel = pixel::NormalOpaquePartial;
    static __m128i Half(__m128i s16, __m128i d16, __m128i l16)
    {
        const __m128i product = _mm_mullo_epi16(_mm_sub_epi16(s16, d16), l16);
        return _mm_add_epi16(d16, _mm_srli_epi16(product, 8));
    }
};

struct AddAlphaFull : CWithoutOpaqueBlock {
    static constexpr bool kSkipsTransparent = true;
    static constexpr bool kWraps = false;
    using Pixel = pixel::AddAlphaFull;
    static __m128i Half(__m128i s16, __m128i d16, __m128i)
    {
        const __m128i product = _mm_mullo_epi16(s16, SpreadAlpha(s16));
        return _mm_add_epi16(d16, _mm_srli_epi16(product, 8));
    }
};

struct AddOpaqueFull : CWithoutOpaqueBlock {
    static constexpr bool kSkipsTransparent = false;
    static constexpr bool kWraps = false;
    using Pixel = pixel::AddOpaqueFull;
    static __m128i Half(__m128i s16, __m128i d16, __m128i) { return _mm_add_epi16(d16, s16); }
};

struct AddAlphaPartial : CWithoutOpaqueBlock {
    static constexpr bool kSkipsTransparent = true;
    static constexpr bool kWraps = false;
    using Pixel = pixel::AddAlphaPartial;
    static __m128i Half(__m128i s16, __m128i d16, __m128i l16)
    {
        const __m128i scaled = _mm_srli_epi16(_mm_mullo_epi16(s16, l16), 8);
        return _mm_add_epi16(d16, _mm_srli_epi16(_mm_mullo_epi16(scaled, SpreadAlpha(s16)), 8));
    }
};

struct AddOpaquePartial : CWithoutOpaqueBlock {
    static constexpr bool kSkipsTransparent = false;
    static constexpr bool kWraps = false;
    using Pixel = pixel::AddOpaquePartial;
    static __m128i Half(__m128i s16, __m128i d16, __m128i l16)
    {
        return _mm_add_epi16(d16, _mm_srli_epi16(_mm_mullo_epi16(s16, l16), 8));
    }
};

// D + T - ((T * D) >> 8) for the screen kernels; stays within 0..510.
__m128i Screen(__m128i t16, __m128i d16)
{
    return _mm_sub_epi16(_mm_add_epi16(d16, t16), _mm_srli_epi16(_mm_mullo_epi16(t16, d16), 8));
}

struct ScreenAlphaFull : CWithoutOpaqueBlock {
    static constexpr bool kSkipsTransparent = true;
    static constexpr bool kWraps = false;
    using Pixel = pixel::ScreenAlphaFull;
    static __m128i Half(__m128i s16, __m128i d16, __m128i)
    {
        return Screen(_mm_srli_epi16(_mm_mullo_epi16(s16, SpreadAlpha(s16)), 8), d16);
    }
};

struct ScreenOpaqueFull : CWithoutOpaqueBlock {
    static constexpr bool kSkipsTransparent = false;
    static constexpr bool kWraps = false;
    using Pixel = pixel::ScreenOpaqueFull;
    static __m128i Half(__m128i s16, __m128i d16, __m128i) { return Screen(s16, d16); }
};

struct MultiplyOpaqueFull : CWithoutOpaqueBlock {
    static constexpr bool kSkipsTransparent = false;
    static constexpr bool kWraps = false;
    using Pixel = pixel::MultiplyOpaqueFull;
    static __m128i Half(__m128i s16, __m128i d16, __m128i) { return _mm_srli_epi16(_mm_mullo_epi16(d16, s16), 8); }
};

template <typename Step> void BlendRowsSse2(const CBlendSpan& span)
{
    if (span.width <= 0 || span.height <= 0) {
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i byteMask = _mm_set1_epi16(0x00FF);
    const __m128i layerAlpha = _mm_set1_epi16(static_cast<short>(span.layerAlpha));
    const typename Step::Pixel scalar;
    Byte* destinationRow = span.destination;
    const Byte* sourceRow = span.source;
    for (int y = 0; y < span.height; ++y) {
        Byte* d = destinationRow;
        const Byte* s = sourceRow;
        int x = 0;
        for (; x < span.width && !IsAligned(d); ++x, d += 4, s += 4) {
            scalar(d, s, span);
        }
        for (; x + 4 <= span.width; x += 4, d += 16, s += 16) {
            const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            if (Step::kSkipsTransparent && AllTransparent(source)) {
                continue;
            }
            const __m128i destination = _mm_load_si128(reinterpret_cast<const __m128i*>(d));
            if (Step::kHasOpaqueBlock && AllOpaque(source)) {
                const __m128i result = Step::OpaqueBlock(source, destination);
                _mm_store_si128(reinterpret_cast<__m128i*>(d), KeepDestinationAlpha(result, destination));
                continue;
            }
            __m128i low = Step::Half(_mm_unpacklo_epi8(source, zero), _mm_unpacklo_epi8(destination, zero), layerAlpha);
            __m128i high =
                Step::Half(_mm_unpackhi_epi8(source, zero), _mm_unpackhi_epi8(destination, zero), layerAlpha);
            if (Step::kWraps) {
                low = _mm_and_si128(low, byteMask);
                high = _mm_and_si128(high, byteMask);
            }
            const __m128i result = _mm_packus_epi16(low, high);
            _mm_store_si128(reinterpret_cast<__m128i*>(d), KeepDestinationAlpha(result, destination));
        }
        for (; x < span.width; ++x, d += 4, s += 4) {
            scalar(d, s, span);
        }
        destinationRow += span.destinationPitch;
        sourceRow += span.sourcePitch;
    }
}

constexpr int k24 = ISurface::PIXEL_BITS_24;
constexpr int k32 = ISurface::PIXEL_BITS_32;

const CBlendKernelRow kSse2Rows[] = {
    {LAYER_MODE_NORMAL, k24, AlphaRange::Partial, BlendRowsSse2<NormalOpaquePartial>, "BlendNormal24PartialSse2"},
    {LAYER_MODE_NORMAL, k32, AlphaRange::Full, BlendRowsSse2<NormalAlphaFull>, "BlendNormal32FullSse2"},
    {LAYER_MODE_NORMAL, k32, AlphaRange::Partial, BlendRowsSse2<NormalAlphaPartial>, "BlendNormal32PartialSse2"},
    {LAYER_MODE_ADD, k24, AlphaRange::Full, BlendRowsSse2<AddOpaqueFull>, "BlendAdd24FullSse2"},
    {LAYER_MODE_ADD, k24, AlphaRange::Partial, BlendRowsSse2<AddOpaquePartial>, "BlendAdd24PartialSse2"},
    {LAYER_MODE_ADD, k32, AlphaRange::Full, BlendRowsSse2<AddAlphaFull>, "BlendAdd32FullSse2"},
    {LAYER_MODE_ADD, k32, AlphaRange::Partial, BlendRowsSse2<AddAlphaPartial>, "BlendAdd32PartialSse2"},
    {LAYER_MODE_MULTIPLY, k24, AlphaRange::Full, BlendRowsSse2<MultiplyOpaqueFull>, "BlendMultiply24FullSse2"},
    {LAYER_MODE_SCREEN, k24, AlphaRange::Full, BlendRowsSse2<ScreenOpaqueFull>, "BlendScreen24FullSse2"},
    {LAYER_MODE_SCREEN, k32, AlphaRange::Full, BlendRowsSse2<ScreenAlphaFull>, "BlendScreen32FullSse2"},
};

}  // namespace

const CBlendKernelRow* GetSimdKernelRows(std::size_t& count)
{
    count = std::size(kSse2Rows);
    return kSse2Rows;
}

}  // namespace navarel

#else

namespace navarel {

const CBlendKernelRow* GetSimdKernelRows(std::size_t& count)
{
    count = 0;
    return nullptr;
}

}  // namespace navarel

#endif
