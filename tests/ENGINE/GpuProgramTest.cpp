// The program on a display: which renderer draws, and what it logs about
// it. Each test runs the built program on a private X server (OpenGL on
// Mesa's software rasteriser) with the virtual clock.

#include "LayerTestSupport.h"

#include "support/RunCommand.h"
#include "support/XvfbDisplay.h"

#include <filesystem>
#include <string>

namespace navarel::test {
namespace {

class GpuProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string reason = XvfbDisplay::Start();
        if (!reason.empty())
            GTEST_SKIP() << "no X server: " << reason;
        XvfbDisplay::SkipLeakCheckOfPrograms();
        for (const auto& entry : std::filesystem::directory_iterator(LayerTestData())) {
            if (entry.path().extension() == ".png")
                std::filesystem::copy_file(entry.path(), m_folder.GetPath() / entry.path().filename());
        }
        m_folder.WriteFile("system.ini", "[WINDOWS]\nWIDTH=160\nHEIGHT=120\nCHARSET=UTF-8\nSAVEPATH=save\n");
        // The golden "positions" of the layer games.
        m_folder.WriteFile("main.iet",
            "[lyc id=0 file=bg]\n"
            "[lyc id=10 file=tile]\n[lyprop id=10 left=40 top=30]\n"
            "[lyc id=2 file=arrow]\n[lyprop id=2 left=30 top=20]\n"
            "[lyc id=b file=arrow]\n[lyprop id=b left=-15 top=-10]\n"
            "[lyc id=c file=arrow]\n[lyprop id=c left=135 top=100]\n"
            "[flip]\n[@]\n");
    }

    // Runs the game for a few frames with the log at level 3 and a
    // screenshot of frame 5; environment is put before the command.
    CommandResult Run(const std::string& environment, const std::string& gameArguments)
    {
        const CommandResult result = RunCommand(environment + " " + std::string(NAVAREL_PROGRAM) +
            " --virtual-clock --debug=3 --frames=6 --game=" + ShellQuoted(m_folder.GetPath().string()) +
            " --screenshot=5:" + ShellQuoted(Shot().string()) + gameArguments);
        EXPECT_EQ(result.status, 0) << result.errors;
        return result;
    }
    std::filesystem::path Shot() const { return m_folder.GetPath() / "shot.png"; }

    TemporaryGameFolder m_folder;
};

TEST_F(GpuProgram, OpenGlDrawsAndTheLogSaysSo)
{
    const CommandResult result = Run("", "");
    EXPECT_NE(result.output.find("renderer: OpenGL 3.3 core on "), std::string::npos) << result.output;
    // The GPU frame differs from the software golden by 1 at most.
    ExpectGoldenFrame(Shot(), "positions", FrameRenderer::Gpu);
}

TEST_F(GpuProgram, WithoutUsableOpenGlTheSoftwareRendererDraws)
{
    // A driver that offers only OpenGL 3.0: no context of the version needed.
    const CommandResult result = Run("MESA_GL_VERSION_OVERRIDE=3.0", "");
    EXPECT_NE(result.output.find("renderer: software (the GPU renderer could not start: "), std::string::npos)
        << result.output;
    ExpectGoldenFrame(Shot(), "positions", FrameRenderer::Software);
}

TEST_F(GpuProgram, FsrForcesTheSoftwareRenderer)
{
    const CommandResult result = Run("", " -fsr");
    EXPECT_NE(result.output.find("renderer: software (forced)"), std::string::npos) << result.output;
    ExpectGoldenFrame(Shot(), "positions", FrameRenderer::Software);
}

}  // namespace
}  // namespace navarel::test
