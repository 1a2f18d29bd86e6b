// Frames in which nothing on screen changes are neither drawn nor presented:
// whole scenarios run headless, each frame updated and then rendered as the
// main loop does, and the graphics count the frames they drew.

#include "LayerTestSupport.h"

#include "DISPLAY/CTweenRegistry.h"
#include "GRAPHICS/CGraphicContext.h"

#include <filesystem>
#include <string>

namespace navarel::test {
namespace {

class IdleFrames : public LayerEngineTest {
protected:
    IdleFrames()
    {
        const std::filesystem::path data(NAVAREL_TEST_DATA);
        std::filesystem::copy_file(data / "TEXT" / "NavarelText_16.rft", m_folder.GetPath() / "NavarelText_16.rft");
    }
    // The registry these frames advanced goes with the engine, so that the
    // next test starts with a fresh one and its own clock.
    ~IdleFrames() override
    {
        m_engine.reset();
        CTweenRegistry::DeleteInstance();
    }

    // Runs frames as the main loop does (tweens, engine, render), the keys
    // pressed in the first one; answers how many of them were drawn.
    int DrawnIn(int frames, std::initializer_list<int> pressed = {})
    {
        const std::uint64_t before = Graphics().GetRedrawCount();
        for (int frame = 0; frame < frames; ++frame) {
            CTweenRegistry::GetInstance().UpdateTweens(m_now + 17);
            Frame(frame == 0 ? pressed : std::initializer_list<int> {});
            Graphics().Render();
        }
        return static_cast<int>(Graphics().GetRedrawCount() - before);
    }
};

constexpr const char* Scene = "[lyc id=0 file=bg]\n"
                              "[lyc id=1 file=ring]\n"
                              "[lyprop id=1 left=40 top=30]\n"
                              "[flip]\n"
                              "[font face=NavarelText size=16 left=4 top=80 width=152 height=36]\n";

TEST_F(IdleFrames, StaticClickWaitDrawsNothingAfterTheFirstFrames)
{
    Write("main.iet", std::string(Scene) + "吾輩は猫である。[@]\n[stop]\n");
    Start();
    EXPECT_GT(DrawnIn(10), 0);
    ASSERT_EQ(State(), CNavarel::WaitState::ClickWait);
    EXPECT_EQ(DrawnIn(120), 0);
}

TEST_F(IdleFrames, ChangesDrawUntilThePictureStandsAgain)
{
    struct CCase {
        const char* name;
        // What the scenario does after the first click.
        const char* script;
        // Frames that follow the click, and how many of them are drawn.
        int frames;
        int drawn;
    };
    const CCase cases[] = {
        {"text printed", "名前はまだ無い。[@]\n", 30, 1},
        {"layer moved", "[lyprop id=1 left=60][flip][@]\n", 30, 1},
        {"layer deleted", "[lydel id=1][flip][@]\n", 30, 1},
        {"image layer made", "[lyc id=2 file=arrow][flip][@]\n", 30, 1},
        {"tween of 10 frames", "[lytween id=1 param=left from=0 to=100 msec=170][@]\n", 30, 11},
        {"timed wait", "[wait time=200][@]\n", 30, 0},
    };
    for (const CCase& test : cases) {
        Write("main.iet", std::string(Scene) + "吾輩は猫である。[@]\n" + test.script + "[stop]\n");
        Start();
        DrawnIn(10);
        ASSERT_EQ(State(), CNavarel::WaitState::ClickWait) << test.name;
        EXPECT_EQ(DrawnIn(1, {LeftButton}) + DrawnIn(test.frames - 1), test.drawn) << test.name;
        EXPECT_EQ(DrawnIn(60), 0) << test.name << ": idle again";
    }
}

TEST_F(IdleFrames, EngineWaitsForInputOnlyWhereNothingButInputMovesOn)
{
    struct CCase {
        const char* name;
        const char* script;
        bool waitingForInputOnly;
    };
    const CCase cases[] = {
        {"click wait with its text shown", "吾輩は猫である。[@]\n", true},
        {"stop", "[stop]\n", true},
        {"timed wait", "[wait time=100000]\n", false},
        {"timed wait a click may end", "[wait time=100000 input=1]\n", false},
        {"click wait with a Lua frame handler",
            "[lua]\nfunction tick(e) end\nfunction start(e) e:setEventHandler({onEnterFrame = 'tick'}) end\n[/lua]\n"
            "[calllua function=start]\n吾輩は猫である。[@]\n",
            false},
    };
    for (const CCase& test : cases) {
        Write("main.iet", std::string(Scene) + test.script + "[stop]\n");
        Start();
        DrawnIn(10);
        EXPECT_EQ(Engine().IsWaitingForInputOnly(), test.waitingForInputOnly) << test.name;
    }
}

}  // namespace
}  // namespace navarel::test
