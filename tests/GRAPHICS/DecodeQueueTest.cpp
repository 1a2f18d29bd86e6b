/*
 * Tests CDecodeQueue, which decodes images on worker threads with loaders of their own, and its
 * use by CSurfaceManager to decode images before they are asked for. Request opens a file and
 * queues it. Take hands back the decoded surface, waiting for a decode in progress or returning
 * null for one not started. Files come from a factory that counts open files in a global, so tests
 * can check that every path, shutdown included, closes what it opened. A gate lets a test hold
 * workers inside a decode.
 */
#include "FILE/CFile.h"
#include "GRAPHICS/CDecodeQueue.h"
#include "GRAPHICS/CGraphicLoaders.h"
#include "GRAPHICS/CJpg.h"
#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSurface.h"
#include "GRAPHICS/CSurfaceFactory.h"
#include "GRAPHICS/CSurfaceManager.h"
#include "ImageTestSupport.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace navarel {
namespace {

const std::string kData = std::string(NAVAREL_TEST_DATA) + "/GRAPHICS/";

// The same loaders serve the fixture's m_loaders and each worker set, so the queue decodes with
// what LoadHere uses.
void AddStandardLoaders(CGraphicLoaders& loaders)
{
    loaders.AddLoader(std::make_unique<CPng>());
    loaders.AddLoader(std::make_unique<CJpg>());
}

// Counts the files of the game folder that are open, wherever they are.
std::atomic<int> g_openFiles {0};

class CCountedFile : public CFile {
public:
    // Closing in the destructor counts down a file dropped while open; inside ~CCountedFile the
    // virtual call reaches this class's Close.
    ~CCountedFile() override { Close(); }
    bool Open(std::string_view path) override
    {
        const bool wasOpen = IsOpen();
        const bool failed = CFile::Open(path);
        // CFile::Open returns true on failure; the count gains one for a success and loses one if
        // the file was open before, so each object counts at most once.
        g_openFiles += (!failed ? 1 : 0) - (wasOpen ? 1 : 0);
        return failed;
    }
    int Close() override
    {
        if (IsOpen()) {
            --g_openFiles;
        }
        return CFile::Close();
    }
};

class CCountedFileFactory : public CFileFactory {
public:
    // Handed to the fixture's CGraphicLoaders, so every file those loaders open is counted.
    std::unique_ptr<CFile> Create() const override { return std::make_unique<CCountedFile>(); }
};

// A PNG loader whose decodes wait at a gate the test opens, so a test can
// hold a worker in the middle of a decode.
class CGate {
public:
    // Counts the caller as held and wakes WaitUntilWaiting, then blocks until Open. The gate never
    // closes again, so later decodes pass at once.
    void WaitForOpening()
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    // Lets the test block until count decodes are held, so it knows which requests a worker has
    // started.
    void WaitUntilWaiting(int count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this, count] { return m_waiting >= count; });
    }
    void Open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waiting = 0;
    bool m_open = false;
};

class CGatedPng : public CPng {
public:
    explicit CGatedPng(CGate& gate) : m_gate(gate) { }
    bool Load(ISurface* surface, CFile& file) override
    {
        // The wait comes before the decode starts, so a held worker has done no decoding yet.
        m_gate.WaitForOpening();
        return CPng::Load(surface, file);
    }

private:
    CGate& m_gate;
};

class DecodeQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddStandardLoaders(m_loaders);
        // The counter is global, so each test starts it from zero.
        g_openFiles = 0;
    }

    // What the caller's own loaders make of a name.
    std::unique_ptr<CSurface> LoadHere(const std::string& name)
    {
        auto surface = std::make_unique<CSurface>();
        // LoadFile returns true on failure, which gives null here.
        return m_loaders.LoadFile(surface.get(), name) ? nullptr : std::move(surface);
    }

    static void ExpectSamePixels(CSurface& decoded, CSurface& expected, const std::string& name)
    {
        EXPECT_EQ(decoded.GetWidth(), expected.GetWidth()) << name;
        EXPECT_EQ(decoded.GetHeight(), expected.GetHeight()) << name;
        EXPECT_EQ(decoded.GetPixelBits(), expected.GetPixelBits()) << name;
        EXPECT_EQ(test::HashPixels(decoded), test::HashPixels(expected)) << name;
    }

    test::TemporaryGameFolder m_folder;
    CGraphicLoaders m_loaders {std::make_shared<CCountedFileFactory>()};
};

TEST_F(DecodeQueue, WorkersDecodeExactlyWhatTheCallersLoadersDecode)
{
    // Names as scenarios write them: with their extension, completed from a
    // bare name, a PNG behind a foreign extension.
    const struct {
        const char* source;
        const char* name;
    } cases[] = {
        {"pngsuite/basn6a08.png", "rgba.png"},
        {"pngsuite/basn0g16.png", "grey16.png"},
        {"pngsuite/basn3p04.png", "palette"},
        {"pngsuite/ftbbn3p08.png", "transparent.PNG"},
        {"pngsuite/basn2c16.png", "colour.bin"},
        {"jpeg/colour.jpg", "photo.jpg"},
        {"jpeg/grey.jpg", "photo_grey"},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        // A bare name gets its source's extension on disk, so the loaders must complete it;
        // colour.bin keeps a PNG under a foreign extension.
        const std::string file = name.find('.') == std::string::npos
            ? name + (std::string(c.source).ends_with(".jpg") ? ".jpg" : ".png")
            : name;
        m_folder.WriteFile(file, test::ReadBinaryFile(kData + c.source));
    }

    // Two workers, each with loaders set up by AddStandardLoaders.
    CDecodeQueue queue(m_loaders, AddStandardLoaders, 2);
    std::int64_t decodedBytes = 0;
    for (const auto& c : cases) {
        queue.Request(c.name);
        // The expected size comes from a local decode of the same name.
        decodedBytes += LoadHere(c.name)->GetByteSize();
    }
    EXPECT_EQ(queue.GetOutstandingBytes(), decodedBytes) << "each header tells the size before decoding";
    queue.WaitUntilIdle();
    // Finished decodes still count as outstanding until they are taken.
    EXPECT_EQ(queue.GetOutstandingCount(), std::size(cases));
    for (const auto& c : cases) {
        std::unique_ptr<CSurface> decoded = queue.Take(c.name);
        std::unique_ptr<CSurface> expected = LoadHere(c.name);
        ASSERT_NE(expected, nullptr) << c.name;
        ASSERT_NE(decoded, nullptr) << c.name;
        ExpectSamePixels(*decoded, *expected, c.name);
        EXPECT_FALSE(queue.Has(c.name));
    }
    // Every file opened by the requests and by the local loads has been closed.
    EXPECT_EQ(g_openFiles, 0);
}

TEST_F(DecodeQueue, ATakeWaitsForTheDecodeInProgressAndTakesBackOneNotStarted)
{
    m_folder.WriteFile("busy.png", test::ReadBinaryFile(kData + "pngsuite/basn6a08.png"));
    m_folder.WriteFile("next.png", test::ReadBinaryFile(kData + "pngsuite/basn2c08.png"));
    CGate gate;
    CDecodeQueue queue(
        m_loaders, [&gate](CGraphicLoaders& loaders) { loaders.AddLoader(std::make_unique<CGatedPng>(gate)); }, 1);
    queue.Request("busy.png");
    queue.Request("next.png");
    // With the one worker held inside busy.png, next.png cannot have started.
    gate.WaitUntilWaiting(1);

    // The one worker is held inside busy.png, so next.png has not started:
    // it is handed back for the caller to load itself.
    EXPECT_EQ(queue.Take("next.png"), nullptr);
    EXPECT_FALSE(queue.Has("next.png"));

    std::atomic<bool> opened {false};
    // The gate opens only after a delay in another thread; a Take that did not wait for the decode
    // would return while opened is still false.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        opened = true;
        gate.Open();
    });
    std::unique_ptr<CSurface> decoded = queue.Take("busy.png");
    EXPECT_TRUE(opened) << "the take returned before the decode could finish";
    opener.join();
    ASSERT_NE(decoded, nullptr);
    ExpectSamePixels(*decoded, *LoadHere("busy.png"), "busy.png");
    // Both requests are gone: one handed back unstarted, one taken decoded.
    EXPECT_EQ(queue.GetOutstandingCount(), 0u);
}

TEST_F(DecodeQueue, ShutdownWithDecodesPendingClosesEveryFile)
{
    const std::string png = test::ReadBinaryFile(kData + "pngsuite/basn6a08.png");
    std::vector<std::string> names;
    // Four more requests than the queue accepts.
    for (std::size_t i = 0; i < CDecodeQueue::MaxOutstanding + 4; ++i) {
        names.push_back("image" + std::to_string(i) + ".png");
        m_folder.WriteFile(names.back(), png);
    }
    CGate gate;
    {
        CDecodeQueue queue(
            m_loaders, [&gate](CGraphicLoaders& loaders) { loaders.AddLoader(std::make_unique<CGatedPng>(gate)); }, 2);
        for (const std::string& name : names) {
            queue.Request(name);
        }
        // Both workers are held, so no accepted request has finished and each still holds its open
        // file.
        gate.WaitUntilWaiting(2);
        EXPECT_EQ(queue.GetOutstandingCount(), CDecodeQueue::MaxOutstanding);
        EXPECT_FALSE(queue.Has(names.back())) << "requests beyond the limit are not taken";
        EXPECT_EQ(g_openFiles, static_cast<int>(CDecodeQueue::MaxOutstanding)) << "each request holds its file";
        // Opened before the queue is destroyed so the held workers can return; the check after the
        // block shows that destruction closed every request's file.
        gate.Open();
    }
    EXPECT_EQ(g_openFiles, 0);
}

TEST_F(DecodeQueue, FilesThatDoNotOpenAreNotQueued)
{
    CDecodeQueue queue(m_loaders, AddStandardLoaders, 1);
    // Neither the named file nor a completed name exists, so neither request is kept.
    queue.Request("missing.png");
    queue.Request("missing");
    EXPECT_FALSE(queue.Has("missing.png"));
    EXPECT_EQ(queue.GetOutstandingCount(), 0u);
}

// The cache with a decode queue: 32x32 images of 4096 bytes each.
class SurfaceCacheDecodingAhead : public DecodeQueue {
protected:
    // basn6a08 is 32x32 at four bytes per pixel: 4096 bytes.
    static constexpr std::int64_t kImageBytes = 32 * 32 * 4;

    void SetUp() override
    {
        DecodeQueue::SetUp();
        for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png"}) {
            m_folder.WriteFile(name, test::ReadBinaryFile(kData + "pngsuite/basn6a08.png"));
        }
    }

    CSurfaceManager& MakeCache(std::int64_t budget)
    {
        m_cache = std::make_unique<CSurfaceManager>(m_factory, m_loaders, budget);
        auto queue = std::make_unique<CDecodeQueue>(m_loaders, AddStandardLoaders, 2);
        m_queue = queue.get();
        // m_queue stays a plain pointer into the queue that the cache now owns.
        m_cache->SetDecodeQueue(std::move(queue));
        return *m_cache;
    }

    CSurfaceFactory m_factory;
    std::unique_ptr<CSurfaceManager> m_cache;
    // Not owning: valid only while m_cache holds the queue. These members are destroyed before the
    // base fixture's loaders and folder.
    CDecodeQueue* m_queue = nullptr;
};

TEST_F(SurfaceCacheDecodingAhead, ABrokenImageFailsAtItsGetAsWithoutTheQueue)
{
    const std::string png = test::ReadBinaryFile(kData + "pngsuite/basn6a08.png");
    // Half a PNG: Prefetch still queues it, but the decode cannot complete.
    m_folder.WriteFile("broken.png", png.substr(0, png.size() / 2));
    CSurfaceManager& cache = MakeCache(1 << 20);
    cache.Prefetch("broken.png", CSurfaceManager::DecodeRoom::CacheBudget);
    ASSERT_TRUE(m_queue->Has("broken.png"));
    m_queue->WaitUntilIdle();
    cache.CollectDecoded();
    // A failed decode is not collected into the cache.
    EXPECT_TRUE(cache.GetCached().empty());

    EXPECT_EQ(cache.Get("broken.png"), nullptr);
    EXPECT_EQ(cache.GetCallerDecodeCount(), 1u) << "the failure is met again where the image is asked for";
    EXPECT_EQ(cache.GetByteTotal(), 0);
}

TEST_F(SurfaceCacheDecodingAhead, DecodedImagesAreTakenWithoutDecodingOnTheCaller)
{
    CSurfaceManager& cache = MakeCache(1 << 20);
    cache.Prefetch("a.png", CSurfaceManager::DecodeRoom::CacheBudget);
    cache.Prefetch("b.png", CSurfaceManager::DecodeRoom::CacheBudget);
    m_queue->WaitUntilIdle();
    cache.CollectDecoded();
    EXPECT_EQ(cache.GetCached().size(), 2u);
    EXPECT_EQ(cache.GetByteTotal(), 2 * kImageBytes);

    // One collected into the cache, one still waiting in the queue: both
    // come without a decode on the caller.
    cache.Prefetch("c.png", CSurfaceManager::DecodeRoom::CacheBudget);
    // c is decoded but not collected, so Get must take it from the queue.
    m_queue->WaitUntilIdle();
    auto a = cache.Get("a.png");
    auto c = cache.Get("c.png");
    auto rule = cache.Read("b.png");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(rule, nullptr);
    // None of the three lookups decoded on the calling thread.
    EXPECT_EQ(cache.GetCallerDecodeCount(), 0u);
    EXPECT_EQ(test::HashPixels(*c), test::HashPixels(*LoadHere("c.png")));
    EXPECT_EQ(cache.GetUserCount(c.get()), 1);
    // a, b and c at 4096 bytes each.
    EXPECT_EQ(cache.GetByteTotal(), 3 * kImageBytes);
}

TEST_F(SurfaceCacheDecodingAhead, DecodingAheadStaysWithinTheBudget)
{
    // A budget of three images: 12288 bytes.
    CSurfaceManager& cache = MakeCache(3 * kImageBytes);
    auto a = cache.Get("a.png");
    auto b = cache.Get("b.png");
    // b is released, so it stays cached but may be evicted; a stays in use.
    cache.Release(b.get());
    // In use: a. Cached: b, which may give way. Room for two more.
    for (const char* name : {"c.png", "d.png", "e.png"}) {
        cache.Prefetch(name, CSurfaceManager::DecodeRoom::CacheBudget);
    }
    EXPECT_TRUE(m_queue->Has("c.png"));
    EXPECT_TRUE(m_queue->Has("d.png"));
    // 12288 less a's 4096 leaves room for two images once b gives way, so e is refused.
    EXPECT_FALSE(m_queue->Has("e.png"));
    EXPECT_EQ(m_queue->GetOutstandingBytes(), 2 * kImageBytes) << "a PNG's header tells its size before decoding";
    m_queue->WaitUntilIdle();
    cache.CollectDecoded();
    EXPECT_EQ(cache.GetInUse().count("a.png"), 1u) << "what is shown is never evicted";
    EXPECT_EQ(cache.GetCached().count("b.png"), 0u) << "the oldest released image made room";
    EXPECT_EQ(cache.GetCached().size(), 2u);
    // a in use plus c and d cached: 3 x 4096.
    EXPECT_EQ(cache.GetByteTotal(), 3 * kImageBytes);

    // Full of what is shown and what comes next: nothing more is queued for
    // later; an image needed at once only has to fit the memory limit.
    cache.Prefetch("b.png", CSurfaceManager::DecodeRoom::CacheBudget);
    EXPECT_FALSE(m_queue->Has("b.png"));
    cache.Prefetch("e.png", CSurfaceManager::DecodeRoom::MemoryLimit);
    EXPECT_TRUE(m_queue->Has("e.png"));
    // Once the scenario has moved on, images decoded ahead and not used
    // give way like any released one, oldest first.
    cache.ForgetDecodedAhead();
    cache.Prefetch("b.png", CSurfaceManager::DecodeRoom::CacheBudget);
    // After ForgetDecodedAhead, c and d count as evictable, so b is accepted again.
    EXPECT_TRUE(m_queue->Has("b.png"));
    m_queue->WaitUntilIdle();
    cache.CollectDecoded();
    EXPECT_EQ(cache.GetCached().count("e.png"), 1u);
    EXPECT_EQ(cache.GetCached().count("b.png"), 1u);
    // a, e and b now fill the 12288 bytes, so c and d made room.
    EXPECT_EQ(cache.GetByteTotal(), 3 * kImageBytes);
    cache.Release(a.get());
}

TEST_F(SurfaceCacheDecodingAhead, APurgedNameNeverServesItsEarlierDecode)
{
    CSurfaceManager& cache = MakeCache(1 << 20);
    cache.Prefetch("a.png", CSurfaceManager::DecodeRoom::CacheBudget);
    // The old content is decoded and waiting in the queue when the file changes.
    m_queue->WaitUntilIdle();
    // The file is rewritten (a new screenshot under the same name) and
    // purged, so the decode of its old content is dropped.
    m_folder.WriteFile("a.png", test::ReadBinaryFile(kData + "pngsuite/basn2c08.png"));
    cache.Purge("a.png");
    EXPECT_FALSE(m_queue->Has("a.png"));
    auto a = cache.Get("a.png");
    ASSERT_NE(a, nullptr);
    // basn2c08 decodes to 24-bit pixels while the old content was 32-bit, so the format shows
    // which decode was served.
    EXPECT_EQ(a->GetPixelBits(), ISurface::PIXEL_BITS_24);
    EXPECT_EQ(test::HashPixels(*a), test::HashPixels(*LoadHere("a.png")));
}

}  // namespace
}  // namespace navarel
