#include "ENGINE/CTagTable.h"

#include <algorithm>

namespace navarel {

const TagHandler* CTagTable::Find(std::string_view name) const
{
    const auto found = m_handlers.find(name);
    return found == m_handlers.end() ? nullptr : &found->second;
}

std::vector<std::string> CTagTable::GetNames() const
{
    std::vector<std::string> names;
    names.reserve(m_handlers.size());
    for (const auto& [name, handler] : m_handlers)
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

void CTagTable::Register(std::string name, TagHandler handler)
{
    m_handlers.insert_or_assign(std::move(name), std::move(handler));
}

}  // namespace navarel
