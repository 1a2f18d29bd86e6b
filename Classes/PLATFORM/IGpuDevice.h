#pragma once

#include <cstdint>
#include <string>

namespace navarel::platform {

// A texture of a GPU device; 0 names none (or the window's own frame as a
// drawing target).
using GpuTexture = std::uint32_t;

// What one texel of a texture holds. Colour texels are uploaded as four
// bytes blue, green, red, alpha in memory; single-channel texels as one byte.
enum class GpuTextureFormat { Single8, Colour32 };

// How a quad's texels combine with the target. The arithmetic is the
// software renderer's: 8-bit integers scaled by shifts of 8 bits, with a
// full layer alpha (255) taken as no layer alpha at all. What depends only on
// the source is computed exactly as there; what mixes in the target's value
// is blended precisely and rounded once, so a result is within 1 of the
// integer kernels'.
enum class GpuBlend {
    Replace,  // the texel's colour
    Normal,  // towards the texel by its alpha
    Keyed,  // the texel where its alpha is not 0 (a colour key), by the layer alpha
    Add,  // plus the texel weighted by its alpha, saturated
    Multiply,  // times the texel pulled towards white by its alpha
    Screen,  // the screen of the texel pulled towards black by its alpha
};

// One textured quad: its corners in target pixels (clockwise or not), the
// texture coordinates of each corner (0 to 1) for the image and the mask.
struct CGpuQuad {
    float x[4] = {};
    float y[4] = {};
    float u[4] = {};
    float v[4] = {};
    GpuTexture texture = 0;
    GpuTexture mask = 0;
    // Bilinear filtering; nearest texel otherwise.
    bool linear = false;
    GpuBlend blend = GpuBlend::Normal;
    // The texture's alpha counts (else every texel is opaque).
    bool textureAlpha = false;
    // The source has alpha (texture alpha or mask) for the kernel choice.
    bool sourceAlpha = false;
    // The layer alpha, 0 to 255.
    int layerAlpha = 255;
};

// A drawing device of the window: textures, render-target textures, quads,
// reading pixels back, presenting the frame. Its content (every texture) can
// be lost; the generation changes then and every texture must be made again.
class IGpuDevice {
public:
    virtual ~IGpuDevice() = default;

    // The API, its version and the driver, for the log.
    virtual std::string GetDescription() const = 0;
    // Why the last failed operation failed.
    virtual const std::string& GetError() const = 0;
    // Changes whenever the device's content was lost and made anew.
    virtual std::uint32_t GetGeneration() const = 0;
    // The drawable size of the window.
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;

    // A texture of the size and format, content undefined; 0 on failure.
    // renderTarget allows drawing into it (Colour32 only).
    [[nodiscard]] virtual GpuTexture CreateTexture(
        int width, int height, GpuTextureFormat format, bool renderTarget) = 0;
    virtual void DestroyTexture(GpuTexture texture) = 0;
    // Replaces the texture's content with top-down rows of pitch bytes;
    // true on failure.
    [[nodiscard]] virtual bool Upload(GpuTexture texture, const std::uint8_t* pixels, int pitch) = 0;

    // Follows the window's drawable size (after a resize).
    virtual void Resize() = 0;
    // Where quads go: a render-target texture, or 0 for the window's frame.
    virtual void SetTarget(GpuTexture target) = 0;
    // Sets every pixel of the target to 0xAARRGGBB.
    virtual void Clear(std::uint32_t colour) = 0;
    virtual void Draw(const CGpuQuad& quad) = 0;
    // Reads the target's pixels top-down into rows of pitch bytes (four
    // bytes blue, green, red, alpha each); true on failure.
    [[nodiscard]] virtual bool ReadPixels(std::uint8_t* out, int pitch) = 0;
    // Shows the window's frame.
    virtual void Present() = 0;
    // Throws the whole content away and starts again, as a driver does
    // after a lost device; true when the device could not be made again.
    [[nodiscard]] virtual bool Recreate() = 0;
};

}  // namespace navarel::platform
