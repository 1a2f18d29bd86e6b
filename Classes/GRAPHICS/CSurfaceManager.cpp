/*
 * Shares decoded surfaces by file name and keeps released ones for reuse. A surface sits either in
 * m_inUse while Get callers hold it, with m_users counting them and m_names mapping its pointer
 * back to the name, or in m_cached once the last user releases it, with its name at the back of
 * m_ageQueue. m_total counts the bytes of both maps. Trim and Get evict from the front of
 * m_ageQueue, the longest released. With a decode queue set, Prefetch requests images,
 * CollectDecoded moves finished ones into m_cached marked in m_decodedAhead, and Get and Read take
 * from the queue before decoding on the caller's thread.
 */
#include "GRAPHICS/CSurfaceManager.h"

#include "GRAPHICS/CDecodeQueue.h"
#include "GRAPHICS/CGraphicLoaders.h"
#include "GRAPHICS/CSurface.h"
#include "GRAPHICS/ISurface.h"
#include "GRAPHICS/ISurfaceFactory.h"

#include <algorithm>

namespace navarel {

CSurfaceManager::CSurfaceManager(ISurfaceFactory& factory, CGraphicLoaders& loaders, std::int64_t budget)
    : m_factory(factory), m_loaders(loaders), m_budget(budget)
{
}

CSurfaceManager::~CSurfaceManager() = default;

// Looks in use first, then in the cache, then decodes; each successful return leaves the surface
// in m_inUse with one more user.
std::shared_ptr<ISurface> CSurfaceManager::Get(std::string_view name)
{
    // Already in use: one more user, and the total is unchanged because its bytes are already
    // counted.
    if (const auto used = m_inUse.find(name); used != m_inUse.end()) {
        ++m_users[used->second.get()];
        return used->second;
    }
    // A cached surface moves back to in use with its bytes still in m_total; it leaves the age
    // queue and the decoded-ahead set, so eviction and GetBytesKept stop seeing it as cached.
    if (const auto cached = m_cached.find(name); cached != m_cached.end()) {
        std::shared_ptr<ISurface> surface = cached->second;
        m_names[surface.get()] = cached->first;
        m_users[surface.get()] = 1;
        m_inUse.emplace(cached->first, surface);
        m_ageQueue.erase(std::find(m_ageQueue.begin(), m_ageQueue.end(), cached->first));
        m_decodedAhead.erase(cached->first);
        m_cached.erase(cached);
        return surface;
    }
    // Over-budget cached surfaces go before the new decode adds its bytes.
    Trim();
    std::shared_ptr<ISurface> surface = Decode(name);
    if (surface == nullptr) {
        return nullptr;
    }
    const std::int64_t bytes = surface->GetByteSize();
    // Written as total > limit - bytes so that the default limit, the int64 maximum, cannot
    // overflow an addition. Example: limit 100, total 80 and a 30-byte surface give 80 > 70, so
    // the oldest cached surfaces go until the total is 70 or less.
    while (m_total > m_memoryLimit - bytes && !m_ageQueue.empty()) {
        DropCached(m_cached.find(m_ageQueue.front()));
    }
    // Still too large with nothing left cached: the decoded surface is let go and the file fails
    // like an unreadable one.
    if (m_total > m_memoryLimit - bytes) {
        return nullptr;
    }
    m_inUse.emplace(std::string(name), surface);
    // m_names lets Release find the name from the bare pointer it is given.
    m_names[surface.get()] = std::string(name);
    m_users[surface.get()] = 1;
    m_total += bytes;
    return surface;
}

void CSurfaceManager::Release(ISurface* surface)
{
    // A pointer that is not in use, such as one already fully released, is ignored.
    const auto named = m_names.find(surface);
    if (named == m_names.end()) {
        return;
    }
    const auto users = m_users.find(surface);
    // Only the last user's release moves the surface out of m_inUse.
    if (--users->second > 0) {
        return;
    }
    const std::string name = named->second;
    const auto used = m_inUse.find(name);
    // Over budget, the surface is not cached: its bytes leave the total and the cache drops its
    // reference with the m_inUse entry. Otherwise it becomes the newest entry of the age queue.
    // Release itself evicts nothing.
    if (m_budget < m_total) {
        m_total -= surface->GetByteSize();
    } else {
        m_cached.emplace(name, used->second);
        m_ageQueue.push_back(name);
    }
    m_inUse.erase(used);
    m_names.erase(named);
    m_users.erase(users);
}

void CSurfaceManager::DropCached(CSurfaceMap::iterator entry)
{
    // Keeps the total, the age queue, the decoded-ahead set and the cache in step; the entry's
    // name is expected in m_ageQueue.
    m_total -= entry->second->GetByteSize();
    m_ageQueue.erase(std::find(m_ageQueue.begin(), m_ageQueue.end(), entry->first));
    m_decodedAhead.erase(entry->first);
    m_cached.erase(entry);
}

void CSurfaceManager::Purge(std::string_view name)
{
    // Also discards a pending decode of the name; a surface in use is left alone.
    if (m_decoder != nullptr) {
        m_decoder->Discard(name);
    }
    if (const auto cached = m_cached.find(name); cached != m_cached.end()) {
        DropCached(cached);
    }
}

void CSurfaceManager::PurgeAll()
{
    if (m_decoder != nullptr) {
        m_decoder->DiscardAll();
    }
    while (!m_cached.empty()) {
        DropCached(m_cached.begin());
    }
}

void CSurfaceManager::Trim()
{
    // Surfaces in use are never evicted, so the total can stay over budget once only they remain.
    while (m_budget < m_total && !m_cached.empty()) {
        DropCached(m_cached.find(m_ageQueue.front()));
    }
}

int CSurfaceManager::GetUserCount(ISurface* surface) const
{
    const auto users = m_users.find(surface);
    return users == m_users.end() ? 0 : users->second;
}

std::shared_ptr<ISurface> CSurfaceManager::Decode(std::string_view name)
{
    if (m_decoder != nullptr) {
        // A surface finished by a worker is tried first; if the factory does not adopt it, the
        // file is decoded again here.
        if (std::unique_ptr<CSurface> decoded = m_decoder->Take(name)) {
            if (std::shared_ptr<ISurface> surface = m_factory.Adopt(std::move(decoded))) {
                return surface;
            }
        }
    }
    ++m_callerDecodes;
    std::shared_ptr<ISurface> surface = m_factory.Create();
    // A true answer from LoadFile is treated as failure, as is a factory that yields no surface.
    if (surface == nullptr || m_loaders.LoadFile(surface.get(), name)) {
        return nullptr;
    }
    return surface;
}

std::shared_ptr<ISurface> CSurfaceManager::Read(std::string_view name)
{
    if (const auto used = m_inUse.find(name); used != m_inUse.end()) {
        return used->second;
    }
    if (const auto cached = m_cached.find(name); cached != m_cached.end()) {
        // Reading counts as a use, so a decoded-ahead entry becomes an ordinary released one.
        m_decodedAhead.erase(cached->first);
        return cached->second;
    }
    if (m_decoder != nullptr) {
        // Handed out without the factory and without being recorded, so the caller's pointer alone
        // keeps it.
        if (std::unique_ptr<CSurface> decoded = m_decoder->Take(name)) {
            return decoded;
        }
    }
    ++m_callerDecodes;
    auto surface = std::make_shared<CSurface>();
    if (m_loaders.LoadFile(surface.get(), name)) {
        return nullptr;
    }
    return surface;
}

void CSurfaceManager::SetDecodeQueue(std::unique_ptr<CDecodeQueue> queue)
{
    m_decoder = std::move(queue);
}

std::int64_t CSurfaceManager::GetBytesKept() const
{
    // Subtracts the released cached bytes from the total. Example: a total of 500 with 200 in use,
    // a 100-byte decoded-ahead entry and a 200-byte released one gives 300.
    std::int64_t released = 0;
    for (const auto& [name, surface] : m_cached) {
        if (!m_decodedAhead.contains(name)) {
            released += surface->GetByteSize();
        }
    }
    return m_total - released;
}

bool CSurfaceManager::DropOldestReleased()
{
    // Scans from the oldest and skips decoded-ahead names.
    const auto oldest = std::find_if(m_ageQueue.begin(), m_ageQueue.end(),
        [this](const std::string& name) { return !m_decodedAhead.contains(name); });
    if (oldest == m_ageQueue.end()) {
        return false;
    }
    DropCached(m_cached.find(*oldest));
    return true;
}

void CSurfaceManager::Prefetch(std::string_view name, DecodeRoom room)
{
    if (m_inUse.contains(name)) {
        return;
    }
    if (m_cached.contains(name)) {
        // At the back of the age queue it is the last one that Trim or Get would evict.
        m_ageQueue.erase(std::find(m_ageQueue.begin(), m_ageQueue.end(), name));
        m_ageQueue.emplace_back(name);
        m_decodedAhead.emplace(name);
        return;
    }
    // Nothing to do without workers or when the queue already has the name.
    if (m_decoder == nullptr || m_decoder->Has(name)) {
        return;
    }
    const std::int64_t limit = room == DecodeRoom::CacheBudget ? std::min(m_budget, m_memoryLimit) : m_memoryLimit;
    // The size is unknown until the image is decoded, so this only asks for room left. Example:
    // budget 100, 60 kept and 30 outstanding give 90 < 100, and the request is made.
    if (GetBytesKept() + m_decoder->GetOutstandingBytes() < limit) {
        m_decoder->Request(name);
    }
}

void CSurfaceManager::CollectDecoded()
{
    if (m_decoder == nullptr) {
        return;
    }
    const std::int64_t limit = std::min(m_budget, m_memoryLimit);
    for (CDecodeQueue::CDecoded& decoded : m_decoder->TakeFinished()) {
        const std::int64_t bytes = decoded.surface->GetByteSize();
        // An image already held, or one that would push the kept bytes past the limit, is skipped
        // and its decode let go.
        if (m_inUse.contains(decoded.name) || m_cached.contains(decoded.name) || GetBytesKept() + bytes > limit) {
            continue;
        }
        // Released entries give way oldest first. The check above ensures kept plus bytes fits the
        // limit, so dropping every released entry always makes enough room.
        while (m_total + bytes > limit && DropOldestReleased()) { }
        std::shared_ptr<ISurface> surface = m_factory.Adopt(std::move(decoded.surface));
        if (surface == nullptr) {
            continue;
        }
        // Counts the adopted surface's own size and enters it as the newest entry, marked decoded
        // ahead.
        m_total += surface->GetByteSize();
        m_cached.emplace(decoded.name, std::move(surface));
        m_decodedAhead.insert(decoded.name);
        m_ageQueue.push_back(std::move(decoded.name));
    }
}

}  // namespace navarel
