/*
 * Builds pack archives from named entries, each either a file path read at write time or bytes
 * held in memory. Entries sit in a name-sorted map. Write first measures them into m_sizes, then
 * builds a header: a fixed-width table for "pf0", or for the other formats a serialized name map
 * from BuildKeyedIndex, XORed with PackIndexKey for "pf3". It then streams any program bytes, the
 * header, the entry data in the same map order and, with a program, a 4-byte trailer. Each failure
 * goes through Fail, which keeps the message for GetError.
 */
#include "pack/CPackArchiveWriter.h"

#include "FILE/CPackFile.h"
#include "FILE/CSerializer.h"
#include "FILE/LittleEndian.h"
#include "FILE/PackIndexKey.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <vector>

namespace navarel {

namespace {

// pf0 names are padded with NULs to this width, so a name can hold at most 259 bytes and still end
// in a NUL.
constexpr std::uint32_t Pf0NameSize = 260;
// Every offset, every size and the archive's end must fit in 32 bits.
constexpr std::uint64_t MaximumOffset = std::numeric_limits<std::uint32_t>::max();

void PutUInt32(std::string& out, std::uint32_t value)
{
    // Appends the 4 little-endian bytes of value.
    const auto bytes = StoreLittleEndian32(value);
    out.append(bytes.begin(), bytes.end());
}

// Each magic is 3 characters. With the 4-byte count or index length after it, this makes the
// 7-byte prefix used in the offset arithmetic.
const char* MagicOf(CPackArchiveWriter::Format format)
{
    switch (format) {
    case CPackArchiveWriter::Format::Pf0: return "pf0";
    case CPackArchiveWriter::Format::Pf1: return "pf1";
    case CPackArchiveWriter::Format::Pf2: return "pf2";
    case CPackArchiveWriter::Format::Pf3: return "pf3";
    }
    return "";
}

bool CopyStream(std::istream& in, std::ostream& out)
{
    // Copies in 1 MiB chunks. The last, partial read is still written, because gcount holds its
    // length.
    std::vector<char> buffer(1 << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        out.write(buffer.data(), in.gcount());
    }
    // Only a failed output stream is reported.
    return !out;
}

}  // namespace

// False when the text matches a name exactly, case included; true for anything else.
bool CPackArchiveWriter::ParseFormat(std::string_view text, Format& format)
{
    static constexpr std::array<std::pair<std::string_view, Format>, 4> formats = {
        {{"pf0", Format::Pf0}, {"pf1", Format::Pf1}, {"pf2", Format::Pf2}, {"pf3", Format::Pf3}}};
    for (const auto& [name, value] : formats) {
        if (name == text) {
            format = value;
            return false;
        }
    }
    return true;
}

void CPackArchiveWriter::AddFile(std::string entryName, std::filesystem::path source)
{
    // Only the path is recorded. The file is measured and read when Write runs.
    m_entries.insert_or_assign(std::move(entryName), Source(std::move(source)));
}

void CPackArchiveWriter::AddData(std::string entryName, std::string bytes)
{
    m_entries.insert_or_assign(std::move(entryName), Source(std::move(bytes)));
}

bool CPackArchiveWriter::AddFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    // An error opening the folder is reported; the walk below runs without an error_code.
    std::filesystem::recursive_directory_iterator walk(folder, error);
    if (error)
        return Fail("cannot read folder " + folder.string() + ": " + error.message());
    for (const auto& entry : walk) {
        // Folders and other non-regular entries are skipped.
        if (!entry.is_regular_file())
            continue;
        std::string name = entry.path().lexically_relative(folder).generic_string();
        // For folder "data" and file "data/img/a.png", the entry is named "img\a.png".
        std::replace(name.begin(), name.end(), '/', '\\');
        AddFile(std::move(name), entry.path());
    }
    return false;
}

bool CPackArchiveWriter::Fail(std::string message)
{
    m_error = std::move(message);
    return true;
}

std::uint64_t CPackArchiveWriter::GetSourceSize(const Source& source)
{
    if (const auto* bytes = std::get_if<std::string>(&source))
        return bytes->size();
    std::error_code error;
    // An unreadable file gives the largest 64-bit value, which Write rejects as too large.
    const auto size = std::filesystem::file_size(std::get<std::filesystem::path>(source), error);
    return error ? std::numeric_limits<std::uint64_t>::max() : size;
}

std::string CPackArchiveWriter::BuildKeyedIndex(Format format, std::uint64_t dataStart)
{
    CSerializer archive;
    // Entries take consecutive offsets in map order, each after the previous entry's size. That is
    // the order Write streams the data in.
    std::uint64_t offset = dataStart;
    if (format == Format::Pf1) {
        std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> entries;
        // m_sizes must already be filled by Write for every entry.
        for (const auto& [name, source] : m_entries) {
            entries.emplace(
                name, std::pair(static_cast<std::uint32_t>(std::min(offset, MaximumOffset)), m_sizes[name]));
            offset += m_sizes[name];
        }
        archive.Write(0, entries);
    } else {
        std::map<std::string, CPackFile::CHeader> entries;
        for (const auto& [name, source] : m_entries) {
            entries.emplace(name,
                CPackFile::CHeader({}, static_cast<std::uint32_t>(std::min(offset, MaximumOffset)), m_sizes[name]));
            offset += m_sizes[name];
        }
        archive.Write(0, entries);
    }
    const auto bytes = archive.GetBytes();
    std::string index(bytes.begin(), bytes.end());
    if (format == Format::Pf3) {
        // Each byte is XORed with the key byte at its position, cycling through the key, so the
        // same pass read back restores the index.
        for (std::size_t i = 0; i < index.size(); ++i)
            index[i] = static_cast<char>(static_cast<std::uint8_t>(index[i]) ^ PackIndexKey[i % PackIndexKey.size()]);
    }
    return index;
}

bool CPackArchiveWriter::Write(const std::filesystem::path& output, Format format, const std::filesystem::path* program)
{
    // With a program, the archive starts after the program's bytes, at offset base.
    std::uint64_t base = 0;
    if (program) {
        std::error_code error;
        base = std::filesystem::file_size(*program, error);
        if (error)
            return Fail("cannot read program " + program->string() + ": " + error.message());
    }

    std::uint64_t dataSize = 0;
    // Sizes are measured afresh on each Write, so entries added or replaced since the last call
    // are counted.
    m_sizes.clear();
    for (const auto& [name, source] : m_entries) {
        if (format == Format::Pf0 && name.size() >= Pf0NameSize)
            return Fail("entry name too long for pf0 (at most 259 bytes): " + name);
        const std::uint64_t size = GetSourceSize(source);
        // Also catches unreadable files, whose size comes back as the 64-bit maximum.
        if (size > MaximumOffset)
            return Fail("entry too large or unreadable: " + name);
        m_sizes[name] = static_cast<std::uint32_t>(size);
        dataSize += size;
    }

    std::string header = MagicOf(format);
    if (format == Format::Pf0) {
        if (m_entries.empty())
            return Fail("a pf0 archive needs at least one entry");
        // The entry count, then one 268-byte record per entry: the name, its offset and its size.
        PutUInt32(header, static_cast<std::uint32_t>(m_entries.size()));
        // 7 is the 3-byte magic plus the 4-byte count; 268 is 260 + 4 + 4. With two entries, data
        // starts at 7 + 536 = 543. These offsets count from the archive's start and leave out
        // base.
        std::uint64_t offset = 7 + 268ull * m_entries.size();
        for (const auto& [name, source] : m_entries) {
            std::string field = name;
            field.resize(Pf0NameSize, '\0');
            header += field;
            PutUInt32(header, static_cast<std::uint32_t>(std::min(offset, MaximumOffset)));
            PutUInt32(header, m_sizes[name]);
            offset += m_sizes[name];
        }
        // The archive's end in the output file, program included, must fit in 32 bits.
        if (base + offset > MaximumOffset)
            return Fail("archive larger than 4 GiB");
    } else {
        // Offsets are absolute and every offset field has a fixed width, so
        // the index length does not depend on the offsets it holds.
        const std::uint64_t indexLength = BuildKeyedIndex(format, 0).size();
        // 7 is the 3-byte magic plus the 4-byte index length. These offsets include base, so they
        // are positions in the whole output file.
        const std::uint64_t dataStart = base + 7 + indexLength;
        if (dataStart + dataSize > MaximumOffset)
            return Fail("archive larger than 4 GiB");
        // Built again with the real offsets; the comment above explains why its length matches the
        // first build.
        const std::string index = BuildKeyedIndex(format, dataStart);
        PutUInt32(header, static_cast<std::uint32_t>(index.size()));
        header += index;
    }

    std::error_code folderError;
    if (output.has_parent_path())
        std::filesystem::create_directories(output.parent_path(), folderError);
    // An existing output is overwritten.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    if (!out)
        return Fail("cannot create " + output.string());
    if (program) {
        std::ifstream in(*program, std::ios::binary);
        if (!in || CopyStream(in, out))
            return Fail("cannot copy program " + program->string());
    }
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    // Data follows the same map order as the offsets in the header.
    for (const auto& [name, source] : m_entries) {
        if (const auto* bytes = std::get_if<std::string>(&source)) {
            out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
            continue;
        }
        std::ifstream in(std::get<std::filesystem::path>(source), std::ios::binary);
        if (!in || CopyStream(in, out))
            return Fail("cannot copy " + std::get<std::filesystem::path>(source).string());
    }
    if (program) {
        std::string trailer;
        // The trailer holds base, where the archive starts. base is at most the end checked above,
        // so it fits in 32 bits.
        PutUInt32(trailer, static_cast<std::uint32_t>(base));
        out.write(trailer.data(), 4);
    }
    // Closing flushes the buffered bytes, so write errors show up only after this.
    out.close();
    if (!out)
        return Fail("cannot write " + output.string());
    if (program) {
        // A single-file game is started like the program it was made from,
        // so it gets the same read, write and execute permissions.
        std::error_code error;
        const std::filesystem::perms mode = std::filesystem::status(*program, error).permissions();
        if (!error)
            std::filesystem::permissions(output, mode & std::filesystem::perms::all, error);
        if (error)
            return Fail(
                "cannot give " + output.string() + " the permissions of " + program->string() + ": " + error.message());
    }
    return false;
}

}  // namespace navarel
