#include "ENGINE/CTagTable.h"

namespace navarel {

const TagHandler* CTagTable::Find(std::string_view name) const
{
    const auto found = m_handlers.find(name);
    return found == m_handlers.end() ? nullptr : &found->second;
}

void CTagTable::Register(std::string name, TagHandler handler)
{
    m_handlers.insert_or_assign(std::move(name), std::move(handler));
}

}  // namespace navarel
