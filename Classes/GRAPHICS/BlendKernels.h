#pragma once

#include "DISPLAY/IDisplayObject.h"
#include "GRAPHICS/ISurface.h"

#include <cstddef>
#include <cstdint>

namespace navarel {

// One blit handed to a kernel: both pointers at the first pixel of the
// region, rows pitch bytes apart, 4 bytes per pixel on both sides.
struct CBlendSpan {
    std::uint8_t* destination = nullptr;
    int destinationPitch = 0;
    const std::uint8_t* source = nullptr;
    int sourcePitch = 0;
    int width = 0;
    int height = 0;
    // The layer alpha L, 0..255.
    int layerAlpha = 255;
    // The colour key of the masked mode (low 24 bits compared).
    std::uint32_t colorKey = 0;
    // What the general reference kernel needs to choose its formula.
    int layerMode = 0;
    bool sourceHasAlpha = false;
};

using BlendKernel = void (*)(const CBlendSpan& span);

// Which layer alphas a kernel row serves.
enum class AlphaRange { Full, Partial, Any };

// A row of the kernel table: the first row matching (layer mode, source
// format, layer alpha) is used. A format of -1 matches every 4-byte format.
struct CBlendKernelRow {
    int layerMode = 0;
    int sourceFormat = -1;
    AlphaRange alpha = AlphaRange::Any;
    BlendKernel kernel = nullptr;
    const char* name = "";
};

// The kernel sets: the scalar reference, or the vector kernels in front of
// it. NAVAREL_DISABLE_SIMD=1 in the environment selects the reference at
// start-up; tests switch explicitly to run every pixel case on both.
enum class KernelSet { Reference, Simd };
void SelectKernelSet(KernelSet set);
KernelSet GetKernelSet();
// False when this machine has no vector kernels; the Simd set is then the
// reference.
bool HasSimdKernels();

// The kernel for the blit, null when nothing is drawn (an 8-bit source or a
// layer mode without a formula). name receives the row's name when given.
BlendKernel FindBlendKernel(
    int layerMode, ISurface::PIXEL_BITS sourceFormat, int layerAlpha, const char** name = nullptr);

// The scalar rows, most specific first and the general reference last.
const CBlendKernelRow* GetReferenceKernelRows(std::size_t& count);
// The vector rows of this machine (none when there is no vector set).
const CBlendKernelRow* GetSimdKernelRows(std::size_t& count);

// Every formula in one per-pixel switch: the last row of the table and the
// measure the fast kernels are tested against.
void BlendGeneral(const CBlendSpan& span);

}  // namespace navarel
