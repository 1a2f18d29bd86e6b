/*
 * Tests scanning the script ahead for images its next tags will load, and having the decode
 * queue's workers put them in the surface cache before those tags run. The fixture copies images
 * from the PNG suite test data under game names and gives the cache 1 MiB. WaitForWorkers blocks
 * until the queue is idle, so the counts checked after it are fixed. The scan stops where the
 * script's course cannot be known ahead.
 */
#include "ENGINE/CDecodeAhead.h"
#include "EngineTestSupport.h"
#include "GRAPHICS/CDecodeQueue.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CSurfaceManager.h"
#include "support/TemporaryGameFolder.h"

namespace navarel::test {
namespace {

const std::string kPngSuite = std::string(NAVAREL_TEST_DATA) + "/GRAPHICS/pngsuite/";

class DecodeAhead : public EngineTest {
protected:
    DecodeAhead()
    {
        for (const auto& [name, source] : {std::pair {"bg1.png", "basn6a08.png"}, {"bg2.png", "basn2c08.png"},
                 {"chara.png", "basn4a08.png"}, {"rule.png", "basn0g08.png"}, {"mask.png", "basn0g04.png"}}) {
            Write(name, TemporaryGameFolder::ReadFile(kPngSuite + source));
        }
        Configure("ini.SurfaceCacheSize", 1 << 20);
    }

    CSurfaceManager& Cache() { return Engine().GetGraphics()->GetSurfaceManager(); }
    void WaitForWorkers() { Cache().GetDecodeQueue()->WaitUntilIdle(); }
};

TEST_F(DecodeAhead, TheNextTagsImagesAreFoundUpToWhereTheScriptsCourseIsUnknown)
{
    const struct {
        const char* script;
        std::vector<std::string> images;
    } cases[] = {
        // Files and masks of "lyc" and "anime", rule images of "trans" type
        // 2, each once; stepping passes labels, text and other tags.
        {"[lyc id=a file=bg1.png mask=mask.png]\n*label\n「夕方」[anime id=b mode=init file=chara]"
         "[trans type=2 rule=rule.png][trans type=1 rule=other.png][lyc id=c file=bg1.png]",
            {"bg1.png", "mask.png", "chara", "rule.png"}},
        // An expression is only known when its tag runs.
        {"[lyc id=a file=$t.name][lyc id=b file=bg2.png]", {"bg2.png"}},
        // A wait ends the stretch, and so does anything that changes the
        // course: a jump, a condition, a loop, the end of a call.
        {"[lyc id=a file=bg1.png]@[lyc id=b file=bg2.png]", {"bg1.png"}},
        {"[lyc id=a file=bg1.png][wait time=100][lyc id=b file=bg2.png]", {"bg1.png"}},
        {"[lyc id=a file=bg1.png][jump label=x][lyc id=b file=bg2.png]", {"bg1.png"}},
        {"[if estimate=1][lyc id=b file=bg2.png][/if]", {}},
        {"[lyc id=a file=bg1.png][return][lyc id=b file=bg2.png]", {"bg1.png"}},
    };
    // Each case boots a fresh engine and scans from its start; "chara" is listed as written,
    // without an extension.
    for (const auto& c : cases) {
        Write("main.iet", c.script);
        Start();
        CDecodeAhead scan(Engine(), nullptr);
        EXPECT_EQ(scan.FindUpcomingImages(), c.images) << c.script;
    }
}

TEST_F(DecodeAhead, ASceneChangeAfterAClickWaitFindsItsImagesDecoded)
{
    Write("main.iet",
        "[lyc id=bg file=bg1.png][flip]@"
        "[lyc id=bg file=bg2.png][lyc id=chara file=chara mask=mask.png][trans type=2 rule=rule.png time=100]@");
    Start();
    WaitForWorkers();
    Frame();
    ASSERT_EQ(State(), CNavarel::WaitState::ClickWait);
    // The workers decoded the boot scene, so the tags decoded nothing themselves.
    EXPECT_EQ(Cache().GetCallerDecodeCount(), 0u) << "the boot scene was decoded by the workers";

    Frame();
    // One frame into the wait, all four images of the next scene are queued: bg2.png, chara,
    // mask.png and rule.png.
    EXPECT_EQ(Cache().GetDecodeQueue()->GetOutstandingCount(), 4u)
        << "the next scene is asked for a frame after the wait started";
    WaitForWorkers();
    Frame();
    EXPECT_EQ(Cache().GetCached().size(), 4u) << "the next scene waits in the cache";
    EXPECT_EQ(Frame({LeftButton}), "");
    // The click starts the transition, and the tags take their images from the cache, so bg2.png,
    // chara and mask.png are now in use.
    EXPECT_EQ(State(), CNavarel::WaitState::Transition);
    EXPECT_EQ(Cache().GetCallerDecodeCount(), 0u) << "the tags decoded nothing themselves";
    for (const char* name : {"bg2.png", "chara", "mask.png"}) {
        EXPECT_EQ(Cache().GetInUse().count(name), 1u) << name;
    }
}

TEST_F(DecodeAhead, ABrokenImageDecodedAheadIsReportedAtItsTag)
{
    // The first 100 bytes of a valid PNG make a truncated file.
    Write("broken.png", TemporaryGameFolder::ReadFile(kPngSuite + "basn6a08.png").substr(0, 100));
    Write("main.iet", "@[lyc id=bg file=broken.png]@");
    Start();
    Frame();
    ASSERT_EQ(State(), CNavarel::WaitState::ClickWait);
    Frame();
    ASSERT_TRUE(Cache().GetDecodeQueue()->Has("broken.png"));
    WaitForWorkers();
    EXPECT_EQ(Frame(), "") << "a failed decode ahead says nothing";
    // The error waits until the tag runs, and is logged there as a file that is missing or in an
    // unsupported format.
    EXPECT_EQ(Frame({LeftButton}),
        "main.iet(1): [lyc file=\"broken.png\"] 指定されたファイルは見つからないか、非対応形式です。\n");
}

}  // namespace
}  // namespace navarel::test
