#include "GRAPHICS/CSurfaceManager.h"

#include "GRAPHICS/CGraphicLoaders.h"
#include "GRAPHICS/ISurface.h"
#include "GRAPHICS/ISurfaceFactory.h"

#include <algorithm>

namespace navarel {

CSurfaceManager::CSurfaceManager(ISurfaceFactory& factory, CGraphicLoaders& loaders, std::int64_t budget)
    : m_factory(factory), m_loaders(loaders), m_budget(budget)
{
}

std::shared_ptr<ISurface> CSurfaceManager::Get(std::string_view name)
{
    if (const auto used = m_inUse.find(name); used != m_inUse.end()) {
        ++m_users[used->second.get()];
        return used->second;
    }
    if (const auto cached = m_cached.find(name); cached != m_cached.end()) {
        std::shared_ptr<ISurface> surface = cached->second;
        m_names[surface.get()] = cached->first;
        m_users[surface.get()] = 1;
        m_inUse.emplace(cached->first, surface);
        m_ageQueue.erase(std::find(m_ageQueue.begin(), m_ageQueue.end(), cached->first));
        m_cached.erase(cached);
        return surface;
    }
    Trim();
    std::shared_ptr<ISurface> surface = m_factory.Create();
    if (surface == nullptr || m_loaders.LoadFile(surface.get(), name)) {
        return nullptr;
    }
    const std::int64_t bytes = surface->GetByteSize();
    while (m_total > m_memoryLimit - bytes && !m_ageQueue.empty()) {
        DropCached(m_cached.find(m_ageQueue.front()));
    }
    if (m_total > m_memoryLimit - bytes) {
        return nullptr;
    }
    m_inUse.emplace(std::string(name), surface);
    m_names[surface.get()] = std::string(name);
    m_users[surface.get()] = 1;
    m_total += bytes;
    return surface;
}

void CSurfaceManager::Release(ISurface* surface)
{
    const auto named = m_names.find(surface);
    if (named == m_names.end()) {
        return;
    }
    const auto users = m_users.find(surface);
    if (--users->second > 0) {
        return;
    }
    const std::string name = named->second;
    const auto used = m_inUse.find(name);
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
    m_total -= entry->second->GetByteSize();
    m_ageQueue.erase(std::find(m_ageQueue.begin(), m_ageQueue.end(), entry->first));
    m_cached.erase(entry);
}

void CSurfaceManager::Purge(std::string_view name)
{
    if (const auto cached = m_cached.find(name); cached != m_cached.end()) {
        DropCached(cached);
    }
}

void CSurfaceManager::PurgeAll()
{
    while (!m_cached.empty()) {
        DropCached(m_cached.begin());
    }
}

void CSurfaceManager::Trim()
{
    while (m_budget < m_total && !m_cached.empty()) {
        DropCached(m_cached.find(m_ageQueue.front()));
    }
}

int CSurfaceManager::GetUserCount(ISurface* surface) const
{
    const auto users = m_users.find(surface);
    return users == m_users.end() ? 0 : users->second;
}

}  // namespace navarel
