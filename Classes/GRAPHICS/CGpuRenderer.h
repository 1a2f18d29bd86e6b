#pragma once

#include "GRAPHICS/IGraphicRenderer.h"
#include "PLATFORM/IGpuDevice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace navarel {

class CGpuSurface;

// The accelerated back end: draws every layer as one textured quad through
// the window's GPU device (OpenGL) into a frame of the window's drawable
// size, which RenderEnd shows. Surfaces keep their pixels in memory and
// upload them into their textures only when they changed; render targets
// are textures the device draws into.
class CGpuRenderer : public IGraphicRenderer {
public:
    // What the current frame cost so far (since RenderStart).
    struct CFrameCounts {
        int draws = 0;
        int uploads = 0;
    };

    CGpuRenderer() = default;
    CGpuRenderer(const CGpuRenderer&) = delete;
    CGpuRenderer& operator=(const CGpuRenderer&) = delete;

    // The device, its API and driver, for the log; empty before Init.
    std::string GetDescription() const;
    // Why Init (or the last reset or capture) failed.
    const std::string& GetError() const { return m_error; }
    const CFrameCounts& GetFrameCounts() const { return m_counts; }
    platform::IGpuDevice* GetDevice() const { return m_device.get(); }

    // Asks the window for its GPU device; true (with the reason in
    // GetError) when it has none that works.
    bool Init(platform::IPresenter& window) override;
    void RenderStart() override;
    void RenderEnd() override;
    void Clear() override;
    int GetWidth() const override;
    int GetHeight() const override;
    // Null while the screen is the target.
    ISurface* GetRenderTarget() const override { return m_target; }
    // Accepts render-target surfaces of this back end only; anything else
    // selects the screen.
    void SetRenderTarget(ISurface* target) override;
    void CaptureScreen(ISurface* out) override;

    // After the window changed size: the frame follows its drawable size.
    void ChangeMode();
    // Drops everything the device holds and makes it again, as after a lost
    // device; surfaces make their textures again when next drawn. True on
    // failure.
    [[nodiscard]] bool DeviceReset();
    // Sets every pixel of a render-target surface, leaving the current
    // target as it is.
    void FillTarget(CGpuSurface& surface, std::uint32_t colour);
    void Draw(const platform::CGpuQuad& quad);
    void CountUpload() { ++m_counts.uploads; }
    // True once after the device lost its content (render targets then
    // hold nothing until they are drawn again).
    bool TakeContentLost();

private:
    // The device texture of a target surface; 0 for the screen.
    static platform::GpuTexture TargetTexture(ISurface* target);

    std::unique_ptr<platform::IGpuDevice> m_device;
    ISurface* m_target = nullptr;
    std::string m_error;
    CFrameCounts m_counts;
    std::uint32_t m_seenGeneration = 0;
    // Read-back pixels, kept between captures.
    std::vector<std::uint8_t> m_readBack;
};

}  // namespace navarel
