#pragma once

#include "FILE/CBinaryStream.h"

#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

// One part of a multipart/form-data body: its header lines (without the
// closing blank line) and either a text value or binary content.
class CMimeMultiPart {
public:
    CMimeMultiPart(std::string header, std::string text) : m_header(std::move(header)), m_text(std::move(text)) { }
    CMimeMultiPart(std::string header, std::shared_ptr<CBinaryStream::CMemoryInfo> content)
        : m_header(std::move(header)), m_content(std::move(content))
    {
    }

    const std::string& GetHeader() const { return m_header; }
    const std::string& GetText() const { return m_text; }
    // Null for a text part.
    const std::shared_ptr<CBinaryStream::CMemoryInfo>& GetContent() const { return m_content; }

private:
    std::string m_header;
    std::string m_text;
    std::shared_ptr<CBinaryStream::CMemoryInfo> m_content;
};

// The header of a form field: "Content-Disposition: form-data; name=" and
// the name in double quotes.
std::string FormDataHeader(std::string_view name);

// A file's whole content as a part's content; null when the file cannot be
// opened or read whole, or is too large for a part.
std::shared_ptr<CBinaryStream::CMemoryInfo> ReadPartContent(const std::string& path);

// Appends the parts to the stream as a multipart body whose boundary comes
// from the calendar time, and returns that boundary as the Content-Type
// header names it ("multipart/form-data; boundary=" + result).
std::string WriteMultipart(
    CBinaryStream& stream, const std::vector<CMimeMultiPart>& parts, std::time_t now = std::time(nullptr));

}  // namespace navarel
