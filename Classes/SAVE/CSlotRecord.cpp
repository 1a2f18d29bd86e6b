/*
 * Keeps one owner pointer for each SlotSection and drives the owners. Write walks the sections in
 * enum order, so the runs of a record always come in the same sequence. Read hands a contiguous
 * range of sections back to their owners.
 */
#include "SAVE/CSlotRecord.h"

#include "NavarelAssert.h"

namespace navarel {

void CSlotRecord::Register(SlotSection section, ISlotFields& owner)
{
    NAVAREL_ASSERT(section < SlotSection::Count);
    m_owners[static_cast<std::size_t>(section)] = &owner;
}

void CSlotRecord::Write(CSerializer& archive, Backlog backlog) const
{
    for (std::size_t index = 0; index < m_owners.size(); ++index) {
        const auto section = static_cast<SlotSection>(index);
        // The backlog is the only optional run; Without drops it even when it has an owner.
        if (section == SlotSection::Backlog && backlog == Backlog::Without)
            continue;
        if (const ISlotFields* owner = m_owners[index])
            owner->WriteSlotFields(section, archive);
    }
}

void CSlotRecord::Read(CSerializer& archive, SlotSection first, SlotSection last) const
{
    NAVAREL_ASSERT(first <= last && last < SlotSection::Count);
    for (auto index = static_cast<std::size_t>(first); index <= static_cast<std::size_t>(last); ++index) {
        if (ISlotFields* owner = m_owners[index])
            owner->ReadSlotFields(static_cast<SlotSection>(index), archive);
    }
}

}  // namespace navarel
