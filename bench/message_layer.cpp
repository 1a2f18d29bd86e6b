// Message layers through the engine, headless in the software back end at
// 1280x720 over the demo's background (demo/ of the source tree):
//
// BM_PrintJapanesePage: a text block of 400 Japanese characters printed into
// the current message layer and laid out, every glyph picture cached: the
// path of one page of scenario text from the block to placed characters.
// BM_RenderBackground / BM_RenderBackgroundWithPage: Render of the same
// frame without text and with that page shown (each character one small
// layer); the difference is what a full page costs a frame.
#include "BenchGame.h"

#include "DISPLAY/CMatrix2D.h"
#include "ENGINE/CNavarel.h"
#include "ENGINE/CTextTags.h"
#include "GRAPHICS/CGraphicContext.h"
#include "PLATFORM/CIdleInputDevice.h"
#include "TEXT/CLinkableTextRenderer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

using namespace navarel;

constexpr int Width = 1280;
constexpr int Height = 720;

// 400 characters of Japanese prose: kanji, kana and punctuation.
std::string JapanesePage()
{
    const std::string sentence =
        "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
        "ニャーニャー泣いていた事だけは記憶している。";
    std::string page;
    std::size_t characters = 0;
    for (std::size_t position = 0; characters < 400; ++characters) {
        const auto lead = static_cast<unsigned char>(sentence[position]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        page.append(sentence, position, length);
        position = (position + length) % sentence.size();
    }
    return page;
}

// An engine in a temporary game folder holding the demo's background, its
// scenario showing the background and a message layer over most of the
// screen in the system's Japanese gothic face.
class CTextScene {
public:
    CTextScene()
    {
        const std::filesystem::path demo = std::filesystem::path(__FILE__).parent_path().parent_path() / "demo";
        std::filesystem::create_directories(m_folder);
        std::filesystem::copy_file(demo / "image" / "bg_field.jpg", m_folder / "bg_field.jpg");
        std::ofstream(m_folder / "main.iet")
            << "[lyc id=0 file=bg_field][flip]"
               "[font face=\"Noto Sans CJK JP\" size=24 rubysize=10 left=40 top=40 width=1200 height=640][stop]";
        m_game.emplace(CBenchGame::CSettings {.gameFolder = m_folder, .saveFolder = m_folder / "save"}, m_keys);
        if (!m_game->IsReady())
            return;
        Engine().Update(17);
        m_ready = Engine().GetState() == CNavarel::WaitState::Stopped;
    }
    ~CTextScene()
    {
        m_game.reset();
        std::filesystem::remove_all(m_folder);
    }
    CTextScene(const CTextScene&) = delete;
    CTextScene& operator=(const CTextScene&) = delete;

    bool IsReady() const { return m_ready; }
    CGraphicContext& Graphics() { return *Engine().GetGraphics(); }
    CLinkableTextRenderer& Layer() { return *Engine().GetText().GetCurrentLayer(); }
    // Prints the page as a scenario text block would be, and lays it out.
    void PrintPage(const CScriptBlock& block)
    {
        Layer().Clear();
        Engine().ExecuteBlock(block, Restoring::Yes);
        Layer().Layout();
    }
    // The page shown at once, as a click would finish it, and one frame's
    // update of the display.
    void ShowPage(const CScriptBlock& block)
    {
        PrintPage(block);
        Engine().GetText().ShowPendingText(CTextTags::Speed::Skip);
        Graphics().Update();
    }

private:
    CNavarel& Engine() { return m_game->Engine(); }

    std::filesystem::path m_folder =
        std::filesystem::temp_directory_path() / ("navarel-bench-text-" + std::to_string(::getpid()));
    platform::CIdleInputDevice m_keys {{Width, Height}};
    std::optional<CBenchGame> m_game;
    bool m_ready = false;
};

const CScriptBlock PageBlock(CScriptBlock::Type::Text, 1, JapanesePage());

void BM_PrintJapanesePage(benchmark::State& state)
{
    CTextScene scene;
    if (!scene.IsReady()) {
        state.SkipWithError("the text scene did not start");
        return;
    }
    // The first page draws and caches every picture.
    scene.PrintPage(PageBlock);
    for (auto _ : state)
        scene.PrintPage(PageBlock);
    state.counters["characters"] = scene.Layer().GetCharCount();
    state.counters["lines"] = scene.Layer().GetCurrentLine() + 1;
}

void RenderFrames(benchmark::State& state, bool withPage)
{
    CTextScene scene;
    if (!scene.IsReady()) {
        state.SkipWithError("the text scene did not start");
        return;
    }
    if (withPage)
        scene.ShowPage(PageBlock);
    scene.Graphics().Render();
    for (auto _ : state) {
        // A frame in which nothing changed is not drawn at all.
        scene.Graphics().RequestRedraw();
        scene.Graphics().Render();
    }
    state.counters["characters"] = scene.Layer().GetCharCount();
}

void BM_RenderBackground(benchmark::State& state)
{
    RenderFrames(state, false);
}

void BM_RenderBackgroundWithPage(benchmark::State& state)
{
    RenderFrames(state, true);
}

}  // namespace

BENCHMARK(BM_PrintJapanesePage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderBackground)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderBackgroundWithPage)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
