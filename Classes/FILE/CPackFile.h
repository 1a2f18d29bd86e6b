#pragma once

#include "FILE/CFile.h"
#include "FILE/CSerializer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

// A read-only file that serves a game data name from a loose file or from a
// pack archive entry. An open entry behaves like a plain file limited to the
// entry's byte window. The archive registry, the missing-name list and the
// default archive path are shared by every pack file of the process.
class CPackFile : public CFile {
public:
    // Where one entry's bytes lie.
    class CHeader : public ISerializable {
    public:
        CHeader() = default;
        CHeader(std::string archivePath, std::uint32_t offset, std::uint32_t size)
            : m_archivePath(std::move(archivePath)), m_offset(offset), m_size(size)
        {
        }

        void Serialize(CSerializer& archive) const override;
        void Deserialize(CSerializer& archive) override;

        std::string m_archivePath;
        std::uint32_t m_offset = 0;
        std::uint32_t m_size = 0;
    };

    using CIndex = std::map<std::string, CHeader, std::less<>>;

    CPackFile() = default;

    std::unique_ptr<CFile> Clone(bool copyState) override;
    [[nodiscard]] bool Open(std::string_view name) override;
    std::size_t Read(void* buffer, std::size_t count) override;
    int Seek(std::int64_t offset, SeekOrigin origin) override;
    std::int64_t Tell() override;
    std::int64_t Size() override;
    int Close() override;

    const std::string& GetArchivePath() const { return m_window.m_archivePath; }

    // Every entry name of the archive in ascending order; true when the
    // archive cannot be loaded.
    virtual bool ListEntries(const std::string& archivePath, std::vector<std::string>& names);
    // Loads an archive's index (and, unless it is a volume, its volumes)
    // into the registry; false on success.
    virtual bool LoadIndex(const std::string& archivePath, bool isVolume);
    virtual bool LoadArchive(const std::string& archivePath) { return LoadIndex(archivePath, false); }
    // Parses the index of the archive open in file (read from its start);
    // every entry is recorded as lying in archivePath. True when the index
    // is malformed, index then holding what was read.
    static bool ReadIndex(CFile& file, const std::string& archivePath, CIndex& index);
    // The volumes beside an archive ("NAME.000" to "NAME.999" in any letter
    // case), in ascending number order, from one listing of its folder.
    static std::vector<std::string> FindVolumes(const std::string& archivePath);

    // The entry of a loaded archive, or null.
    static const CHeader* FindEntry(std::string_view archivePath, std::string_view entryName);
    static const std::string& GetDefaultArchivePath();
    static void SetDefaultArchivePath(std::string path);
    // Forgets every loaded archive, every name known to be missing and every
    // cached folder listing, so later lookups see what changed on disk.
    static void ClearCache();

protected:
    // Makes a new object of the most derived class, for Clone.
    virtual std::unique_ptr<CPackFile> CreateEmpty() const { return std::make_unique<CPackFile>(); }

private:
    bool OpenEntry(const std::string& name, const CHeader& header);
    bool OpenFromFolderArchives(const std::string& name);

    CHeader m_window;
    // The read position relative to the window start, kept here so reads
    // need no position query from the system; empty when unknown.
    std::optional<std::int64_t> m_position;
};

class CNavarelPackFile : public CPackFile {
protected:
    std::unique_ptr<CPackFile> CreateEmpty() const override { return std::make_unique<CNavarelPackFile>(); }
};

class CNavarelPackFileFactory : public CFileFactory {
public:
    std::unique_ptr<CFile> Create() const override;
};

}  // namespace navarel
