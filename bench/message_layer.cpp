// Message layers through the engine, headless in the software back end at
// 1280x720 over the demo's background (demo/ of the source tree):
//
// BM_PrintJapanesePage: a text block of 400 Japanese characters printed into
// the current message layer and laid out, every glyph picture cached: the
// path of one page of scenario text from the block to placed characters.
// BM_RenderBackground / BM_RenderBackgroundWithPage: Render of the same
// frame without text and with that page shown (each character one small
// layer); the difference is what a full page costs a frame.
#include "APPLICATION/CDynamicVariables.h"
#include "APPLICATION/CGameWindow.h"
#include "APPLICATION/CInput.h"
#include "DISPLAY/CMatrix2D.h"
#include "ENGINE/CNavarel.h"
#include "ENGINE/CTextTags.h"
#include "GRAPHICS/CGraphicContext.h"
#include "PLATFORM/CIdleInputDevice.h"
#include "PLATFORM/IPlatform.h"
#include "PLATFORM/Platform.h"
#include "PLATFORM/WindowStyle.h"
#include "TEXT/CLinkableTextRenderer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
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
        CDynamicVariables& configuration = CDynamicVariables::GetInstance();
        configuration.Set("ini.Boot", "main.iet");
        configuration.Set("ini.Charset", "UTF-8");
        configuration.Set("ini.Width", Width);
        configuration.Set("ini.Height", Height);
        configuration.Set("ini.DebugMode", 0);
        configuration.Set("GameDataPath", m_folder.string());
        configuration.Set("SaveDataPath", (m_folder / "save").string());
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
        std::string error;
        m_platform = platform::CreatePlatform({.m_kind = platform::PlatformKind::Headless}, error);
        m_window = std::make_unique<CGameWindow>(*m_platform);
        if (m_window->Create(CWindow::Centred, CWindow::Centred, Width, Height, 1, "NavarelBench", "",
                platform::style::FixedFrame, 1, nullptr))
            return;
        m_engine = std::make_unique<CNavarel>(*m_window, m_input, ReadSystemSettings(configuration));
        if (!m_engine->GetGraphics() || m_engine->Boot())
            return;
        m_engine->Update(17);
        m_ready = m_engine->GetState() == CNavarel::WaitState::Stopped;
    }
    ~CTextScene()
    {
        m_engine.reset();
        m_window.reset();
        CDynamicVariables::DeleteInstance();
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
    }
    CTextScene(const CTextScene&) = delete;
    CTextScene& operator=(const CTextScene&) = delete;

    bool IsReady() const { return m_ready; }
    CGraphicContext& Graphics() { return *m_engine->GetGraphics(); }
    CLinkableTextRenderer& Layer() { return *m_engine->GetText().GetCurrentLayer(); }
    // Prints the page as a scenario text block would be, and lays it out.
    void PrintPage(const CScriptBlock& block)
    {
        Layer().Clear();
        m_engine->ExecuteBlock(block, Restoring::Yes);
        Layer().Layout();
    }
    // The page shown at once, as a click would finish it, and one frame's
    // update of the display.
    void ShowPage(const CScriptBlock& block)
    {
        PrintPage(block);
        m_engine->GetText().ShowPendingText(CTextTags::Speed::Skip);
        Graphics().Update();
    }

private:
    std::filesystem::path m_folder =
        std::filesystem::temp_directory_path() / ("navarel-bench-text-" + std::to_string(::getpid()));
    std::filesystem::path m_previous;
    std::unique_ptr<platform::IPlatform> m_platform;
    std::unique_ptr<CGameWindow> m_window;
    platform::CIdleInputDevice m_keys {{Width, Height}};
    CInput m_input {m_keys};
    std::unique_ptr<CNavarel> m_engine;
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
    for (auto _ : state)
        scene.Graphics().Render();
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
