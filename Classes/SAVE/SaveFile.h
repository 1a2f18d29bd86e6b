#pragma once

#include "FILE/CSerializer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

// The container every persistent file of the engine is written in: the
// magic "BOW", a kind byte, a little-endian version and one keyed archive.
enum class SaveFileKind : std::uint8_t { Global = 'G', System = 'X', Slot = 'S' };

inline constexpr std::uint32_t SaveFileVersion = 1000;
inline constexpr std::size_t SaveFileHeaderSize = 8;
// No persistent file comes near this size; a larger one is not read, so a
// damaged or foreign file cannot exhaust memory.
inline constexpr std::size_t MaximumSaveFileSize = std::size_t {256} << 20;

// A container read from disk: its kind byte (any value, as found), version
// and the archive bytes after the header.
struct CSaveFileContent {
    std::uint8_t m_kind = 0;
    std::uint32_t m_version = 0;
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_archiveOffset = 0;
};

// The path of a file of the save folder (the current folder when the folder
// is empty). Folders in the name are kept.
std::string GetSaveFilePath(std::string_view folder, std::string_view fileName);

// Finalises the archive and writes the container into the save folder,
// creating the folders the name contains. The write is atomic: a failure
// leaves the old file as it was. True on failure.
[[nodiscard]] bool WriteSaveFile(
    std::string_view folder, std::string_view fileName, SaveFileKind kind, CSerializer& archive);

// The whole container of a finalised archive, as WriteSaveFile writes it.
std::vector<std::uint8_t> MakeSaveFileBytes(SaveFileKind kind, CSerializer& archive);

// Reads a container from the save folder and checks its header: "BOW" and a
// version of 1000 to 1099. True on failure; content is then unchanged.
[[nodiscard]] bool ReadSaveFile(std::string_view folder, std::string_view fileName, CSaveFileContent& content);

// The header check alone, for bytes already in memory.
[[nodiscard]] bool ParseSaveFile(std::vector<std::uint8_t> bytes, CSaveFileContent& content);

}  // namespace navarel
