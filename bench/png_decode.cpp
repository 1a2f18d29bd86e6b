// PNG decoding of a 1280x720 photo-like RGB image and a 600x720 character
// sprite with alpha, by the engine's libpng loader (CPng) and by the libspng
// loader beside it. The images are encoded once at start with libpng's
// default adaptive row filters, as image editors write them; both loaders
// must give identical pixels for them or the program stops, so that the
// figures compare like with like.
#include "FILE/CFile.h"
#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSurface.h"
#include "png/CScratchFolder.h"
#include "png/CSpngLoader.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace navarel;

// The photo is three bytes a pixel and the sprite four, so the photo's input is 1280x720x3,
// 2,764,800 bytes.
constexpr int kPhotoWidth = 1280;
constexpr int kPhotoHeight = 720;
constexpr int kSpriteWidth = 600;
constexpr int kSpriteHeight = 720;

// Limits a channel value to 0 to 255 and truncates the rest toward zero: -3 gives 0, 300 gives
// 255, 130.7 gives 130.
std::uint8_t Clamp(double value)
{
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// A fixed xorshift sequence: small noise like a camera's.
class CNoise {
public:
    // Steps a 32-bit xorshift state with shifts 13, 17 and 5 and maps it to a whole number from
    // -amplitude to amplitude: for 6 the state is taken modulo 13, giving 0 to 12, then 6 is
    // subtracted.
    int Next(int amplitude)
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<int>(m_state % static_cast<std::uint32_t>(2 * amplitude + 1)) - amplitude;
    }

private:
    // A fixed nonzero seed, so every run writes the same images and each new CNoise restarts the
    // same sequence.
    std::uint32_t m_state = 12345;
};

// Smooth shading with noise; compresses to about half its size, as photos
// do in PNG.
std::vector<std::uint8_t> MakePhoto()
{
    CNoise noise;
    // Rows of red, green, blue bytes with no padding, the layout WritePng hands to libpng for
    // three channels.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kPhotoWidth) * kPhotoHeight * 3);
    for (int y = 0; y < kPhotoHeight; ++y) {
        for (int x = 0; x < kPhotoWidth; ++x) {
            // Three waves of amplitude 40, 35 and 12, so the shade lies within plus or minus 87;
            // at x 0, y 0 it is 35, giving red about 145, green 128 and blue 111 before noise.
            const double shade =
                std::sin(x * 0.011) * 40 + std::cos(y * 0.017 + x * 0.003) * 35 + std::sin((x + y) * 0.041) * 12;
            std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(y) * kPhotoWidth + x) * 3];
            // The vertical ramp adds up to about 58 to red at the bottom row, so bright spots
            // there can pass 255 and are clamped.
            pixel[0] = Clamp(110 + shade + y * 0.08 + noise.Next(6));
            pixel[1] = Clamp(100 + shade * 0.8 + x * 0.04 + noise.Next(6));
            pixel[2] = Clamp(90 + shade * 0.6 + noise.Next(6));
        }
    }
    return pixels;
}

// An opaque shaded ellipse with a soft edge on a transparent ground.
std::vector<std::uint8_t> MakeSprite()
{
    CNoise noise;
    // Value-initialised, so each pixel outside the ellipse stays at zero: black and fully
    // transparent.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kSpriteWidth) * kSpriteHeight * 4);
    for (int y = 0; y < kSpriteHeight; ++y) {
        for (int x = 0; x < kSpriteWidth; ++x) {
            const double dx = (x - kSpriteWidth / 2.0) / (kSpriteWidth / 2.0);
            const double dy = (y - kSpriteHeight / 2.0) / (kSpriteHeight / 2.0);
            // Below 1.0 inside the ellipse; the factor 1.6 on dx makes it narrower than the
            // sprite, reaching about 237 pixels either side of the centre instead of 300.
            const double radius = dx * dx * 1.6 + dy * dy;
            std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(y) * kSpriteWidth + x) * 4];
            // Outside pixels draw no noise, so the sequence inside depends on the ellipse's shape.
            if (radius >= 1.0) {
                continue;
            }
            const double shade = std::sin(x * 0.05) * 20 + std::cos(y * 0.03) * 25;
            pixel[0] = Clamp(200 + shade + noise.Next(4));
            pixel[1] = Clamp(150 + shade * 0.7 + noise.Next(4));
            pixel[2] = Clamp(130 + shade * 0.5 + noise.Next(4));
            // Opaque up to radius 0.6, then falling linearly to zero at 1.0: radius 0.8 gives 255
            // times 0.5, stored as 127.
            pixel[3] = radius < 0.6 ? 255 : Clamp(255 * (1.0 - radius) / 0.4);
        }
    }
    return pixels;
}

void WritePng(const std::string& path, int width, int height, int channels, const std::vector<std::uint8_t>& pixels)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by a long jump back to this setjmp, so a failure in any later libpng
    // call lands here too and ends the program.
    if (out == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    png_init_io(png, out);
    // Eight bits per sample; four channels become RGBA, any other count RGB.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
        channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // Each row starts width times channels bytes after the previous one, matching the tight
        // layout of MakePhoto and MakeSprite.
        png_write_row(png, pixels.data() + static_cast<std::size_t>(y) * width * channels);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

void Decode(IGraphicLoader& loader, const std::string& path, CSurface& surface)
{
    CFile file;
    // Open and Load both report failure by returning true; either one ends the program, so no
    // benchmark ever times a failed decode.
    if (file.Open(path) || loader.Load(&surface, file)) {
        std::fprintf(stderr, "cannot decode %s\n", path.c_str());
        std::exit(1);
    }
}

void RequireIdenticalPixels(const std::string& path)
{
    CPng png;
    CSpngLoader spng;
    CSurface expected;
    CSurface actual;
    Decode(png, path, expected);
    Decode(spng, path, actual);
    // CPng's surface is the reference; dimensions and pixel depth must match before one memcmp
    // covers all GetByteSize bytes from the first row.
    const bool same = expected.GetWidth() == actual.GetWidth() && expected.GetHeight() == actual.GetHeight() &&
        expected.GetPixelBits() == actual.GetPixelBits() &&
        std::memcmp(expected.GetRow(0), actual.GetRow(0), static_cast<std::size_t>(expected.GetByteSize())) == 0;
    if (!same) {
        std::fprintf(stderr, "the decoders disagree on %s\n", path.c_str());
        std::exit(1);
    }
}

// The two images in a temporary folder, removed at exit.
class CImages {
public:
    // Both images are written and checked for agreement before any benchmark can use them, so a
    // disagreement stops the program before anything is timed.
    CImages()
    {
        WritePng(GetPhoto(), kPhotoWidth, kPhotoHeight, 3, MakePhoto());
        WritePng(GetSprite(), kSpriteWidth, kSpriteHeight, 4, MakeSprite());
        RequireIdenticalPixels(GetPhoto());
        RequireIdenticalPixels(GetSprite());
    }

    std::string GetPhoto() const { return m_folder.GetPath("photo.png"); }
    std::string GetSprite() const { return m_folder.GetPath("sprite.png"); }

private:
    CScratchFolder m_folder {"navarel-png-bench-"};
};

const CImages& Images()
{
    // A function-local static: built on the first call from whichever benchmark runs first,
    // outside its timed loop, and destroyed at exit together with its folder.
    static const CImages images;
    return images;
}

template <class TLoader> void DecodeEach(benchmark::State& state, const std::string& path)
{
    TLoader loader;
    std::int64_t bytes = 0;
    // A fresh surface each iteration, so allocating its pixels is timed with the decode, while the
    // loader object is reused.
    for (auto _ : state) {
        CSurface surface;
        Decode(loader, path, surface);
        // Summed over iterations, so the reported throughput counts decoded surface bytes, not PNG
        // file bytes.
        bytes += surface.GetByteSize();
        // Keeps the decoded pixels observable so the decode cannot be optimised away.
        benchmark::DoNotOptimize(surface.GetRow(0));
    }
    state.SetBytesProcessed(bytes);
}

void PhotoLibpng(benchmark::State& state)
{
    DecodeEach<CPng>(state, Images().GetPhoto());
}
void PhotoLibspng(benchmark::State& state)
{
    DecodeEach<CSpngLoader>(state, Images().GetPhoto());
}
void SpriteLibpng(benchmark::State& state)
{
    DecodeEach<CPng>(state, Images().GetSprite());
}
void SpriteLibspng(benchmark::State& state)
{
    DecodeEach<CSpngLoader>(state, Images().GetSprite());
}

BENCHMARK(PhotoLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(PhotoLibspng)->Unit(benchmark::kMillisecond);
BENCHMARK(SpriteLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(SpriteLibspng)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs the four registered benchmarks.
BENCHMARK_MAIN();
