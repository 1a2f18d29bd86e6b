#pragma once

#include "FILE/AtomicFile.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

namespace navarel::test {

// The steps of an atomic write, in the order a write takes them.
enum class WriteStep { Create, Write, Sync, Close, Rename, SyncFolder };

// Installed for its lifetime as the steps of every atomic write: the real
// file system, except that one step fails (a full disk, a lost device).
// Failed counts how often the step failed.
class CFailingWriteSteps final : public IFileWriteSteps {
public:
    explicit CFailingWriteSteps(WriteStep failing) : m_failing(failing), m_previous(SetFileWriteSteps(this)) { }
    CFailingWriteSteps(const CFailingWriteSteps&) = delete;
    CFailingWriteSteps& operator=(const CFailingWriteSteps&) = delete;
    ~CFailingWriteSteps() override { SetFileWriteSteps(m_previous); }

    std::FILE* Create(std::string_view path) override
    {
        return Fails(WriteStep::Create) ? nullptr : Real().Create(path);
    }
    bool Write(std::FILE* file, std::span<const std::uint8_t> bytes) override
    {
        // A disk that fills up takes part of the bytes before it refuses.
        if (Fails(WriteStep::Write)) {
            (void)Real().Write(file, bytes.first(bytes.size() / 2));
            return true;
        }
        return Real().Write(file, bytes);
    }
    bool Sync(std::FILE* file) override { return Fails(WriteStep::Sync) || Real().Sync(file); }
    bool Close(std::FILE* file) override
    {
        // The file is closed all the same: only the result is a failure.
        const bool failed = Real().Close(file);
        return Fails(WriteStep::Close) || failed;
    }
    bool Rename(std::string_view source, std::string_view target) override
    {
        return Fails(WriteStep::Rename) || Real().Rename(source, target);
    }
    bool SyncFolder(std::string_view folder) override
    {
        return Fails(WriteStep::SyncFolder) || Real().SyncFolder(folder);
    }
    void Remove(std::string_view path) override { Real().Remove(path); }

    int m_failed = 0;

private:
    static IFileWriteSteps& Real() { return GetPlatformFileWriteSteps(); }
    bool Fails(WriteStep step)
    {
        if (step != m_failing)
            return false;
        ++m_failed;
        return true;
    }

    WriteStep m_failing;
    IFileWriteSteps* m_previous;
};

inline const char* NameOf(WriteStep step)
{
    switch (step) {
    case WriteStep::Create: return "Create";
    case WriteStep::Write: return "Write";
    case WriteStep::Sync: return "Sync";
    case WriteStep::Close: return "Close";
    case WriteStep::Rename: return "Rename";
    case WriteStep::SyncFolder: return "SyncFolder";
    }
    return "?";
}

}  // namespace navarel::test
