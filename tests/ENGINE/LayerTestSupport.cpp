#include "LayerTestSupport.h"

#include "FILE/CFile.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSurface.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace navarel::test {

namespace {

bool UpdatingGoldens()
{
    const char* update = std::getenv("NAVAREL_UPDATE_GOLDENS");
    return update && std::strcmp(update, "1") == 0;
}

bool WritePng(ISurface& frame, const std::filesystem::path& path)
{
    CPngOutputBuffer png;
    if (CPng().Save(&frame, png, 9))
        return true;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data.get()), static_cast<std::streamsize>(png.size));
    return !out;
}

bool ReadPng(const std::filesystem::path& path, CSurface& surface)
{
    CFile file;
    if (file.Open(path.string()))
        return true;
    return CPng().Load(&surface, file);
}

}  // namespace

std::filesystem::path LayerTestData()
{
    return std::filesystem::path(NAVAREL_TEST_DATA) / "ENGINE" / "layers";
}

void ExpectGoldenFrame(ISurface& frame, const std::string& name)
{
    const std::filesystem::path golden = LayerTestData() / "goldens" / (name + ".png");
    if (UpdatingGoldens()) {
        EXPECT_FALSE(WritePng(frame, golden)) << golden;
        return;
    }
    CSurface expected;
    ASSERT_FALSE(ReadPng(golden, expected)) << "no golden " << golden << " (NAVAREL_UPDATE_GOLDENS=1 writes it)";
    ASSERT_EQ(frame.GetWidth(), expected.GetWidth()) << name;
    ASSERT_EQ(frame.GetHeight(), expected.GetHeight()) << name;
    ASSERT_EQ(frame.GetBytesPerPixel(), 4) << name;
    ASSERT_EQ(expected.GetBytesPerPixel(), 4) << name;
    frame.Lock();
    int differing = 0;
    int firstX = 0;
    int firstY = 0;
    for (int y = 0; y < frame.GetHeight(); ++y) {
        const std::uint8_t* actualRow = frame.GetRow(y);
        const std::uint8_t* expectedRow = expected.GetRow(y);
        for (int x = 0; x < frame.GetWidth(); ++x) {
            if (std::memcmp(actualRow + x * 4, expectedRow + x * 4, 3) == 0)
                continue;
            if (differing++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    }
    const std::uint32_t actualPixel = frame.GetPixel(CPoint(firstX, firstY)) & 0xFFFFFFu;
    frame.Unlock();
    if (differing == 0)
        return;
    const std::filesystem::path kept =
        std::filesystem::temp_directory_path() / "navarel-golden-mismatches" / (name + ".png");
    WritePng(frame, kept);
    ADD_FAILURE() << name << ": " << differing << " pixels differ from " << golden << ", the first at (" << firstX
                  << ", " << firstY << "): 0x" << std::hex << actualPixel << " instead of 0x"
                  << (expected.GetPixel(CPoint(firstX, firstY)) & 0xFFFFFFu) << std::dec << "; the frame is kept in "
                  << kept;
}

void ExpectGoldenFrame(const std::filesystem::path& png, const std::string& name)
{
    CSurface frame;
    ASSERT_FALSE(ReadPng(png, frame)) << "no screenshot " << png;
    ExpectGoldenFrame(frame, name);
}

LayerEngineTest::LayerEngineTest()
{
    Configure("ini.Width", GameWidth);
    Configure("ini.Height", GameHeight);
    for (const auto& entry : std::filesystem::directory_iterator(LayerTestData())) {
        if (entry.path().extension() == ".png")
            std::filesystem::copy_file(entry.path(), m_folder.GetPath() / entry.path().filename());
    }
    OpenWindow(GameWidth, GameHeight);
}

void LayerEngineTest::OpenWindow(int width, int height)
{
    m_engine.reset();
    m_window = std::make_unique<CGameWindow>(*m_platform);
    EXPECT_FALSE(m_window->Create(CWindow::Centred, CWindow::Centred, width, height, 1, "NavarelTest", "",
        platform::style::FixedFrame, 1, nullptr));
}

CGraphicContext& LayerEngineTest::Graphics()
{
    CGraphicContext* graphics = Engine().GetGraphics();
    EXPECT_NE(graphics, nullptr);
    return *graphics;
}

std::shared_ptr<CNavarelLayer> LayerEngineTest::Layer(const std::string& id)
{
    std::shared_ptr<CNavarelLayer> node;
    (void)Graphics().GetRoot()->FindLayer(id, node);
    return node;
}

std::unique_ptr<ISurface> LayerEngineTest::RenderFrame()
{
    Graphics().Render();
    auto shot = std::make_unique<CSurface>();
    Graphics().GetRenderer().CaptureScreen(shot.get());
    return shot;
}

}  // namespace navarel::test
