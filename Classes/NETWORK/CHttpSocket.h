#pragma once

#include "NETWORK/CClientSocket.h"
#include "NETWORK/CFileBodySink.h"
#include "NETWORK/CHttpResponseParser.h"
#include "NETWORK/CMemoryBodySink.h"
#include "NETWORK/CUrl.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace navarel {

// An HTTP/1.1 client connection: sends GET and POST requests and reads each
// response as it arrives, following redirects of GET requests, into memory
// or into a file. One request at a time; after a complete response the same
// connection takes the next one.
class CHttpSocket : public CClientSocket {
public:
    // A completed response body. In memory mode bytes holds the body; in file
    // mode bytes is empty and length is the size of the file written.
    struct CBody {
        std::string m_bytes;
        std::uint64_t m_length = 0;
    };

    enum class ResetMode { Drop, KeepReceived };
    // Whether a downloaded file replaces its target whatever the status, or
    // only for a success status (2xx); otherwise the response fails.
    enum class OutputCondition { AnyStatus, SuccessStatus };

    static constexpr const char* UserAgent = "CHttpSocket/1.0 (Windows) Navarel Framework";
    static constexpr int MaxRedirects = 20;

    // Port 0 is the scheme's own: 80, or 443 over TLS.
    CHttpSocket(std::string host, int port, Security security = Security::Plain, SocketSettings settings = {});
    // For the host, port and scheme of the URL (https goes over TLS).
    static std::unique_ptr<CHttpSocket> ForUrl(const CUrl& url, SocketSettings settings = {});
    // Drops a response in progress (removing a partly written file).
    ~CHttpSocket() override;

    // The status code and headers of the last response whose header block
    // arrived.
    std::uint32_t GetStatusCode() const { return m_statusCode; }
    const std::map<std::string, std::string>& GetResponseHeaders() const { return m_responseHeaders; }

    // Headers added to every request, in ascending name order.
    void SetHeaders(std::map<std::string, std::string> headers) { m_requestHeaders = std::move(headers); }
    // The next response body goes to this file (a game path) instead of
    // memory; it replaces the file only once it has arrived whole.
    void SetOutputFile(std::string name, OutputCondition condition = OutputCondition::AnyStatus)
    {
        m_outputFile = std::move(name);
        m_outputCondition = condition;
    }

    [[nodiscard]] bool Get(const std::string& path);
    [[nodiscard]] bool Post(const std::string& path, std::string_view body);
    // Advances the response. While it is incomplete, returns false and leaves
    // body empty; once complete, returns false with the body. True on
    // failure, with the error kind set.
    [[nodiscard]] bool Poll(std::optional<CBody>& body);
    void Reset(ResetMode mode);

private:
    [[nodiscard]] bool SendRequest(const std::string& requestLine, std::string_view body, bool posted);
    [[nodiscard]] bool FailResponse(NetworkError kind);
    [[nodiscard]] bool FollowRedirect(std::string location);
    bool IsRedirect() const;
    IHttpBodySink& GetSink();
    [[nodiscard]] bool Complete(std::optional<CBody>& body);

    std::map<std::string, std::string> m_requestHeaders;
    std::string m_outputFile;
    OutputCondition m_outputCondition = OutputCondition::AnyStatus;
    bool m_posted = false;
    bool m_responseStarted = false;
    int m_redirects = 0;

    std::uint32_t m_statusCode = 0;
    std::map<std::string, std::string> m_responseHeaders;
    CHttpResponseParser m_parser;
    std::vector<std::uint8_t> m_received;
    std::size_t m_receivedUsed = 0;
    std::optional<CMemoryBodySink> m_memoryBody;
    std::unique_ptr<CFileBodySink> m_fileBody;
};

}  // namespace navarel
