// Text: glyph pictures drawn cold (FreeType source, composition, atlas)
// against raw FreeType rendering of the same characters, cached pictures,
// and the layout of a full page of Japanese text with ruby.
#include "DISPLAY/CMatrix2D.h"
#include "FILE/CFile.h"
#include "GRAPHICS/CLayerFactory.h"
#include "GRAPHICS/CSurfaceFactory.h"
#include "PLATFORM/SystemFonts.h"
#include "TEXT/CFontRenderer.h"
#include "TEXT/CFreeTypeFont.h"
#include "TEXT/CLinkableTextRenderer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

using namespace navarel;

constexpr int kGlyphSize = 24;
constexpr int kColdCharacters = 500;

std::string JapaneseFontPath()
{
    platform::CSystemFontFile file;
    if (platform::FindSystemFont("Noto Sans CJK JP", true, false, false, file))
        return {};
    return file.path;
}

// 500 common ideographs the font has, as UTF-16 codes.
std::vector<std::uint16_t> ColdCharacters(FT_Face face)
{
    std::vector<std::uint16_t> codes;
    for (std::uint32_t c = 0x4E00; c < 0x9FA0 && codes.size() < kColdCharacters; c += 3) {
        if (FT_Get_Char_Index(face, c) != 0)
            codes.push_back(static_cast<std::uint16_t>(c));
    }
    return codes;
}

struct CFontSetup {
    CSurfaceFactory surfaces;
    std::shared_ptr<CFreeTypeFont> source = std::make_shared<CFreeTypeFont>(std::make_shared<CFileFactory>());
    std::shared_ptr<CFontRenderer> fonts;

    explicit CFontSetup(const std::string& path)
    {
        fonts = std::make_shared<CFontRenderer>(std::vector<std::shared_ptr<CFont>> {source}, &surfaces);
        fonts->SetCharset(2);
        if (fonts->SetFont(path, 128, kGlyphSize, false, false, false, false))
            fonts.reset();
    }
};

// Each iteration draws the 500 characters in a colour not drawn before, so
// every picture is new, and renders the same characters with FreeType alone
// (FT_Load_Char with FT_LOAD_RENDER); the counter "ratio" is the engine's
// rate over FreeType's.
void ColdGlyphsAgainstRawFreeType(benchmark::State& state)
{
    const std::string path = JapaneseFontPath();
    CFontSetup setup(path);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (!setup.fonts || FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        state.SkipWithError("no Japanese font installed");
        return;
    }
    FT_Size_RequestRec request {};
    request.type = FT_SIZE_REQUEST_TYPE_CELL;
    request.height = kGlyphSize * 64;
    FT_Request_Size(face, &request);
    const std::vector<std::uint16_t> codes = ColdCharacters(face);
    double engineSeconds = 0;
    double rawSeconds = 0;
    std::uint32_t color = 1;
    const auto timeEngine = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (const std::uint16_t code : codes)
            benchmark::DoNotOptimize(setup.fonts->RenderGlyph(code, color, 0, 0));
        engineSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const auto timeRaw = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (const std::uint16_t code : codes) {
            FT_Load_Char(face, code, FT_LOAD_RENDER);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
        rawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // The order alternates, so that neither side always finds the font's
    // outlines warm in the processor's caches.
    for (auto _ : state) {
        if (color % 2 == 0) {
            timeEngine();
            timeRaw();
        } else {
            timeRaw();
            timeEngine();
        }
        ++color;
    }
    const double glyphs = static_cast<double>(codes.size()) * static_cast<double>(state.iterations());
    state.counters["engine_glyphs_per_s"] = glyphs / engineSeconds;
    state.counters["freetype_glyphs_per_s"] = glyphs / rawSeconds;
    state.counters["ratio"] = rawSeconds / engineSeconds;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(ColdGlyphsAgainstRawFreeType)->Iterations(20)->Unit(benchmark::kMillisecond);

void WarmGlyph(benchmark::State& state)
{
    CFontSetup setup(JapaneseFontPath());
    if (!setup.fonts) {
        state.SkipWithError("no Japanese font installed");
        return;
    }
    benchmark::DoNotOptimize(setup.fonts->RenderGlyph(0x3042, 0xFFFFFF, 0, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.fonts->RenderGlyph(0x3042, 0xFFFFFF, 0, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(WarmGlyph);

// A page of 400 characters, 40 of them under ruby, laid out from scratch
// with every picture already cached: clearing, feeding and placing.
void LayoutFullPage(benchmark::State& state)
{
    const std::string path = JapaneseFontPath();
    CFontSetup setup(path);
    if (!setup.fonts) {
        state.SkipWithError("no Japanese font installed");
        return;
    }
    CLayerFactory layers(nullptr, nullptr);
    CLinkableTextRenderer renderer(setup.fonts, &layers, &setup.surfaces);
    renderer.SetCharset(2);
    CTextProperty property;
    property.face = property.rubyface = path;
    property.width = 800;
    property.height = 600;
    renderer.SetProperty(property);
    // 36 runs of ten characters and 40 blocks of one base character under two
    // ruby characters: 400 base characters.
    const std::string run = "吾輩は猫である名前は";
    const auto fill = [&] {
        for (int i = 0; i < 36; ++i) {
            renderer.Print(run.c_str());
            if (i % 9 == 0) {
                for (int r = 0; r < 10; ++r)
                    renderer.AddText("猫", "ねこ");
            }
        }
    };
    fill();
    renderer.Layout();
    int characters = 0;
    for (auto _ : state) {
        renderer.Clear();
        fill();
        renderer.Layout();
        characters = renderer.GetCharCount();
    }
    state.counters["characters"] = characters;
    state.counters["lines"] = renderer.GetCurrentLine() + 1;
}
BENCHMARK(LayoutFullPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
