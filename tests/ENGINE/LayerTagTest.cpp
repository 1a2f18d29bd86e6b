/*
 * Runs the layer tags (lyc, lyprop, lyedit, lydel) in-process through LayerEngineTest and checks
 * their effects. Each test writes a script, starts the engine, runs it with RunToEnd or Frame, and
 * then inspects the log, the layer tree found through Layer(), the surface cache or the save
 * data's layer recipes. Errors are expected as log lines carrying the file and line. A closing
 * debugprint shows that the script went on after them. The helpers build a one-colour PNG, a tag
 * block like those the engine parses, and a display object that is not a layer.
 */
#include "LayerTestSupport.h"

#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSurface.h"
#include "GRAPHICS/CSurfaceManager.h"
#include "GRAPHICS/ILayerFactory.h"
#include "SAVE/CSaveData.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace navarel::test {
namespace {

using LayerTags = LayerEngineTest;

// A PNG file of one colour; large ones stay small on disk.
std::string SolidPng(int width, int height)
{
    // Init and CPng::Save return false on success, so both are expected false here.
    CSurface surface;
    EXPECT_FALSE(surface.Init(width, height, ISurface::PIXEL_BITS_32, 0));
    surface.Lock();
    for (int y = 0; y < height; ++y)
        std::fill_n(surface.GetRow(y), static_cast<std::size_t>(width) * 4, std::uint8_t {0x80});
    surface.Unlock();
    CPngOutputBuffer png;
    EXPECT_FALSE(CPng().Save(&surface, png, 1));
    // Copies the encoder's buffer into a string so that Write can put it in the game folder.
    return std::string(reinterpret_cast<const char*>(png.data.get()), png.size);
}

// Builds a tag block as the parser would. Recipes can then be compared with EXPECT_EQ, and tags
// can be executed directly. The line is the script line the block reports.
CScriptBlock Tag(std::string name, CScriptBlock::CParams params, std::int32_t line)
{
    return CScriptBlock(CScriptBlock::Type::Tag, line, std::move(name), std::move(params));
}

// A display object that is not a layer, as interface objects are.
class CPlainObject : public CDisplayObject {
public:
    // With copyValues the clone copies this object's values; without it, the clone is a default
    // object.
    std::shared_ptr<IDisplayObject> Clone(bool copyValues) const override
    {
        return copyValues ? std::make_shared<CPlainObject>(*this) : std::make_shared<CPlainObject>();
    }
};

TEST_F(LayerTags, EveryErrorIsReportedWithFileAndLineAndTheScriptGoesOn)
{
    Configure("ini.DebugLevel", 2);
    Write("main.iet",
        "[lyc id=0 file=bg]\n"
        "[lyc id=a file=missing]\n"
        "[lyc id=a file=arrow mask=mask_colour]\n"
        "[lyc id=a file=arrow mask=nomask]\n"
        "[lyprop id=none left=1]\n"
        "[lydrag id=none]\n"
        "[lyedit id=none mode=negative]\n"
        "[lyc id=g.x file=arrow]\n"
        "[lyedit id=g mode=negative]\n"
        "[lyedit id=raw mode=negative]\n"
        "[lyprop id=~none left=1]\n"
        "[debugprint data=goes-on]\n");
    Start();
    // A layer whose surface has no pixels to reach.
    std::shared_ptr<ILayer> raw = Graphics().GetLayerFactory().Create();
    raw->SetSurface(std::make_shared<CSurface>());
    Graphics().GetRoot()->SetChild("raw", std::make_shared<CNavarelLayer>(raw, nullptr));

    EXPECT_EQ(RunToEnd(),
        "main.iet(2): [lyc file=\"missing\"] 指定されたファイルは見つからないか、非対応形式です。\n"
        "main.iet(3): [lyc mask=\"mask_colour\"] 指定されたファイルは見つからないか、非対応形式です。\n"
        "main.iet(4): [lyc mask=\"nomask\"] 指定されたファイルは見つからないか、非対応形式です。\n"
        "main.iet(5): [lyprop id=\"none\"] 指定されたレイヤーが見つかりません。\n"
        "main.iet(6): [lydrag id=\"none\"] 指定されたレイヤーが見つかりません。\n"
        "main.iet(7): [lyedit id=\"none\"] 指定されたレイヤーが見つかりません。\n"
        "main.iet(9): [lyedit id=\"g\"] このレイヤーにはサーフェイスがありません。\n"
        "main.iet(10): [lyedit id=\"raw\"] このレイヤーはピクセル操作できません。lycタグで useclickablethreshold を 1 "
        "にしないとピクセル操作できません。\n"
        "main.iet(12): debugprint goes-on\n");

    EXPECT_EQ(Layer("a"), nullptr) << "failed lyc creates nothing";
    // Every failed attempt gave back what it took from the cache.
    const CSurfaceManager& cache = Graphics().GetSurfaceManager();
    EXPECT_EQ(cache.GetUserCount(cache.GetInUse().at("arrow").get()), 1);
    EXPECT_FALSE(cache.GetInUse().contains("mask_colour"));
}

TEST_F(LayerTags, LycCentresTheAnchorAndKeepsTheOldLayerWhenItFails)
{
    Write("main.iet",
        "[lyc id=b file=bar]\n"
        "[lyprop id=b left=7]\n"
        "[lyc id=b file=missing]\n"
        "[lyc id=b file=arrow mask=mask_colour]\n"
        "[lyc id=m file=arrow mask=mask_small]\n"
        "[lyc id=n file=arrow mask=mask]\n");
    Start();
    RunToEnd();
    const auto bar = Layer("b");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetWidth(), 101);
    EXPECT_EQ(bar->GetAnchorX(), 50);
    EXPECT_EQ(bar->GetAnchorY(), 10);
    EXPECT_EQ(bar->GetBackHolder()->GetLeft(), 7);
    EXPECT_EQ(bar->GetBackHolder()->GetXScale(), 65536) << "lyc sets nothing but the anchor";

    ASSERT_NE(Layer("m"), nullptr);
    // mask_small is loaded, found to differ in size from arrow, and then released. It neither
    // masks the layer nor stays in use.
    EXPECT_EQ(Layer("m")->GetMask(), nullptr) << "a mask of another size is left out";
    EXPECT_FALSE(Graphics().GetSurfaceManager().GetInUse().contains("mask_small"));
    ASSERT_NE(Layer("n"), nullptr);
    EXPECT_NE(Layer("n")->GetMask(), nullptr);
}

// Frame() runs the script up to the first [@], and each LeftButton frame passes one wait. Tags
// change the back state, read through GetBackHolder, and only flip copies it to the front, which
// GetLeft and GetFrontChildren read. After the first click, flip has shown left 5 while left 9 is
// already staged behind it.
TEST_F(LayerTags, EditsWaitForFlip)
{
    Write("main.iet",
        "[lyc id=a file=arrow]\n"
        "[lyprop id=a left=5]\n"
        "[@]\n"
        "[flip]\n"
        "[lyprop id=a left=9]\n"
        "[@]\n"
        "[flip]\n");
    Start();
    Frame();
    EXPECT_TRUE(Graphics().GetRoot()->GetFrontChildren().empty());
    ASSERT_NE(Layer("a"), nullptr);
    Frame({LeftButton});
    EXPECT_EQ(Graphics().GetRoot()->GetFrontChildren().size(), 1u);
    EXPECT_EQ(Layer("a")->GetLeft(), 5);
    EXPECT_EQ(Layer("a")->GetBackHolder()->GetLeft(), 9);
    Frame({LeftButton});
    EXPECT_EQ(Layer("a")->GetLeft(), 9);
}

// The ~ prefix addresses the interface object registered under that name. The slider is registered
// after Start so the script finds it. rotate=370 is stored as 10. On the root, lyprop takes left
// and alpha but not draggable.
TEST_F(LayerTags, LypropSetsScriptAlphaHitThresholdDraggingAndTheRoot)
{
    Write("main.iet",
        "[lyc id=a file=arrow]\n"
        "[lyprop id=a alpha=100 clickablethreshold=50 draggable=1]\n"
        "[lyprop id=! left=30 alpha=120 draggable=1]\n"
        "[lyprop id=~slider left=12 rotate=370]\n");
    Start();
    auto slider = std::make_shared<CPlainObject>();
    Graphics().GetInterfaceObjects()["slider"].object = slider;
    RunToEnd();
    const auto layer = Layer("a");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetScriptAlpha(), 100);
    EXPECT_EQ(layer->GetBackHolder()->GetAlpha(), 100);
    EXPECT_EQ(layer->GetClickableThreshold(), 50);
    EXPECT_TRUE(layer->GetDraggable());
    EXPECT_EQ(layer->GetBackLayer()->GetClickableThreshold(), 50) << "both states take the layer settings";

    const auto& root = Graphics().GetRoot();
    EXPECT_EQ(root->GetScriptAlpha(), 120);
    EXPECT_EQ(root->GetBackHolder()->GetLeft(), 30);
    EXPECT_EQ(root->GetLeft(), 0) << "the root is staged like every group";
    EXPECT_FALSE(root->GetDraggable());

    EXPECT_EQ(slider->GetLeft(), 12) << "interface objects change at once";
    EXPECT_EQ(slider->GetRotate(), 10);
}

TEST_F(LayerTags, RecipesFollowTheTags)
{
    Write("main.iet",
        "[lyc id=a file=arrow]\n"
        "[lyprop id=a left=1 alpha=10]\n"
        "[lyprop id=a left=5 top=7]\n"
        "[lyedit id=a mode=negative]\n"
        "[lyedit id=a mode=other]\n"
        "[lyc id=g.x file=arrow]\n"
        "[lyc id=g.sub.y file=bar]\n"
        "[lyprop id=g left=3]\n"
        "[lyprop id=g.sub left=4]\n"
        "[lydel id=g]\n"
        "[lyprop id=! alpha=200]\n"
        "[lyc id=b file=bar]\n"
        "[lyprop id=b left=2]\n"
        "[lyc id=b file=tile]\n");
    Start();
    RunToEnd();
    const CLayerRecipes expected {
        {"!", {Tag("lyprop", {{"id", "!"}, {"alpha", "200"}}, 11)}},
        {"a",
            {Tag("lyc", {{"id", "a"}, {"file", "arrow"}}, 1),
                Tag("lyprop", {{"id", "a"}, {"left", "5"}, {"alpha", "10"}, {"top", "7"}}, 2),
                Tag("lyedit", {{"id", "a"}, {"mode", "negative"}}, 4),
                Tag("lyedit", {{"id", "a"}, {"mode", "other"}}, 5)}},
        {"b", {Tag("lyc", {{"id", "b"}, {"file", "tile"}}, 14)}},
    };
    EXPECT_EQ(Engine().GetSaveData().GetLayerRecipes(), expected);
    EXPECT_EQ(Layer("g"), nullptr);
}

// With Restoring::Yes the tags still change the layers: r exists at left 3 and a is gone. The
// recipes stay as the script left them, so r has none and a keeps its own.
TEST_F(LayerTags, NothingIsRecordedWhileRestoring)
{
    Write("main.iet", "[lyc id=a file=arrow]\n");
    Start();
    RunToEnd();
    using Restoring = CNavarel::Restoring;
    Engine().ExecuteBlock(Tag("lyc", {{"id", "r"}, {"file", "bar"}}, 1), Restoring::Yes);
    Engine().ExecuteBlock(Tag("lyprop", {{"id", "r"}, {"left", "3"}}, 2), Restoring::Yes);
    Engine().ExecuteBlock(Tag("lyedit", {{"id", "r"}, {"mode", "negative"}}, 3), Restoring::Yes);
    Engine().ExecuteBlock(Tag("lydel", {{"id", "a"}}, 4), Restoring::Yes);
    ASSERT_NE(Layer("r"), nullptr);
    EXPECT_EQ(Layer("r")->GetBackHolder()->GetLeft(), 3);
    EXPECT_EQ(Layer("a"), nullptr);
    const CLayerRecipes expected {{"a", {Tag("lyc", {{"id", "a"}, {"file", "arrow"}}, 1)}}};
    EXPECT_EQ(Engine().GetSaveData().GetLayerRecipes(), expected);
}

// Layers a and b load ring once and share the surface, so editing through a shows in b. Both
// tested pixels had the colour 0x28C850. Negative subtracts each colour channel from 255 and keeps
// alpha: 0xFF28C850 becomes 0xFFD737AF, and the corner keeps its alpha 0x64. A transparent pixel
// stays at alpha 0.
TEST_F(LayerTags, LyeditNegativeChangesTheSharedSurfaceButNotItsAlpha)
{
    Write("main.iet",
        "[lyc id=a file=ring]\n"
        "[lyc id=b file=ring]\n"
        "[lyedit id=a mode=negative]\n"
        "[lyc id=c file=tile]\n"
        "[lyedit id=c mode=invert]\n");
    Start();
    RunToEnd();
    ISurface& ring = *Layer("b")->GetSurface();
    EXPECT_EQ(ring.GetPixel(CPoint(20, 2)), 0xFFFFFFFFu - 0x0028C850u) << "the ring's green at full alpha";
    EXPECT_EQ(ring.GetPixel(CPoint(0, 0)), 0x64FFFFFFu - 0x0028C850u) << "a corner keeps alpha 100";
    EXPECT_EQ(ring.GetPixel(CPoint(20, 20)) & 0xFF000000u, 0u);
    EXPECT_EQ(Layer("c")->GetSurface()->GetPixel(CPoint(0, 0)), 0xFFE69646u) << "other modes change nothing";
}

// Level 3 makes lydel list the surface cache. A cache of 1 MiB lets the released arrow stay
// cached. In the listing, bg 76800 bytes plus arrow 4800 is 81600 / 1048576 = 0.077820 MB. The
// first lydel lists before flip, so arrow is still active. After the flip arrow's 4800 bytes move
// to the cache: 0.004578 MB, leaving 0.073242 MB active.
TEST_F(LayerTags, LydelListsTheSurfaceCacheInDebugLevelThree)
{
    Configure("ini.DebugLevel", 3);
    Configure("ini.SurfaceCacheSize", 1 << 20);
    Write("main.iet",
        "[lyc id=0 file=bg]\n"
        "[lyc id=a file=arrow]\n"
        "[flip]\n"
        "[lydel id=a]\n"
        "[flip]\n"
        "[lydel id=a]\n");
    Start();
    const std::string log = RunToEnd();
    // bg is 160 x 120 and arrow 40 x 30 pixels of four bytes.
    const std::string listings = "main.iet(4): lydel id=\"a\"\n"
                                 "Active(0.077820MB): arrow, bg, \n"
                                 "Cache (0.000000MB): \n"
                                 "main.iet(5): flip\n"
                                 "main.iet(6): lydel id=\"a\"\n"
                                 "Active(0.073242MB): bg, \n"
                                 "Cache (0.004578MB): arrow, \n";
    // The log has other lines around the listings, so only containment is checked.
    EXPECT_NE(log.find(listings), std::string::npos) << log;
}

TEST_F(LayerTags, AnImageBeyondTheMemoryLimitFailsToLoadAndTheOthersStay)
{
    // Two megabytes for all images: four of 256 KB fit, a fifth of 2 MB does
    // not, and nothing cached can give way because every image is in use.
    Configure("ini.SurfaceMemoryLimit", 2);
    for (const char* name : {"small1.png", "small2.png", "small3.png", "small4.png"})
        Write(name, SolidPng(256, 256));
    // This image alone is 1024 × 512 × 4 bytes = 2 MiB. On top of the 4 × 256 × 256 × 4 = 1 MiB
    // already held, it passes the limit.
    Write("huge.png", SolidPng(1024, 512));
    Write("main.iet",
        "[lyc id=a file=small1]\n"
        "[lyc id=b file=small2]\n"
        "[lyc id=c file=small3]\n"
        "[lyc id=d file=small4]\n"
        "[lyc id=e file=huge]\n"
        "[debugprint data=goes-on]\n");
    Start();
    EXPECT_EQ(RunToEnd(),
        "main.iet(5): [lyc file=\"huge\"] 指定されたファイルは見つからないか、非対応形式です。\n"
        "main.iet(6): debugprint goes-on\n");
    for (const char* id : {"a", "b", "c", "d"})
        EXPECT_NE(Layer(id), nullptr) << id;
    EXPECT_EQ(Layer("e"), nullptr);
    // Only the four small images are in use; the failed load of huge left nothing behind.
    EXPECT_EQ(Graphics().GetSurfaceManager().GetInUse().size(), 4u);
}

}  // namespace
}  // namespace navarel::test
