/*
 * Streams body bytes into a ".part" file that the first Write opens, and renames it over the
 * target on Commit. Until then the destructor's Discard closes and deletes it, so only a committed
 * body ever replaces the target.
 */
#include "NETWORK/CFileBodySink.h"

#include "PLATFORM/FileSystem.h"

namespace navarel {

CFileBodySink::CFileBodySink(std::string target) : m_target(std::move(target)), m_temporary(m_target + ".part")
{
}

CFileBodySink::~CFileBodySink()
{
    Discard();
}

IHttpBodySink::WriteResult CFileBodySink::Write(std::span<const std::uint8_t> bytes)
{
    if (!m_file) {
        m_file = platform::OpenFile(m_temporary, "wb");
        if (!m_file)
            return WriteResult::Failed;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
        return WriteResult::Failed;
    m_length += bytes.size();
    return WriteResult::Written;
}

bool CFileBodySink::Commit()
{
    // With no Write there is no file and nothing to move. This counts as failure, and the target
    // stays untouched.
    if (!m_file)
        return true;
    const bool closeFailed = std::fclose(m_file) != 0;
    m_file = nullptr;
    if (closeFailed || platform::RenameFile(m_temporary, m_target)) {
        platform::RemoveFile(m_temporary);
        return true;
    }
    m_temporary.clear();
    return false;
}

void CFileBodySink::Discard()
{
    if (!m_file)
        return;
    std::fclose(m_file);
    m_file = nullptr;
    platform::RemoveFile(m_temporary);
}

}  // namespace navarel
