/*
 * Resolves game file names to byte windows inside pack archives, then reads through them as if
 * each entry were a file of its own. LoadIndex reads an archive's magic and index: a fixed table
 * for pf0, or a serialized map for pf1 to pf3 that is XOR-masked for pf3. It merges numbered
 * volumes into that index and keeps the result in a process-wide registry. The registry sits
 * beside sets of archives that failed to parse and names that were not found, and ClearCache
 * empties all three. CPackFile::Open tries a loose host file first, then the default archive, then
 * archives named after the path's folders. Read, Seek and Tell then keep m_position relative to
 * the window's offset and within its size.
 */
#include "FILE/CPackFile.h"

#include "FILE/LittleEndian.h"
#include "FILE/PackIndexKey.h"
#include "PLATFORM/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>

namespace navarel {

namespace {

// Each entry is a 260-byte name followed by a little-endian 32-bit offset and a 32-bit size, as
// read in ReadPf0Index.
constexpr std::uint32_t Pf0EntrySize = 268;
constexpr std::uint32_t Pf0NameSize = 260;
constexpr std::int64_t ExecutableBaseOffset = 0x1C;
// Volumes are numbered with three digits: "root.pfs.000" to "root.pfs.999".
constexpr std::size_t VolumeDigits = 3;

struct PackState {
    std::string defaultArchivePath = "root.pfs";
    // Maps each archive path to its entries. CHeader pointers into it stay valid until ClearCache,
    // since std::map insertions move no nodes.
    std::map<std::string, CPackFile::CIndex, std::less<>> registry;
    // Archives whose index could not be parsed: they fail again without
    // being read again, until the caches are cleared.
    std::set<std::string, std::less<>> malformedArchives;
    // Names that no folder archive holds: Open fails on them without searching again until
    // ClearCache. A host file or default-archive entry of that name is still tried first.
    std::set<std::string, std::less<>> missingNames;
};

PackState& GetState()
{
    // One function-local state, built on first use and shared by every pack file.
    static PackState state;
    return state;
}

bool ReadUInt32(CFile& file, std::uint32_t& value)
{
    std::uint8_t bytes[4];
    // A short read is a failure, and value is left unchanged.
    if (file.Read(bytes, 4) != 4)
        return true;
    value = LoadLittleEndian32(bytes);
    return false;
}

enum class PackVersion { None, Pf0, Pf1, Pf2, Pf3 };

PackVersion ToVersion(const char* magic)
{
    // Only "pf" followed by a digit from 0 to 3 is a known magic.
    if (magic[0] != 'p' || magic[1] != 'f')
        return PackVersion::None;
    switch (magic[2]) {
    case '0': return PackVersion::Pf0;
    case '1': return PackVersion::Pf1;
    case '2': return PackVersion::Pf2;
    case '3': return PackVersion::Pf3;
    default: return PackVersion::None;
    }
}

// Finds where the archive starts in the file: 0 for a plain archive, else
// the base recorded by a program with an archive appended. Leaves the file
// just behind the magic and returns the version found there.
PackVersion ReadMagic(CFile& file, std::uint32_t& base)
{
    char magic[3] = {};
    if (file.Read(magic, 3) != 3)
        return PackVersion::None;
    base = 0;
    PackVersion version = ToVersion(magic);
    if (version != PackVersion::None)
        return version;

    if (magic[0] == 'M' && magic[1] == 'Z') {
        // For a file starting with "MZ", the base is read as a 32-bit value at
        // ExecutableBaseOffset.
        if (file.Seek(ExecutableBaseOffset, SeekOrigin::Begin) || ReadUInt32(file, base))
            return PackVersion::None;
    }
    // A program without a base in its header (or no Windows program at all)
    // records the base in its last four bytes.
    if (base == 0 && (file.Seek(-4, SeekOrigin::End) || ReadUInt32(file, base)))
        return PackVersion::None;
    // The archive's own magic must follow at the base, and a zero base means none was found. After
    // success the file sits three bytes past the base, just before the index.
    if (base == 0 || file.Seek(base, SeekOrigin::Begin) || file.Read(magic, 3) != 3)
        return PackVersion::None;
    return ToVersion(magic);
}

// The fixed-size table: entry offsets are relative to the archive's base.
bool ReadPf0Index(CFile& file, std::uint32_t base, const std::string& archivePath, CPackFile::CIndex& index)
{
    std::uint32_t count = 0;
    // An empty table is treated as malformed, as is any short read.
    if (ReadUInt32(file, count) || count == 0)
        return true;
    std::uint8_t entry[Pf0EntrySize];
    for (std::uint32_t i = 0; i < count; ++i) {
        if (file.Read(entry, Pf0EntrySize) != Pf0EntrySize)
            return true;
        const auto* name = reinterpret_cast<const char*>(entry);
        // The name ends at its first zero byte or after all 260 bytes.
        const std::string entryName(name, strnlen(name, Pf0NameSize));
        // Stored offsets are relative: with base 0x1000 and a stored 0x20, the entry starts at
        // 0x1020. An entry whose sum does not fit in 32 bits is skipped rather than treated as a
        // failure.
        const std::uint64_t offset = static_cast<std::uint64_t>(base) + LoadLittleEndian32(entry + Pf0NameSize);
        if (offset > std::numeric_limits<std::uint32_t>::max())
            continue;
        index.insert_or_assign(entryName,
            CPackFile::CHeader(
                archivePath, static_cast<std::uint32_t>(offset), LoadLittleEndian32(entry + Pf0NameSize + 4)));
    }
    return false;
}

// The keyed-archive index of the later versions; offsets are absolute.
bool ReadKeyedIndex(
    CFile& file, std::uint32_t base, PackVersion version, const std::string& archivePath, CPackFile::CIndex& index)
{
    std::uint32_t length = 0;
    if (ReadUInt32(file, length))
        return true;
    const std::int64_t fileSize = file.Size();
    // The index bytes start 7 bytes past the base: 3 magic bytes and the 4-byte length. A length
    // reaching past the file's end fails before anything is allocated; a 100-byte file at base 0
    // allows at most 93.
    const std::int64_t indexStart = static_cast<std::int64_t>(base) + 7;
    if (fileSize < indexStart || length > fileSize - indexStart)
        return true;
    std::vector<std::uint8_t> bytes(length);
    if (file.Read(bytes.data(), length) != length)
        return true;
    if (version == PackVersion::Pf3) {
        // The pf3 index is unmasked with PackIndexKey, repeated over its bytes, before it is
        // deserialised.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] ^= PackIndexKey[i % PackIndexKey.size()];
    }

    CSerializer archive;
    archive.Attach(bytes.data(), length);
    if (version == PackVersion::Pf1) {
        std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> entries;
        // Pf1 stores each entry as an offset and size pair, with no archive path.
        if (archive.Read(0, entries))
            return true;
        for (auto& [name, window] : entries)
            index.insert_or_assign(name, CPackFile::CHeader(archivePath, window.first, window.second));
    } else {
        std::map<std::string, CPackFile::CHeader> entries;
        if (archive.Read(0, entries))
            return true;
        for (auto& [name, header] : entries) {
            // The path stored in the index is replaced by the archive actually opened, so entries
            // point at the file they were read from.
            header.m_archivePath = archivePath;
            index.insert_or_assign(name, std::move(header));
        }
    }
    return false;
}

// Joins components [begin, end) with backslashes: {"a","b","c"} from 0 to 2 gives "a\\b", and an
// empty range gives "".
std::string JoinComponents(const std::vector<std::string_view>& components, std::size_t begin, std::size_t end)
{
    std::string joined;
    for (std::size_t i = begin; i < end; ++i) {
        if (i > begin)
            joined += '\\';
        joined.append(components[i]);
    }
    return joined;
}

}  // namespace

void CPackFile::CHeader::Serialize(CSerializer& archive) const
{
    // The field order here must match Deserialize.
    archive.Write(0, m_archivePath);
    archive.Write(0, m_offset);
    archive.Write(0, m_size);
}

void CPackFile::CHeader::Deserialize(CSerializer& archive)
{
    archive.Read(0, m_archivePath);
    archive.Read(0, m_offset);
    archive.Read(0, m_size);
}

const std::string& CPackFile::GetDefaultArchivePath()
{
    return GetState().defaultArchivePath;
}

void CPackFile::SetDefaultArchivePath(std::string path)
{
    GetState().defaultArchivePath = std::move(path);
}

void CPackFile::ClearCache()
{
    // Clears the archive indexes, both failure caches and the platform's folder cache together, so
    // a later open sees the files as they are now.
    GetState().registry.clear();
    GetState().malformedArchives.clear();
    GetState().missingNames.clear();
    platform::ClearDirectoryCache();
}

const CPackFile::CHeader* CPackFile::FindEntry(std::string_view archivePath, std::string_view entryName)
{
    const auto& registry = GetState().registry;
    const auto archive = registry.find(archivePath);
    if (archive == registry.end())
        return nullptr;
    const auto entry = archive->second.find(entryName);
    // The result points into the registry; it is null for an unknown archive or entry.
    return entry == archive->second.end() ? nullptr : &entry->second;
}

std::unique_ptr<CFile> CPackFile::Clone(bool copyState)
{
    // The copy comes from CreateEmpty so it has the derived class. With copyState, the window and
    // relative position move over, and this object is left closed with an empty window.
    std::unique_ptr<CPackFile> clone = CreateEmpty();
    if (copyState) {
        TransferStateTo(*clone);
        clone->m_window = std::move(m_window);
        clone->m_position = m_position;
        m_window = CHeader();
        m_position.reset();
    }
    return clone;
}

std::vector<std::string> CPackFile::FindVolumes(const std::string& archivePath)
{
    // One listing of the archive's folder instead of a probe for each of the
    // thousand possible names; the names match without regard to letter case,
    // as every game file name does.
    const std::size_t separator = archivePath.find_last_of("\\/");
    // A path without a separator is listed in the folder named by an empty path.
    const std::string folder = separator == std::string::npos ? std::string() : archivePath.substr(0, separator);
    const std::string_view base = separator == std::string::npos ? std::string_view(archivePath)
                                                                 : std::string_view(archivePath).substr(separator + 1);
    const auto sameLetters = [](std::string_view left, std::string_view right) {
        return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    // Keyed by the three-digit number text, so volumes come out in numeric order; if two names
    // differ only in letter case, the first one listed is kept.
    std::map<std::string, std::string> byNumber;
    for (const std::string& name : platform::ListFolder(folder)) {
        // For "root.pfs", a name qualifies only with exactly 12 characters, "." at index 8 and
        // three digits after it: "ROOT.PFS.002" matches, "root.pfs.02" does not.
        if (name.size() != base.size() + 1 + VolumeDigits || name[base.size()] != '.' ||
            !sameLetters(std::string_view(name).substr(0, base.size()), base))
            continue;
        const std::string number = name.substr(base.size() + 1);
        if (std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); }))
            byNumber.try_emplace(number, folder.empty() ? name : folder + "\\" + name);
    }
    std::vector<std::string> volumes;
    for (auto& [number, path] : byNumber)
        volumes.push_back(std::move(path));
    return volumes;
}

bool CPackFile::LoadIndex(const std::string& archivePath, bool isVolume)
{
    PackState& state = GetState();
    // An archive already loaded succeeds without opening anything.
    if (state.registry.contains(archivePath))
        return false;
    if (state.malformedArchives.contains(archivePath))
        return true;
    CFile file;
    // A file that will not open is not recorded as malformed, so it is tried again next time.
    if (file.Open(archivePath))
        return true;

    // The index is parsed on its own and registered only when all of it was
    // read, so a broken archive never serves part of its entries.
    CIndex index;
    const bool malformed = ReadIndex(file, archivePath, index);
    file.Close();
    if (malformed) {
        state.malformedArchives.insert(archivePath);
        return true;
    }

    if (!isVolume) {
        // Only the main archive looks for volumes, and each volume is loaded as a volume so the
        // search does not repeat. Volumes that fail are skipped. The rest add their entries in
        // numeric order, and a volume entry replaces a main or earlier entry of the same name.
        // Each entry keeps its volume's archive path, so reads go to the volume file.
        for (const std::string& volumePath : FindVolumes(archivePath)) {
            if (LoadIndex(volumePath, true))
                continue;
            // A successful LoadIndex has registered the volume, so find returns a real element.
            for (const auto& [name, header] : state.registry.find(volumePath)->second)
                index.insert_or_assign(name, header);
        }
    }
    // The index is registered only after the volumes are merged into it.
    state.registry.emplace(archivePath, std::move(index));
    return false;
}

bool CPackFile::ReadIndex(CFile& file, const std::string& archivePath, CIndex& index)
{
    std::uint32_t base = 0;
    const PackVersion version = ReadMagic(file, base);
    switch (version) {
    // An unknown magic makes the archive malformed.
    case PackVersion::None: return true;
    case PackVersion::Pf0: return ReadPf0Index(file, base, archivePath, index);
    case PackVersion::Pf1:
    case PackVersion::Pf2:
    case PackVersion::Pf3: return ReadKeyedIndex(file, base, version, archivePath, index);
    }
    return true;
}

bool CPackFile::ListEntries(const std::string& archivePath, std::vector<std::string>& names)
{
    if (LoadArchive(archivePath))
        return true;
    // The list is filled only on success, in sorted name order, and includes entries merged from
    // volumes.
    names.clear();
    for (const auto& [name, header] : GetState().registry.find(archivePath)->second)
        names.push_back(name);
    return false;
}

bool CPackFile::Open(std::string_view name)
{
    std::string normalised(name);
    // Forward slashes become backslashes so that names match the index keys.
    std::replace(normalised.begin(), normalised.end(), '/', '\\');
    const bool hasSeparator = normalised.find('\\') != std::string::npos;
    // Closing first drops any earlier window, so a failed open leaves the object closed.
    Close();

    // A loose host file wins over any archive entry. Its window is the whole file, with the size
    // clamped to the 32-bit range, so a failed Size gives a window of 0.
    if (!OpenHostFile(normalised)) {
        const std::int64_t size = CFile::Size();
        const auto windowSize =
            static_cast<std::uint32_t>(std::clamp<std::int64_t>(size, 0, std::numeric_limits<std::uint32_t>::max()));
        m_window = CHeader({}, 0, windowSize);
        m_position = 0;
        SetName(normalised);
        return false;
    }

    const std::string defaultArchive = GetDefaultArchivePath();
    if (!LoadArchive(defaultArchive)) {
        // The default archive is searched with the full normalised name.
        if (const CHeader* header = FindEntry(defaultArchive, normalised))
            return OpenEntry(normalised, *header);
    }

    // A name without a folder part has no folder archive to search.
    if (!hasSeparator || GetState().missingNames.contains(normalised))
        return true;
    if (!OpenFromFolderArchives(normalised))
        return false;
    // Only a failed folder search is remembered.
    GetState().missingNames.insert(normalised);
    return true;
}

bool CPackFile::OpenFromFolderArchives(const std::string& name)
{
    // Splits the name at every backslash: "bgm\\town\\a.ogg" gives "bgm", "town" and "a.ogg".
    std::vector<std::string_view> components;
    for (std::size_t start = 0;;) {
        const auto separator = name.find('\\', start);
        components.emplace_back(std::string_view(name).substr(
            start, separator == std::string::npos ? std::string::npos : separator - start));
        if (separator == std::string::npos)
            break;
        start = separator + 1;
    }
    const auto& registry = GetState().registry;

    // Archives loaded earlier are checked before any new one is read.
    for (std::size_t i = 1; i <= components.size(); ++i) {
        // Each prefix is tried as an archive, bare or with ".pfs", holding the rest of the name.
        // First "bgm" or "bgm.pfs" is tried with "town\\a.ogg", then "bgm\\town" or
        // "bgm\\town.pfs" with "a.ogg"; the shortest prefix that holds the entry wins.
        const std::string prefix = JoinComponents(components, 0, i);
        std::string candidate = prefix;
        if (!registry.contains(candidate)) {
            candidate += ".pfs";
            if (!registry.contains(candidate))
                continue;
        }
        if (const CHeader* header = FindEntry(candidate, JoinComponents(components, i, components.size())))
            return OpenEntry(name, *header);
    }

    for (std::size_t i = 1; i <= components.size(); ++i) {
        std::string candidate = JoinComponents(components, 0, i);
        // The bare prefix is tried before the ".pfs" name, and a prefix that loads under neither
        // is skipped.
        if (LoadArchive(candidate)) {
            candidate += ".pfs";
            if (LoadArchive(candidate))
                continue;
        }
        if (const CHeader* header = FindEntry(candidate, JoinComponents(components, i, components.size())))
            return OpenEntry(name, *header);
    }
    return true;
}

bool CPackFile::OpenEntry(const std::string& name, const CHeader& header)
{
    CHeader window = header;
    // The archive is opened as a plain host file, which replaces the handle and name.
    if (OpenHostFile(window.m_archivePath))
        return true;
    // Landing on the entry's first byte matches a relative position of 0; a failed seek closes the
    // archive.
    if (CFile::Seek(window.m_offset, SeekOrigin::Begin)) {
        CFile::Close();
        return true;
    }
    m_window = std::move(window);
    m_position = 0;
    SetName(name);
    return false;
}

std::size_t CPackFile::Read(void* buffer, std::size_t count)
{
    // Tell gives the position relative to the entry, or -1 when it lies outside the window, in
    // which case nothing is read.
    const std::int64_t position = Tell();
    if (position < 0 || !m_handle)
        return 0;
    const std::uint64_t remaining = m_window.m_size - static_cast<std::uint64_t>(position);
    // The request is cut to the bytes left in the entry: with size 100 at position 90, asking for
    // 50 reads 10. The position then grows by what was actually read.
    const std::size_t read = CFile::Read(buffer, static_cast<std::size_t>(std::min<std::uint64_t>(count, remaining)));
    *m_position += static_cast<std::int64_t>(read);
    return read;
}

int CPackFile::Seek(std::int64_t offset, SeekOrigin origin)
{
    if (!m_handle)
        return -1;
    const std::int64_t size = m_window.m_size;
    std::int64_t target = 0;
    switch (origin) {
    // Begin and End targets are not checked against the window here, and one outside it makes Tell
    // and Read report nothing until a later seek. With offset 0x400 and size 100, Seek(-10, End)
    // targets 90 and moves the host file to 0x45A.
    case SeekOrigin::Begin: target = offset; break;
    case SeekOrigin::End: target = size + offset; break;
    case SeekOrigin::Current:
        // A relative move never leaves the entry.
        if (!m_position)
            return 0;
        target = *m_position + offset;
        if (target < 0 || target > size)
            return 0;
        break;
    }
    const int result = CFile::Seek(m_window.m_offset + target, SeekOrigin::Begin);
    // The relative position is updated only when the host seek succeeded.
    if (result == 0)
        m_position = target;
    return result;
}

std::int64_t CPackFile::Tell()
{
    // -1 with no file, no position, or a position outside 0 to size.
    if (!m_handle || !m_position || *m_position < 0 || *m_position > m_window.m_size)
        return -1;
    return *m_position;
}

std::int64_t CPackFile::Size()
{
    // -1 only when there is neither a handle nor a name; otherwise the window's size.
    if (!m_handle && GetName().empty())
        return -1;
    return m_window.m_size;
}

int CPackFile::Close()
{
    // The window and position are reset before the host file closes. The result is that of the
    // host close, which is -1 when nothing was open.
    m_window = CHeader();
    m_position.reset();
    const int result = CFile::Close();
    SetName({});
    return result;
}

std::unique_ptr<CFile> CNavarelPackFileFactory::Create() const
{
    return std::make_unique<CNavarelPackFile>();
}

}  // namespace navarel
