#pragma once

#include "NETWORK/IHttpBodySink.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace navarel {

// Writes a body into a temporary file beside the target and puts it in the
// target's place only once the whole body has arrived, so a failed download
// leaves the old file as it was.
class CFileBodySink final : public IHttpBodySink {
public:
    explicit CFileBodySink(std::string target);
    CFileBodySink(const CFileBodySink&) = delete;
    CFileBodySink& operator=(const CFileBodySink&) = delete;
    // Deletes the temporary file unless Commit moved it into place.
    ~CFileBodySink() override;

    WriteResult Write(std::span<const std::uint8_t> bytes) override;

    bool HasWritten() const { return m_file != nullptr; }
    std::uint64_t GetLength() const { return m_length; }
    const std::string& GetTemporaryName() const { return m_temporary; }
    // Closes the file and renames it over the target; true on failure (the
    // temporary file is then removed).
    [[nodiscard]] bool Commit();

private:
    void Discard();

    std::string m_target;
    std::string m_temporary;
    std::FILE* m_file = nullptr;
    std::uint64_t m_length = 0;
};

}  // namespace navarel
