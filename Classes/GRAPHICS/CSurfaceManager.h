#pragma once

#include "DISPLAY/ISurfaceUses.h"

#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace navarel {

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
    virtual ~CSurfaceManager() = default;

    // The surface of a file, decoded on first use; empty when it cannot be
    // loaded. Every successful call must be matched by a Release.
    virtual std::shared_ptr<ISurface> Get(std::string_view name);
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

private:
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
};

}  // namespace navarel
