#pragma once

#include "GRAPHICS/CLayer.h"
#include "PLATFORM/IGpuDevice.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace navarel {

class CGpuRenderer;
class CGpuSurface;

// The image layer of the accelerated back end: one textured quad placed by
// the world matrix, its layer mode as a blend state, its mask as a second
// texture. In the colour-key mode it draws a texture of its own whose alpha
// marks the key colour, made again only when the image or the key changed.
class CGpuLayer : public CLayer {
public:
    CGpuLayer(std::shared_ptr<CGpuRenderer> renderer, IPointerInput* input);
    // A copy draws the same image; it makes its own colour-key texture.
    CGpuLayer(const CGpuLayer& other);
    CGpuLayer& operator=(const CGpuLayer&) = delete;
    ~CGpuLayer() override;

    std::shared_ptr<IDisplayObject> Clone(bool copyValues) const override;
    // Nothing to prepare: the device transforms and filters the image.
    void PrepareSoftware(const CMatrix2D&, int, ResampleMode) override { }

protected:
    void OnRender(const CMatrix2D& world, float alpha, int dirty) override;

private:
    // The image with alpha 0 exactly where its colour is the key.
    platform::GpuTexture KeyedTexture(CGpuSurface& surface);
    void ReleaseKeyedTexture();

    std::shared_ptr<CGpuRenderer> m_gpu;
    IPointerInput* m_input = nullptr;
    platform::GpuTexture m_keyed = 0;
    std::uint32_t m_keyedGeneration = 0;
    const CGpuSurface* m_keyedSurface = nullptr;
    std::uint32_t m_keyedChanges = 0;
    int m_keyedKey = 0;
    int m_keyedWidth = 0;
    int m_keyedHeight = 0;
    std::vector<std::uint32_t> m_keyedPixels;
};

}  // namespace navarel
