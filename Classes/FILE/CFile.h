#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace navarel {

enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

// A plain read-only binary file. Operations that can fail return true on
// failure; positions and sizes are -1 when no file is open.
class CFile {
public:
    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    // A new object of the same class; with copyState it takes over this
    // object's handle, name and (for archive files) entry window, and this
    // object is left closed.
    virtual std::unique_ptr<CFile> Clone(bool copyState);

    [[nodiscard]] virtual bool Open(std::string_view path);
    virtual std::size_t Read(void* buffer, std::size_t count);
    virtual int Seek(std::int64_t offset, SeekOrigin origin);
    virtual std::int64_t Tell();
    virtual std::int64_t Size();
    virtual int Close();
    virtual const std::string& GetName() const { return m_name; }

    bool IsOpen() const { return m_handle != nullptr; }

protected:
    // Moves handle and name into another object (used by Clone).
    void TransferStateTo(CFile& target);
    [[nodiscard]] bool OpenHostFile(std::string_view path);
    void SetName(std::string name) { m_name = std::move(name); }

    std::FILE* m_handle = nullptr;
    std::string m_name;
};

class CFileFactory {
public:
    virtual ~CFileFactory() = default;
    virtual std::unique_ptr<CFile> Create() const;
};

// Creates (or truncates) the file for binary writing, creating every missing
// folder on its path first. "/" and "\\" both separate folders. Returns true
// on failure; folders created so far remain. With handle given, the open
// stream is handed to the caller, who closes it.
[[nodiscard]] bool CreateFileWithDirectories(std::string_view path, std::FILE** handle = nullptr);

}  // namespace navarel
