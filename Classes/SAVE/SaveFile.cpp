/*
 * Builds and checks the container of every persistent file: an 8-byte header made of the letters
 * B, O and W, the kind byte and the little-endian SaveFileVersion, followed by the archive's
 * bytes. Writing goes through WriteFileAtomically with the header and the body as two pieces.
 * Reading loads the whole file under a size cap and hands it to ParseSaveFile, which checks the
 * header and records where the archive starts.
 */
#include "SAVE/SaveFile.h"

#include "FILE/AtomicFile.h"
#include "FILE/LittleEndian.h"
#include "PLATFORM/FileSystem.h"

#include <array>
#include <cstdio>

namespace navarel {

std::string GetSaveFilePath(std::string_view folder, std::string_view fileName)
{
    if (folder.empty())
        return std::string(fileName);
    // For example, folder "saves" and name "slot/1.dat" give "saves/slot/1.dat"; the only thing
    // added is the one slash between them.
    return std::string(folder).append("/").append(fileName);
}

namespace {

std::array<std::uint8_t, SaveFileHeaderSize> MakeHeader(SaveFileKind kind)
{
    const auto version = StoreLittleEndian32(SaveFileVersion);
    // Header order: the three magic letters at 0 to 2, the kind at 3 and the version bytes at 4 to
    // 7, where ParseSaveFile looks for them.
    return {'B', 'O', 'W', static_cast<std::uint8_t>(kind), version[0], version[1], version[2], version[3]};
}

}  // namespace

std::vector<std::uint8_t> MakeSaveFileBytes(SaveFileKind kind, CSerializer& archive)
{
    std::vector<std::uint8_t> bytes = archive.GetBytes();
    const auto header = MakeHeader(kind);
    bytes.insert(bytes.begin(), header.begin(), header.end());
    return bytes;
}

bool WriteSaveFile(std::string_view folder, std::string_view fileName, SaveFileKind kind, CSerializer& archive)
{
    const std::vector<std::uint8_t> body = archive.GetBytes();
    return WriteFileAtomically(GetSaveFilePath(folder, fileName), {MakeHeader(kind), body});
}

bool ReadSaveFile(std::string_view folder, std::string_view fileName, CSaveFileContent& content)
{
    std::FILE* input = platform::OpenFile(GetSaveFilePath(folder, fileName), "rb");
    if (!input)
        return true;
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 65536> piece {};
    bool failed = false;
    while (const std::size_t count = std::fread(piece.data(), 1, piece.size(), input)) {
        // The cap is checked before each 64 KiB piece is added, so memory use stops near
        // MaximumSaveFileSize instead of growing with the file.
        if (bytes.size() + count > MaximumSaveFileSize) {
            failed = true;
            break;
        }
        bytes.insert(bytes.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(count));
    }
    // A read error also fails, even when the loop ended normally.
    failed = std::ferror(input) != 0 || failed;
    std::fclose(input);
    return failed || ParseSaveFile(std::move(bytes), content);
}

bool ParseSaveFile(std::vector<std::uint8_t> bytes, CSaveFileContent& content)
{
    if (bytes.size() < SaveFileHeaderSize)
        return true;
    // Files from before the magic existed carry version 0, which is as
    // unreadable as any other foreign header.
    if (bytes[0] != 'B' || bytes[1] != 'O' || bytes[2] != 'W')
        return true;
    const std::uint8_t kind = bytes[3];
    const std::uint32_t version = LoadLittleEndian32(bytes.data() + 4);
    // Only the hundreds must match: against 1000, version 1050 gives 10 and passes, while 1100
    // gives 11 and fails. The kind byte is taken as found and is not checked here.
    if (version / 100 != SaveFileVersion / 100)
        return true;
    content.m_kind = kind;
    content.m_version = version;
    content.m_bytes = std::move(bytes);
    content.m_archiveOffset = SaveFileHeaderSize;
    return false;
}

}  // namespace navarel
