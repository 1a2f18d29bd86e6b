/*
 * Builds a byte stream by appending into a list of shared blocks, and reads from one separate flat
 * block. Write and Append only touch the chunk list, and they track the bytes used and free in the
 * last chunk. GetMemory closes that chunk and copies every chunk into one owned block, which
 * becomes the read block; SetBuffer instead borrows caller memory as the read block. Read,
 * ReadView and GetRemaining look only at the read block and the shared position. Write also
 * advances that position, so after writing, Seek(0) is needed before reading back what GetMemory
 * produced.
 */
#include "FILE/CBinaryStream.h"

#include "NavarelAssert.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace navarel {

std::shared_ptr<CBinaryStream::CMemoryInfo> CBinaryStream::CMemoryInfo::Allocate(std::uint32_t size)
{
    // A zero size still allocates one byte so the block has a real pointer, while GetSize reports
    // 0; the bytes are left uninitialised, so callers fill them before use.
    auto storage = std::make_unique_for_overwrite<std::uint8_t[]>(size == 0 ? 1 : size);
    const std::uint8_t* data = storage.get();
    return std::shared_ptr<CMemoryInfo>(new CMemoryInfo(size, data, std::move(storage)));
}

std::shared_ptr<CBinaryStream::CMemoryInfo> CBinaryStream::CMemoryInfo::Borrow(const void* data, std::uint32_t size)
{
    // No storage is kept, so the caller's bytes must outlive the block, and GetWritableData
    // returns null for it.
    return std::shared_ptr<CMemoryInfo>(new CMemoryInfo(size, static_cast<const std::uint8_t*>(data), nullptr));
}

std::uint32_t CBinaryStream::GetRemaining() const
{
    // Zero both with no read block and when a Seek has moved past its end, so the subtraction
    // below never wraps.
    if (!m_readBlock || m_position >= m_readBlock->GetSize())
        return 0;
    return m_readBlock->GetSize() - m_position;
}

void CBinaryStream::Write(const void* data, std::uint32_t count, Placement placement)
{
    // Streams hold save data and pack indexes; 4 GiB in one stream means a
    // runaway writer, not a real file.
    NAVAREL_ASSERT(count <= std::numeric_limits<std::uint32_t>::max() - m_position);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // A front write gets an exactly sized block of its own; when the list was empty that block is
    // also the last chunk, so its byte count becomes the used count.
    if (placement == Placement::AtFront) {
        auto block = CMemoryInfo::Allocate(count);
        std::memcpy(block->GetWritableData(), bytes, count);
        if (m_chunks.empty())
            m_usedInLast = count;
        m_chunks.push_front(std::move(block));
        m_position += count;
        return;
    }

    // Free space left in the last chunk is filled first, so earlier bytes never move.
    const std::uint32_t intoLast = std::min(count, m_freeInLast);
    if (intoLast > 0) {
        std::memcpy(m_chunks.back()->GetWritableData() + m_usedInLast, bytes, intoLast);
        m_usedInLast += intoLast;
        m_freeInLast -= intoLast;
    }
    const std::uint32_t rest = count - intoLast;
    if (rest > 0) {
        const std::uint32_t previousUsed = m_chunks.empty() ? 0 : m_usedInLast;
        const std::uint64_t doubled = 2ull * previousUsed;
        // The new chunk is the largest of twice the last chunk's used bytes (capped at 32 bits),
        // the remainder and MinimumChunkSize. After a full 1024-byte chunk, writing 10 bytes makes
        // a 2048-byte chunk with 2038 free, while writing 3000 makes an exactly full 3000-byte
        // chunk.
        const auto size = static_cast<std::uint32_t>(std::max<std::uint64_t>(
            {std::min<std::uint64_t>(doubled, std::numeric_limits<std::uint32_t>::max()), rest, MinimumChunkSize}));
        auto chunk = CMemoryInfo::Allocate(size);
        std::memcpy(chunk->GetWritableData(), bytes + intoLast, rest);
        m_chunks.push_back(std::move(chunk));
        m_usedInLast = rest;
        m_freeInLast = size - rest;
    }
    m_position += count;
}

bool CBinaryStream::Read(void* buffer, std::uint32_t count)
{
    // Zero bytes counts as success without touching the buffer.
    if (count == 0)
        return false;
    if (GetRemaining() < count)
        return true;
    std::memcpy(buffer, m_readBlock->GetData() + m_position, count);
    m_position += count;
    return false;
}

std::span<const std::uint8_t> CBinaryStream::ReadView(std::uint32_t count)
{
    if (count == 0 || GetRemaining() < count)
        return {};
    // The view points into the read block, so it stays valid only while that block is kept alive,
    // by this stream or by a caller holding it from GetMemory, and for a borrowed block only while
    // the caller's memory is.
    const std::span<const std::uint8_t> view(m_readBlock->GetData() + m_position, count);
    m_position += count;
    return view;
}

void CBinaryStream::SetBuffer(const void* data, std::uint32_t count)
{
    // Clearing first drops the chunks and resets the position, so reads start at byte 0 of the
    // borrowed data.
    Clear();
    m_readBlock = CMemoryInfo::Borrow(data, count);
}

void CBinaryStream::CloseLastChunk()
{
    // Trimming to the used bytes keeps unwritten space out of GetMemory; with no free space left,
    // the next write starts a new chunk.
    if (!m_chunks.empty())
        m_chunks.back()->Shrink(m_usedInLast);
    m_freeInLast = 0;
}

std::shared_ptr<CBinaryStream::CMemoryInfo> CBinaryStream::GetMemory()
{
    CloseLastChunk();
    std::uint64_t total = 0;
    for (const auto& chunk : m_chunks)
        total += chunk->GetSize();
    // An empty stream yields null and leaves any earlier read block in place.
    if (total == 0)
        return nullptr;
    NAVAREL_ASSERT(total <= std::numeric_limits<std::uint32_t>::max());
    auto block = CMemoryInfo::Allocate(static_cast<std::uint32_t>(total));
    std::uint8_t* out = block->GetWritableData();
    // Chunks are copied in list order, so front placements come first; the chunks are kept, so
    // each call copies the whole stream again.
    for (const auto& chunk : m_chunks) {
        std::memcpy(out, chunk->GetData(), chunk->GetSize());
        out += chunk->GetSize();
    }
    m_readBlock = block;
    return block;
}

void CBinaryStream::Append(CBinaryStream& other, Placement placement)
{
    // Appending a stream to itself is ignored.
    if (&other == this)
        return;
    // Closing the other stream's last chunk keeps its unused tail out of the merged data.
    other.CloseLastChunk();
    NAVAREL_ASSERT(other.m_position <= std::numeric_limits<std::uint32_t>::max() - m_position);
    if (placement == Placement::AtFront) {
        // When this stream had no chunks, the other's last chunk becomes the last one here, so its
        // used count is taken.
        if (m_chunks.empty())
            m_usedInLast = other.m_usedInLast;
        m_chunks.splice(m_chunks.begin(), other.m_chunks);
    } else if (!other.m_chunks.empty()) {
        // This stream's last chunk is closed before other chunks follow it; otherwise its free
        // space would sit between written bytes and later writes would land there.
        CloseLastChunk();
        m_chunks.splice(m_chunks.end(), other.m_chunks);
        m_usedInLast = other.m_usedInLast;
    }
    // The position grows by the other stream's byte count even when it had no chunks, and the
    // other stream is left empty.
    m_position += other.m_position;
    other.Clear();
}

void CBinaryStream::Clear()
{
    m_chunks.clear();
    m_readBlock.reset();
    m_position = 0;
    m_usedInLast = 0;
    m_freeInLast = 0;
}

}  // namespace navarel
