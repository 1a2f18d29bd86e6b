#include "GRAPHICS/RuleTransition.h"

// The SSE2 row of the rule transition: the capture blended with the rule's
// alphas in one pass, four pixels a step, exactly as the scalar path (the
// capture row with its alphas through the masked layer's kernel): the shifted
// product ((S - D) * alpha) >> 8 is the high half of (k * 128) * (2 * alpha)
// for k = S - D in -255..255, so it is exact and rounded down.

#if defined(__SSE2__)

#include <emmintrin.h>

namespace navarel {

namespace {

using Byte = std::uint8_t;

// Two unpacked pixels blended with twice their alphas in their lanes.
__m128i BlendTwo(__m128i source, __m128i destination, __m128i twiceAlpha)
{
    const __m128i difference = _mm_sub_epi16(source, destination);
    const __m128i step = _mm_mulhi_epi16(_mm_slli_epi16(difference, 7), twiceAlpha);
    return _mm_and_si128(_mm_add_epi16(destination, step), _mm_set1_epi16(0x00FF));
}

void BlendRuleRowSse2(Byte* destination, const Byte* capture, const Byte* rule, int width, const CRuleAlphaTable& table)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const std::uint32_t alphas = std::uint32_t {table[rule[x]]} | std::uint32_t {table[rule[x + 1]]} << 8 |
            std::uint32_t {table[rule[x + 2]]} << 16 | std::uint32_t {table[rule[x + 3]]} << 24;
        if (alphas == 0)
            continue;
        // Each alpha doubled and spread over the four lanes of its pixel.
        const __m128i twice = _mm_slli_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(alphas)), zero), 1);
        const __m128i pairs = _mm_unpacklo_epi16(twice, twice);
        Byte* out = destination + x * 4;
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(capture + x * 4));
        const __m128i target = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
        const __m128i low = BlendTwo(
            _mm_unpacklo_epi8(source, zero), _mm_unpacklo_epi8(target, zero), _mm_unpacklo_epi32(pairs, pairs));
        const __m128i high = BlendTwo(
            _mm_unpackhi_epi8(source, zero), _mm_unpackhi_epi8(target, zero), _mm_unpackhi_epi32(pairs, pairs));
        const __m128i blended = _mm_packus_epi16(low, high);
        // The destination's alpha bytes are never written.
        const __m128i result = _mm_or_si128(_mm_andnot_si128(alphaMask, blended), _mm_and_si128(alphaMask, target));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), result);
    }
    for (; x < width; ++x) {
        const int alpha = table[rule[x]];
        if (alpha == 0)
            continue;
        Byte* out = destination + x * 4;
        const Byte* in = capture + x * 4;
        for (int channel = 0; channel < 3; ++channel)
            out[channel] = static_cast<Byte>(out[channel] + (((in[channel] - out[channel]) * alpha) >> 8));
    }
}

void BlendOpaqueRuleRowSse2(Byte* destination, const Byte* capture, int width)
{
    const __m128i one = _mm_set1_epi8(1);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        Byte* out = destination + x * 4;
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(capture + x * 4));
        const __m128i target = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
        // S - 1 in the bytes where S is above D.
        const __m128i notAbove = _mm_cmpeq_epi8(_mm_min_epu8(source, target), source);
        const __m128i blended = _mm_sub_epi8(source, _mm_andnot_si128(notAbove, one));
        const __m128i result = _mm_or_si128(_mm_andnot_si128(alphaMask, blended), _mm_and_si128(alphaMask, target));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), result);
    }
    for (; x < width; ++x) {
        Byte* out = destination + x * 4;
        const Byte* in = capture + x * 4;
        for (int channel = 0; channel < 3; ++channel)
            out[channel] = static_cast<Byte>(out[channel] + (((in[channel] - out[channel]) * 255) >> 8));
    }
}

}  // namespace

RuleRow GetSimdRuleRow()
{
    return &BlendRuleRowSse2;
}

OpaqueRuleRow GetSimdOpaqueRuleRow()
{
    return &BlendOpaqueRuleRowSse2;
}

}  // namespace navarel

#else

namespace navarel {

RuleRow GetSimdRuleRow()
{
    return nullptr;
}

OpaqueRuleRow GetSimdOpaqueRuleRow()
{
    return nullptr;
}

}  // namespace navarel

#endif
