#pragma once

#include "DISPLAY/ISurfaceUses.h"

#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace navarel {

class CDecodeQueue;
class CGraphicLoaders;
class ISurface;
class ISurfaceFactory;

// The surface cache. Every layer that shows the same file name shares one
// decoded surface; surfaces nobody uses any more are kept for reuse while
// the bytes of everything the cache holds stay within the budget, and the
// oldest released ones go first. Names are used exactly as given.
class CSurfaceManager : public ISurfaceUses {
public:
    using CSurfaceMap = std::map<std::string, std::shared_ptr<ISurface>, std::less<>>;

    // The factory and the loaders must outlive the cache.
    CSurfaceManager(ISurfaceFactory& factory, CGraphicLoaders& loaders, std::int64_t budget);
    CSurfaceManager(const CSurfaceManager&) = delete;
    CSurfaceManager& operator=(const CSurfaceManager&) = delete;
    virtual ~CSurfaceManager();

    // The surface of a file, decoded on first use (or taken from the decode
    // queue, waiting while a worker decodes it); empty when it cannot be
    // loaded. Every successful call must be matched by a Release.
    virtual std::shared_ptr<ISurface> Get(std::string_view name);
    // The pixels of a file for a caller that reads them once and keeps no
    // use: a surface the cache holds, one decoded ahead, or a new decode.
    // The cache records nothing new. Empty when it cannot be loaded.
    std::shared_ptr<ISurface> Read(std::string_view name);
    void Release(ISurface* surface) override;
    // Drops a cached surface that nobody uses.
    virtual void Purge(std::string_view name);
    virtual void PurgeAll();
    virtual const CSurfaceMap& GetInUse() const { return m_inUse; }
    virtual const CSurfaceMap& GetCached() const { return m_cached; }
    // Evicts the oldest cached surfaces while the total exceeds the budget.
    virtual void Trim();

    std::int64_t GetBudget() const { return m_budget; }
    std::int64_t GetMemoryLimit() const { return m_memoryLimit; }
    // The bytes of every surface held, in use or cached.
    std::int64_t GetByteTotal() const { return m_total; }
    int GetUserCount(ISurface* surface) const;

    // The most bytes all surfaces together may take: a file whose surface
    // would go beyond it, after every cached surface is let go, fails to
    // load as an unreadable one does. No limit until one is set.
    void SetMemoryLimit(std::int64_t bytes) { m_memoryLimit = bytes; }

    // Worker threads that decode images before they are asked for; without
    // them (and until they are set) every image is decoded in Get.
    void SetDecodeQueue(std::unique_ptr<CDecodeQueue> queue);
    CDecodeQueue* GetDecodeQueue() const { return m_decoder.get(); }
    // What an image decoded ahead must fit into beside the surfaces in use
    // and those already asked for: the cache budget for images shown later,
    // the memory limit for images about to be shown.
    enum class DecodeRoom { CacheBudget, MemoryLimit };
    // Asks for the image to be decoded ahead on a worker when it fits. A
    // cached image counts as just released again instead, so the cache
    // keeps it longest, and as decoded ahead.
    void Prefetch(std::string_view name, DecodeRoom room);
    // The images decoded ahead and not used since count as released ones
    // from now on, the oldest going first: the scenario has moved on, and
    // what it needs next is asked for again.
    void ForgetDecodedAhead() { m_decodedAhead.clear(); }
    // Puts the images decoded ahead into the cache as released ones while
    // they fit the budget beside what is in use and decoded ahead before
    // (older released ones give way); the others are let go, to be decoded
    // again when asked for.
    void CollectDecoded();
    // Images decoded by Get or Read on the caller's thread, not by a worker.
    std::size_t GetCallerDecodeCount() const { return m_callerDecodes; }

private:
    // The decoded surface of a file, from the decode queue or decoded now;
    // nothing is recorded.
    std::shared_ptr<ISurface> Decode(std::string_view name);
    // The bytes of the surfaces in use and of the cached ones decoded (or
    // asked for) ahead and not used since: what decoding ahead may not
    // evict.
    std::int64_t GetBytesKept() const;
    // Drops the oldest cached surface that was not decoded ahead; false
    // when there is none.
    bool DropOldestReleased();
    void DropCached(std::map<std::string, std::shared_ptr<ISurface>, std::less<>>::iterator entry);

    ISurfaceFactory& m_factory;
    CGraphicLoaders& m_loaders;
    std::int64_t m_budget = 0;
    std::int64_t m_total = 0;
    std::int64_t m_memoryLimit = std::numeric_limits<std::int64_t>::max();
    CSurfaceMap m_inUse;
    std::map<const ISurface*, std::string> m_names;
    std::map<const ISurface*, int> m_users;
    CSurfaceMap m_cached;
    std::deque<std::string> m_ageQueue;
    std::set<std::string, std::less<>> m_decodedAhead;
    std::unique_ptr<CDecodeQueue> m_decoder;
    std::size_t m_callerDecodes = 0;
};

}  // namespace navarel
