/*
 * Wraps a C stdio stream opened read-only in binary mode, with OpenHostFile and Close owning the
 * handle; the other methods report -1 or 0 while nothing is open. CreateFileWithDirectories builds
 * the folder chain for a path and opens the file for binary writing.
 */
#include "FILE/CFile.h"

#include "PLATFORM/FileSystem.h"

#include <string>

namespace navarel {

CFile::~CFile()
{
    // A handle moved away by TransferStateTo is null here and is not closed again.
    if (m_handle)
        std::fclose(m_handle);
}

std::unique_ptr<CFile> CFile::Clone(bool copyState)
{
    auto clone = std::make_unique<CFile>();
    if (copyState)
        TransferStateTo(*clone);
    return clone;
}

void CFile::TransferStateTo(CFile& target)
{
    // Closing the target first releases any file it held before it takes this handle.
    target.Close();
    target.m_handle = m_handle;
    target.m_name = std::move(m_name);
    m_handle = nullptr;
    m_name.clear();
}

bool CFile::OpenHostFile(std::string_view path)
{
    // The base Close is called by name, so the extra resets of a derived override are not run
    // here.
    if (m_handle)
        CFile::Close();
    m_handle = platform::OpenFile(path, "rb");
    if (!m_handle)
        return true;
    // The name is set only after the open succeeded.
    m_name = std::string(path);
    return false;
}

bool CFile::Open(std::string_view path)
{
    return OpenHostFile(path);
}

std::size_t CFile::Read(void* buffer, std::size_t count)
{
    if (!m_handle || count == 0)
        return 0;
    return std::fread(buffer, 1, count, m_handle);
}

int CFile::Seek(std::int64_t offset, SeekOrigin origin)
{
    if (!m_handle)
        return -1;
    const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    // Returns 0 on success and -1 on any failure, also when no file is open.
    return std::fseek(m_handle, static_cast<long>(offset), whence) == 0 ? 0 : -1;
}

std::int64_t CFile::Tell()
{
    if (!m_handle)
        return -1;
    return static_cast<std::int64_t>(std::ftell(m_handle));
}

std::int64_t CFile::Size()
{
    if (!m_handle)
        return -1;
    // The current position is saved and restored around the move to the end, so Size leaves reads
    // where they were.
    const long current = std::ftell(m_handle);
    if (current < 0 || std::fseek(m_handle, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(m_handle);
    std::fseek(m_handle, current, SEEK_SET);
    return end;
}

int CFile::Close()
{
    if (!m_handle)
        return -1;
    // Returns the stdio result: 0 when the stream closed cleanly.
    const int result = std::fclose(m_handle);
    m_handle = nullptr;
    m_name.clear();
    return result;
}

std::unique_ptr<CFile> CFileFactory::Create() const
{
    return std::make_unique<CFile>();
}

bool CreateFileWithDirectories(std::string_view path, std::FILE** handle)
{
    std::string gamePath(path);
    for (char& c : gamePath) {
        if (c == '/')
            c = '\\';
    }
    // Each separator's prefix is created in turn. For "save/slot1/data.bin" this makes "save",
    // then "save\\slot1", before the file is opened. A separator at index 0 has an empty prefix
    // and is skipped.
    for (std::size_t separator = gamePath.find('\\'); separator != std::string::npos;
         separator = gamePath.find('\\', separator + 1)) {
        if (separator > 0)
            platform::MakeDirectory(std::string_view(gamePath).substr(0, separator));
    }
    // The file is opened with the converted backslash path.
    std::FILE* file = platform::OpenFile(gamePath, "wb");
    if (!file)
        return true;
    if (handle)
        *handle = file;
    else
        std::fclose(file);
    return false;
}

}  // namespace navarel
