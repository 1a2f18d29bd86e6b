/*
 * Keeps one save file in step with a server in up to two HTTP exchanges. An info request returns
 * "OK,<time>" or "NG,<message>", and the server time is compared with the local file's
 * modification time. The newer side wins, by a download into the file or a multipart upload. Each
 * exchange uses its own non-blocking socket, polled by Wait until a body, a failure or an idle
 * timeout. Run, Download and Upload return an empty string on success and a message otherwise.
 */
#include "NETWORK/CSaveServerSync.h"

#include "FILE/CFileName.h"
#include "NETWORK/CMimeMultiPart.h"
#include "NETWORK/HttpText.h"
#include "PLATFORM/Clock.h"
#include "PLATFORM/FileSystem.h"

#include <cstdlib>
#include <optional>
#include <vector>

namespace navarel {

namespace {

std::vector<std::string> SplitFields(std::string_view text)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        // Every comma starts a field: "OK,123" gives {"OK", "123"}, "OK," gives {"OK", ""}, and
        // empty text gives one empty field, so the result is never empty.
        fields.emplace_back(
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            return fields;
        start = comma + 1;
    }
}

}  // namespace

long CSaveServerSync::GetLocalFileTime(const std::string& gamePath)
{
    const std::optional<std::time_t> time = platform::GetModificationTime(gamePath);
    // A missing or unreadable file counts as time 0, so any positive server time makes Run
    // download.
    if (!time)
        return 0;
    const std::optional<std::tm> converted = platform::ToLocalTime(*time);
    if (!converted)
        return 0;
    std::tm local = *converted;
    // With tm_isdst cleared, mktime reads the local fields as standard time. That value is both
    // compared with the server time and sent as filetime.
    local.tm_isdst = 0;
    return static_cast<long>(std::mktime(&local));
}

std::string CSaveServerSync::LocalPath(const std::string& file) const
{
    if (m_settings.m_saveFolder.empty())
        return file;
    return m_settings.m_saveFolder + "\\" + file;
}

std::optional<std::string> CSaveServerSync::Wait(CHttpSocket& socket, bool requestFailed, std::string& message)
{
    std::optional<CHttpSocket::CBody> body;
    bool failed = requestFailed;
    auto lastProgress = platform::GetMonotonicMilliseconds();
    auto pending = socket.GetPendingBytes();
    auto received = socket.GetReceivedBytes();
    while (!failed) {
        failed = socket.Poll(body);
        if (failed || body)
            break;
        const auto now = platform::GetMonotonicMilliseconds();
        // Progress is any change in the unsent or received byte counts. Only a stretch with no
        // change that lasts longer than the idle limit fails.
        if (socket.GetPendingBytes() != pending || socket.GetReceivedBytes() != received) {
            pending = socket.GetPendingBytes();
            received = socket.GetReceivedBytes();
            lastProgress = now;
        } else if (now - lastProgress >= m_settings.m_idleLimitMilliseconds) {
            m_failureDetail = "no reply from " + socket.GetHost() + " within " +
                std::to_string(m_settings.m_idleLimitMilliseconds) + " ms";
            message = ExchangeFailedMessage;
            return std::nullopt;
        }
        platform::SleepMilliseconds(1);
    }
    if (failed) {
        m_failureDetail = socket.GetErrorText();
        // A request that failed to send, or a socket that never connected, is reported as a
        // connect failure; anything later is reported as a failed exchange.
        message = requestFailed || socket.FailedBeforeConnecting() ? ConnectFailedMessage : ExchangeFailedMessage;
        return std::nullopt;
    }
    // In file mode the body bytes are empty, as the body went to the file.
    return std::move(body->m_bytes);
}

std::string CSaveServerSync::Run(const CRequest& request)
{
    m_failureDetail.clear();
    const std::string name = CFileName(request.m_file).GetFileName();
    // Only the file-name part of the path is sent, and each value is percent-encoded.
    const std::string query = "&appname=" + PercentEncode(request.m_appName) + "&id=" + PercentEncode(request.m_id) +
        "&pass=" + PercentEncode(request.m_pass) + "&filename=" + PercentEncode(name);

    const CUrl infoUrl(request.m_server + "?mode=info" + query);
    auto socket = CHttpSocket::ForUrl(infoUrl, m_settings.m_socket);
    socket->SetNonBlocking(true);
    std::string message;
    const bool failed = socket->Get(infoUrl.GetPathAndQuery());
    const auto reply = Wait(*socket, failed, message);
    // The info socket is closed before any download or upload opens its own.
    socket.reset();
    if (!reply)
        return message;
    const auto fields = SplitFields(TextUpToFirstZero(*reply));
    if (fields.size() >= 2 && fields[0] == "NG")
        return fields[1];
    if (fields.size() < 2 || fields[0] != "OK")
        return InvalidInfoReplyMessage;
    // The time is parsed in base 10; text that is not a number gives 0.
    const long serverTime = std::strtol(fields[1].c_str(), nullptr, 10);

    const std::string localPath = LocalPath(request.m_file);
    const long localTime = GetLocalFileTime(localPath);
    // Equal times mean the copies match, and nothing is transferred.
    if (localTime < serverTime)
        return Download(request.m_server + "?mode=down" + query, localPath);
    if (serverTime < localTime)
        return Upload(request, name, localPath, localTime);
    return {};
}

std::string CSaveServerSync::Download(const std::string& url, const std::string& localPath)
{
    const CUrl downUrl(url);
    auto socket = CHttpSocket::ForUrl(downUrl, m_settings.m_socket);
    socket->SetNonBlocking(true);
    // An error page must never take the place of a save file.
    socket->SetOutputFile(localPath, CHttpSocket::OutputCondition::SuccessStatus);
    std::string message;
    const bool failed = socket->Get(downUrl.GetPathAndQuery());
    if (!Wait(*socket, failed, message))
        return message;
    return {};
}

std::string CSaveServerSync::Upload(
    const CRequest& request, const std::string& name, const std::string& localPath, long localTime)
{
    auto content = ReadPartContent(localPath);
    if (!content)
        return FileNotOpenedMessage;

    std::vector<CMimeMultiPart> parts;
    parts.emplace_back(FormDataHeader("mode"), "up");
    parts.emplace_back(FormDataHeader("appname"), request.m_appName);
    parts.emplace_back(FormDataHeader("id"), request.m_id);
    parts.emplace_back(FormDataHeader("pass"), request.m_pass);
    parts.emplace_back(FormDataHeader("filename"), name);
    parts.emplace_back(FormDataHeader("filetime"), std::to_string(localTime));
    parts.emplace_back(
        FormDataHeader("file") + "; filename=\"" + request.m_file + "\"\r\nContent-Type: application/octet-stream",
        std::move(content));
    CBinaryStream stream;
    const std::string boundary = WriteMultipart(stream, parts);
    // The parts' references to the file content are released once the body is in the stream.
    parts.clear();
    const auto body = stream.GetMemory();

    const CUrl serverUrl(request.m_server);
    auto socket = CHttpSocket::ForUrl(serverUrl, m_settings.m_socket);
    socket->SetNonBlocking(true);
    socket->SetHeaders({{"Content-Type", "multipart/form-data; boundary=" + boundary}});
    std::string message;
    const bool failed = socket->Post(
        serverUrl.GetPathAndQuery(), std::string_view(reinterpret_cast<const char*>(body->GetData()), body->GetSize()));
    const auto reply = Wait(*socket, failed, message);
    if (!reply)
        return message;
    const auto fields = SplitFields(TextUpToFirstZero(*reply));
    // The upload reply uses the same "NG,<message>" form; "OK", with or without more fields, is
    // success.
    if (fields.size() >= 2 && fields[0] == "NG")
        return fields[1];
    if (fields[0] != "OK")
        return InvalidUploadReplyMessage;
    return {};
}

}  // namespace navarel
