// Loads arbitrary bytes as a pack archive and opens and reads its entries.
#include "FILE/CPackFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One scratch file per fuzzing process, so parallel jobs do not collide.
    static const std::string path = (std::filesystem::temp_directory_path() /
        ("navarel-fuzz-pack-" + std::to_string(std::random_device()()) + ".pfs"))
                                        .string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    navarel::CPackFile::ClearCache();
    navarel::CNavarelPackFile pack;
    std::vector<std::string> names;
    if (!pack.ListEntries(path, names)) {
        char buffer[256];
        for (std::size_t i = 0; i < names.size() && i < 16; ++i) {
            const navarel::CPackFile::CHeader* header = navarel::CPackFile::FindEntry(path, names[i]);
            navarel::CNavarelPackFile entry;
            navarel::CPackFile::SetDefaultArchivePath(path);
            if (header && !entry.Open(names[i])) {
                entry.Seek(static_cast<std::int64_t>(i), navarel::SeekOrigin::Current);
                while (entry.Read(buffer, sizeof buffer) > 0) { }
            }
        }
    }
    std::remove(path.c_str());
    return 0;
}
