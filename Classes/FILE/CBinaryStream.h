#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <span>

namespace navarel {

// A growable byte stream. Writes append to a list of chunks that grow
// geometrically and never move earlier data; reads are served from one flat
// read block, either borrowed from the caller or made by GetMemory.
class CBinaryStream {
public:
    // One block of bytes, either owned or borrowed from the caller.
    class CMemoryInfo {
    public:
        static std::shared_ptr<CMemoryInfo> Allocate(std::uint32_t size);
        static std::shared_ptr<CMemoryInfo> Borrow(const void* data, std::uint32_t size);
        CMemoryInfo(const CMemoryInfo&) = delete;
        CMemoryInfo& operator=(const CMemoryInfo&) = delete;
        virtual ~CMemoryInfo() = default;

        std::uint32_t GetSize() const { return m_size; }
        bool Owns() const { return m_storage != nullptr; }
        const std::uint8_t* GetData() const { return m_data; }
        std::span<const std::uint8_t> GetBytes() const { return {m_data, m_size}; }
        // Writable bytes; only owned blocks are written to.
        std::uint8_t* GetWritableData() { return m_storage.get(); }
        void Shrink(std::uint32_t size) { m_size = size < m_size ? size : m_size; }

    private:
        CMemoryInfo(std::uint32_t size, const std::uint8_t* data, std::unique_ptr<std::uint8_t[]> storage)
            : m_size(size), m_data(data), m_storage(std::move(storage))
        {
        }

        std::uint32_t m_size = 0;
        const std::uint8_t* m_data = nullptr;
        std::unique_ptr<std::uint8_t[]> m_storage;
    };

    static constexpr std::uint32_t MinimumChunkSize = 1024;

    CBinaryStream() = default;
    CBinaryStream(const CBinaryStream&) = delete;
    CBinaryStream& operator=(const CBinaryStream&) = delete;
    virtual ~CBinaryStream() = default;

    std::uint32_t Tell() const { return m_position; }
    // Bytes between the read position and the end of the read block.
    std::uint32_t GetRemaining() const;

    enum class Placement { AtEnd, AtFront };
    void Write(const void* data, std::uint32_t count, Placement placement = Placement::AtEnd);
    // Copies count bytes or nothing; true when fewer than count bytes remain.
    [[nodiscard]] bool Read(void* buffer, std::uint32_t count);
    // The next count bytes without copying them, or an empty span (and no
    // move) when fewer remain.
    std::span<const std::uint8_t> ReadView(std::uint32_t count);
    void Seek(std::uint32_t position) { m_position = position; }
    void SetBuffer(const void* data, std::uint32_t count);
    std::shared_ptr<CMemoryInfo> GetMemory();
    void Append(CBinaryStream& other, Placement placement = Placement::AtEnd);
    void Clear();

private:
    // Ends the last chunk at its used bytes, so nothing unwritten is ever
    // part of the stream.
    void CloseLastChunk();

    std::list<std::shared_ptr<CMemoryInfo>> m_chunks;
    std::shared_ptr<CMemoryInfo> m_readBlock;
    std::uint32_t m_position = 0;
    std::uint32_t m_usedInLast = 0;
    std::uint32_t m_freeInLast = 0;
};

}  // namespace navarel
