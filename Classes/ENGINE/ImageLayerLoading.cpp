/*
 * Loads an image and an optional mask through the surface cache and builds a layer from them. On
 * every failure path, each cache entry already taken is released before null is returned.
 */
#include "ENGINE/ImageLayerLoading.h"

#include "DISPLAY/ILayer.h"
#include "ENGINE/CNavarel.h"
#include "ENGINE/Parameters.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CSurfaceManager.h"
#include "GRAPHICS/ILayerFactory.h"
#include "GRAPHICS/ISurface.h"

#include <string>

namespace navarel {

std::shared_ptr<ILayer> LoadImageLayer(CNavarel& engine, CGraphicContext& graphics, const CScriptBlock& block)
{
    CSurfaceManager& cache = graphics.GetSurfaceManager();
    const std::string& file = GetTextParam(block, "file");
    const std::shared_ptr<ISurface> image = cache.Get(file);
    if (!image) {
        engine.LogAt(CNavarel::LogError, block, "[%s file=\"%s\"] 指定されたファイルは見つからないか、非対応形式です。",
            block.GetName().c_str(), file.c_str());
        return nullptr;
    }
    std::shared_ptr<ISurface> mask;
    if (const std::string* maskFile = block.FindParam("mask")) {
        mask = cache.Get(*maskFile);
        // The mask must have 8 bits per pixel. A mask that loaded but fails this test is released
        // along with the image.
        if (!mask || mask->GetPixelBits() != ISurface::PIXEL_BITS_8) {
            engine.LogAt(CNavarel::LogError, block,
                "[%s mask=\"%s\"] 指定されたファイルは見つからないか、非対応形式です。", block.GetName().c_str(),
                maskFile->c_str());
            if (mask)
                cache.Release(mask.get());
            cache.Release(image.get());
            return nullptr;
        }
    }

    const std::shared_ptr<ILayer> layer = graphics.GetLayerFactory().Create();
    layer->SetSurface(image);
    if (mask) {
        layer->SetMask(mask);
        // A mask of another size than the image is not taken; the layer
        // shows without one, and the mask's use goes back at once.
        if (layer->GetMask() != mask.get())
            cache.Release(mask.get());
    }
    // The anchor is half the layer's width and height; for example, 640 by 480 gives 320, 240.
    layer->SetAnchorX(layer->GetWidth() / 2);
    layer->SetAnchorY(layer->GetHeight() / 2);
    return layer;
}

}  // namespace navarel
