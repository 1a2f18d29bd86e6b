#include "NETWORK/CMimeMultiPart.h"

#include <string_view>

namespace navarel {

namespace {

void WriteText(CBinaryStream& stream, std::string_view text)
{
    stream.Write(text.data(), static_cast<std::uint32_t>(text.size()));
}

}  // namespace

std::string WriteMultipart(CBinaryStream& stream, const std::vector<CMimeMultiPart>& parts, std::time_t now)
{
    const std::string boundaryLine = "--" + std::to_string(static_cast<long long>(now));
    for (const auto& part : parts) {
        WriteText(stream, boundaryLine);
        WriteText(stream, "\r\n");
        WriteText(stream, part.GetHeader());
        WriteText(stream, "\r\n\r\n");
        const auto& content = part.GetContent();
        if (content && content->GetSize() != 0)
            stream.Write(content->GetData(), content->GetSize());
        else
            WriteText(stream, part.GetText());
        WriteText(stream, "\r\n");
    }
    WriteText(stream, boundaryLine);
    WriteText(stream, "--\r\n");
    return boundaryLine.substr(2);
}

}  // namespace navarel
