/*
 * Builds multipart/form-data bodies from header helpers, whole-file part content, and a writer
 * that frames each part between boundary lines into a binary stream.
 */
#include "NETWORK/CMimeMultiPart.h"

#include "FILE/CFile.h"

#include <limits>

namespace navarel {

namespace {

void WriteText(CBinaryStream& stream, std::string_view text)
{
    stream.Write(text.data(), static_cast<std::uint32_t>(text.size()));
}

}  // namespace

std::string FormDataHeader(std::string_view name)
{
    return "Content-Disposition: form-data; name=\"" + std::string(name) + "\"";
}

std::shared_ptr<CBinaryStream::CMemoryInfo> ReadPartContent(const std::string& path)
{
    CFile file;
    if (file.Open(path))
        return nullptr;
    const std::int64_t size = file.Size();
    // A failed size query (a negative size) or a file of 4 GiB or more is refused, since a part's
    // size is 32-bit.
    if (size < 0 || size > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    auto content = CBinaryStream::CMemoryInfo::Allocate(static_cast<std::uint32_t>(size));
    if (file.Read(content->GetWritableData(), content->GetSize()) != content->GetSize())
        return nullptr;
    return content;
}

std::string WriteMultipart(CBinaryStream& stream, const std::vector<CMimeMultiPart>& parts, std::time_t now)
{
    // With now = 12345, each part opens with "--12345" and the function returns "12345".
    const std::string boundaryLine = "--" + std::to_string(static_cast<long long>(now));
    for (const auto& part : parts) {
        WriteText(stream, boundaryLine);
        WriteText(stream, "\r\n");
        WriteText(stream, part.GetHeader());
        WriteText(stream, "\r\n\r\n");
        const auto& content = part.GetContent();
        // Non-empty binary content wins; otherwise the text is written, which is empty for a
        // content part.
        if (content && content->GetSize() != 0)
            stream.Write(content->GetData(), content->GetSize());
        else
            WriteText(stream, part.GetText());
        WriteText(stream, "\r\n");
    }
    // The closing delimiter adds "--", as in "--12345--\r\n".
    WriteText(stream, boundaryLine);
    WriteText(stream, "--\r\n");
    return boundaryLine.substr(2);
}

}  // namespace navarel
