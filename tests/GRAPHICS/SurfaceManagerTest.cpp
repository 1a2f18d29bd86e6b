#include "FILE/CFile.h"
#include "GRAPHICS/CGraphicLoaders.h"
#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSurfaceFactory.h"
#include "GRAPHICS/CSurfaceManager.h"
#include "ImageTestSupport.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

namespace navarel {
namespace {

// Three 32x32 images of 4096 bytes each (colour with alpha).
class SurfaceCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string png =
            test::ReadBinaryFile(std::string(NAVAREL_TEST_DATA) + "/GRAPHICS/pngsuite/basn6a08.png");
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            m_folder.WriteFile(name, png);
        }
        m_loaders.AddLoader(std::make_unique<CPng>());
    }

    test::TemporaryGameFolder m_folder;
    CSurfaceFactory m_factory;
    CGraphicLoaders m_loaders {std::make_shared<CFileFactory>()};
};

constexpr std::int64_t kImageBytes = 32 * 32 * 4;

TEST_F(SurfaceCache, SameNameSharesOneSurfaceUntilTheLastRelease)
{
    CSurfaceManager cache(m_factory, m_loaders, 0);
    auto first = cache.Get("a.png");
    auto second = cache.Get("a.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(cache.GetUserCount(first.get()), 2);
    EXPECT_EQ(cache.GetByteTotal(), kImageBytes);
    cache.Release(first.get());
    EXPECT_EQ(cache.GetInUse().count("a.png"), 1u);
    // With budget 0 nothing is kept after the last release.
    cache.Release(first.get());
    EXPECT_TRUE(cache.GetInUse().empty());
    EXPECT_TRUE(cache.GetCached().empty());
    EXPECT_EQ(cache.GetByteTotal(), 0);
    // Releasing again, or releasing a stranger, changes nothing.
    cache.Release(first.get());
    CSurface stranger;
    cache.Release(&stranger);
    EXPECT_EQ(cache.GetByteTotal(), 0);
    // The caller's reference stays valid after the cache let go.
    EXPECT_EQ(first->GetWidth(), 32);
}

TEST_F(SurfaceCache, AnImageBeyondTheMemoryLimitFailsOnceCachedOnesAreGone)
{
    CSurfaceManager cache(m_factory, m_loaders, 4 * kImageBytes);
    cache.SetMemoryLimit(2 * kImageBytes);
    auto a = cache.Get("a.png");
    auto b = cache.Get("b.png");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(cache.Get("c.png"), nullptr) << "both images in use fill the limit";
    EXPECT_EQ(cache.GetByteTotal(), 2 * kImageBytes);
    // A released image stays cached within the budget, but gives way to a
    // new one that needs its room.
    cache.Release(a.get());
    EXPECT_EQ(cache.GetCached().count("a.png"), 1u);
    EXPECT_NE(cache.Get("c.png"), nullptr);
    EXPECT_TRUE(cache.GetCached().empty());
    EXPECT_EQ(cache.GetByteTotal(), 2 * kImageBytes);
}

TEST_F(SurfaceCache, ReleasedSurfacesAreReusedWithinTheBudget)
{
    CSurfaceManager cache(m_factory, m_loaders, 3 * kImageBytes);
    auto a = cache.Get("a.png");
    cache.Release(a.get());
    EXPECT_EQ(cache.GetCached().count("a.png"), 1u);
    EXPECT_EQ(cache.GetByteTotal(), kImageBytes);
    auto again = cache.Get("a.png");
    EXPECT_EQ(again, a);
    EXPECT_TRUE(cache.GetCached().empty());
    EXPECT_EQ(cache.GetUserCount(a.get()), 1);
    EXPECT_EQ(cache.GetByteTotal(), kImageBytes);
}

TEST_F(SurfaceCache, OldestReleasedSurfaceIsEvictedFirst)
{
    CSurfaceManager cache(m_factory, m_loaders, 2 * kImageBytes);
    auto a = cache.Get("a.png");
    auto b = cache.Get("b.png");
    cache.Release(b.get());
    cache.Release(a.get());
    EXPECT_EQ(cache.GetCached().size(), 2u);
    // Decoding c first trims nothing (total 2 images = budget); after it the
    // total is over budget, and the next decode evicts b, released first.
    auto c = cache.Get("c.png");
    EXPECT_EQ(cache.GetByteTotal(), 3 * kImageBytes);
    cache.Trim();
    EXPECT_EQ(cache.GetCached().count("b.png"), 0u);
    EXPECT_EQ(cache.GetCached().count("a.png"), 1u);
    EXPECT_EQ(cache.GetByteTotal(), 2 * kImageBytes);
    // The budget is only checked before a decode and on release: decoding b
    // again trims nothing (the total equals the budget) and goes over it...
    auto b2 = cache.Get("b.png");
    EXPECT_EQ(cache.GetCached().count("a.png"), 1u);
    EXPECT_EQ(cache.GetByteTotal(), 3 * kImageBytes);
    // ...so releasing c drops it instead of caching it.
    cache.Release(c.get());
    EXPECT_EQ(cache.GetCached().count("c.png"), 0u);
    EXPECT_EQ(cache.GetByteTotal(), 2 * kImageBytes);
    cache.PurgeAll();
    EXPECT_TRUE(cache.GetCached().empty());
    EXPECT_EQ(cache.GetByteTotal(), kImageBytes);
    cache.Release(b2.get());
    cache.Purge("b.png");
    EXPECT_EQ(cache.GetByteTotal(), 0);
}

TEST_F(SurfaceCache, FailedLoadsRecordNothing)
{
    CSurfaceManager cache(m_factory, m_loaders, 1 << 20);
    EXPECT_EQ(cache.Get("missing.png"), nullptr);
    EXPECT_TRUE(cache.GetInUse().empty());
    EXPECT_EQ(cache.GetByteTotal(), 0);
    EXPECT_NE(cache.Get("a"), nullptr);  // completed to a.png, but kept under "a"
    EXPECT_EQ(cache.GetInUse().count("a"), 1u);
}

}  // namespace
}  // namespace navarel
