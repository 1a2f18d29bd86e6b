// Parses arbitrary bytes as a pack archive's index, in memory, and touches
// every entry it accepted; no file-system work, so a run takes microseconds.
#include "FILE/CPackFile.h"
#include "MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string name = "fuzz.pfs";
    navarel::fuzz::CMemoryFile file(name, data, size);
    if (file.Open(name))
        return 0;
    navarel::CPackFile::CIndex index;
    if (navarel::CPackFile::ReadIndex(file, name, index))
        return 0;
    // Touch every name and window so that a bad string or header shows up.
    std::uint64_t sum = 0;
    for (const auto& [entryName, header] : index)
        sum += entryName.size() + header.m_archivePath.size() + header.m_offset + header.m_size;
    static_cast<void>(sum);
    return 0;
}
