#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace navarel {

// Writes pack archives in the formats the engine reads. Entries are stored
// uncompressed in ascending name order; only the "pf3" index is scrambled.
class CPackArchiveWriter {
public:
    enum class Format { Pf0, Pf1, Pf2, Pf3 };

    static bool ParseFormat(std::string_view text, Format& format);

    std::size_t GetEntryCount() const { return m_entries.size(); }
    const std::string& GetError() const { return m_error; }

    // Entry names use backslashes; a later entry of the same name replaces
    // the earlier one.
    void AddFile(std::string entryName, std::filesystem::path source);
    void AddData(std::string entryName, std::string bytes);
    // Adds every regular file below the folder, named by its relative path
    // with backslashes.
    bool AddFolder(const std::filesystem::path& folder);

    // Writes the archive to output, creating its folders; with program given, output is the
    // program's bytes, then the archive, then the archive's start offset in
    // the last four bytes, with the program's permissions. True on failure,
    // with GetError saying why.
    bool Write(const std::filesystem::path& output, Format format, const std::filesystem::path* program = nullptr);

private:
    using Source = std::variant<std::filesystem::path, std::string>;

    bool Fail(std::string message);
    std::uint64_t GetSourceSize(const Source& source);
    std::string BuildKeyedIndex(Format format, std::uint64_t dataStart);

    std::map<std::string, Source> m_entries;
    std::map<std::string, std::uint32_t> m_sizes;
    std::string m_error;
};

}  // namespace navarel
