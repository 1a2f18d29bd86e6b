#pragma once

#include "PLATFORM/IGpuDevice.h"

#include <SDL_video.h>

#include <memory>
#include <string>

namespace navarel::platform {

// The GPU device of an SDL window on OpenGL 3.3 core: every frame is drawn
// into an off-screen frame buffer of the window's size (so that it can be
// read back at any time, also after it was shown) and copied to the window
// when presented. Textures store the image's top row first, and so do the
// off-screen targets, so all of them are sampled and read the same way.
class CGlDevice : public IGpuDevice {
public:
    // Null, with the reason in error, when no context of the version needed
    // can be made for the window (which must have been made for OpenGL).
    static std::unique_ptr<CGlDevice> Create(SDL_Window* window, std::string& error);
    ~CGlDevice() override;
    CGlDevice(const CGlDevice&) = delete;
    CGlDevice& operator=(const CGlDevice&) = delete;

    std::string GetDescription() const override { return m_description; }
    const std::string& GetError() const override { return m_error; }
    std::uint32_t GetGeneration() const override { return m_generation; }
    int GetWidth() const override { return m_frameWidth; }
    int GetHeight() const override { return m_frameHeight; }

    GpuTexture CreateTexture(int width, int height, GpuTextureFormat format, bool renderTarget) override;
    void DestroyTexture(GpuTexture texture) override;
    bool Upload(GpuTexture texture, const std::uint8_t* pixels, int pitch) override;
    void Resize() override;
    void SetTarget(GpuTexture target) override;
    void Clear(std::uint32_t colour) override;
    void Draw(const CGpuQuad& quad) override;
    bool ReadPixels(std::uint8_t* out, int pitch) override;
    void Present() override;
    bool Recreate() override;

    // The loaded entry points, the shader, the quad's buffers, the frame
    // target and every texture with its size, format and frame buffer.
    struct CState;
    struct CTextureRecord;

private:
    explicit CGlDevice(SDL_Window* window);
    // Makes the context and everything drawing needs; true on failure.
    [[nodiscard]] bool Start();
    void Stop();
    [[nodiscard]] bool MakeFrameTarget();
    // Records the failure of the operation at the source line with the GL
    // error code's name and meaning; true when there was an error.
    bool CheckError(const char* operation, int line);
    void Fail(const char* operation, int line, const std::string& name, const std::string& description);
    CTextureRecord* Find(GpuTexture texture);

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    std::unique_ptr<CState> m_state;
    std::string m_description;
    std::string m_error;
    std::uint32_t m_generation = 1;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    GpuTexture m_target = 0;
};

}  // namespace navarel::platform
