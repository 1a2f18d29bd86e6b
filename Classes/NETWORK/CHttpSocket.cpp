/*
 * Runs one HTTP exchange at a time over the inherited client socket: Get or Post sends the request
 * text, and each Poll flushes unsent request bytes, receives at most once and feeds the parser,
 * whose sink depends on whether an output file is set. A complete header block either starts a
 * redirect of a GET or starts the body. Complete hands the body over and keeps any bytes that
 * followed it, while every failure drops the buffer, parser and sinks.
 */
#include "NETWORK/CHttpSocket.h"

namespace navarel {

namespace {

int DefaultPort(int port, CClientSocket::Security security)
{
    // For example, (0, Tls) gives 443, (0, Plain) gives 80, and 8080 stays 8080.
    if (port != 0)
        return port;
    return security == CClientSocket::Security::Tls ? 443 : 80;
}

CClientSocket::Security SecurityOf(const CUrl& url)
{
    return url.IsSecure() ? CClientSocket::Security::Tls : CClientSocket::Security::Plain;
}

}  // namespace

CHttpSocket::CHttpSocket(std::string host, int port, Security security, SocketSettings settings)
    : CClientSocket(std::move(host), DefaultPort(port, security), security, std::move(settings))
{
}

std::unique_ptr<CHttpSocket> CHttpSocket::ForUrl(const CUrl& url, SocketSettings settings)
{
    return std::make_unique<CHttpSocket>(url.GetHost(), url.GetPort(), SecurityOf(url), std::move(settings));
}

CHttpSocket::~CHttpSocket()
{
    Reset(ResetMode::Drop);
}

bool CHttpSocket::Get(const std::string& path)
{
    m_redirects = 0;
    // A path without a leading slash gets one, so "index.html" becomes "/index.html".
    return SendRequest("GET " + (path.starts_with('/') ? path : "/" + path), {}, false);
}

bool CHttpSocket::Post(const std::string& path, std::string_view body)
{
    m_redirects = 0;
    return SendRequest("POST " + (path.starts_with('/') ? path : "/" + path), body, true);
}

bool CHttpSocket::SendRequest(const std::string& requestLine, std::string_view body, bool posted)
{
    std::string request = requestLine + " HTTP/1.1\r\nHost: " + GetHost() + "\r\nUser-Agent: " + UserAgent +
        "\r\nConnection: Keep-Alive\r\nCache-Control: no-cache\r\n";
    // Only a POST carries Content-Length. Caller headers follow in the map's order, and the blank
    // line ends the header block before the body.
    if (posted)
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    for (const auto& [name, value] : m_requestHeaders)
        request += name + ": " + value + "\r\n";
    request += "\r\n";
    request += body;
    m_posted = posted;
    return Send(std::move(request));
}

bool CHttpSocket::IsRedirect() const
{
    const auto status = m_parser.GetStatusCode();
    return !m_posted && (status == 301 || status == 302 || status == 303 || status == 307) &&
        m_parser.FindHeader("location");
}

bool CHttpSocket::FollowRedirect(std::string location)
{
    // The count rises before the test, so the 21st redirect of a chain fails.
    if (++m_redirects > MaxRedirects)
        return FailResponse(NetworkError::TooManyRedirects);
    const int redirects = m_redirects;
    const CUrl target(location);
    // Drops the redirect's body, the receive buffer and any file sink. The output file name stays
    // set, so the next response writes to the same target.
    Reset(ResetMode::Drop);
    // A location that is only a path stays on this server.
    if (target.GetHost().empty() && location.starts_with('/') && !location.starts_with("//"))
        Retarget(GetHost(), GetPort(), GetSecurity());
    else
        Retarget(target.GetHost(), DefaultPort(target.GetPort(), SecurityOf(target)), SecurityOf(target));
    const std::string path = target.GetPathAndQuery();
    const bool failed = SendRequest("GET " + (path.starts_with('/') ? path : "/" + path), {}, false);
    m_redirects = redirects;
    return failed;
}

IHttpBodySink& CHttpSocket::GetSink()
{
    // Each sink is made on first use and lives until Reset, so every piece of one body reaches the
    // same sink.
    if (!m_outputFile.empty()) {
        if (!m_fileBody)
            m_fileBody = std::make_unique<CFileBodySink>(m_outputFile);
        return *m_fileBody;
    }
    if (!m_memoryBody)
        m_memoryBody.emplace();
    return *m_memoryBody;
}

bool CHttpSocket::Poll(std::optional<CBody>& body)
{
    body.reset();
    // While request bytes remain unsent, no response is read.
    if (GetPendingBytes() != 0) {
        if (Flush()) {
            Reset(ResetMode::Drop);
            return true;
        }
        if (GetPendingBytes() != 0)
            return false;
    }
    // A fresh socket, or one after a failure, drops leftovers here. Complete leaves the flag set,
    // so bytes after that response are kept.
    if (!m_responseStarted) {
        Reset(ResetMode::Drop);
        m_responseStarted = true;
    }
    bool receivedThisPoll = false;
    for (;;) {
        // At most one Receive happens per Poll; once its bytes are used, the poll reports the
        // response as incomplete.
        if (m_receivedUsed == m_received.size()) {
            if (receivedThisPoll)
                return false;
            receivedThisPoll = true;
            auto result = ReceiveResult::NoDataYet;
            if (Receive(m_received, result)) {
                Reset(ResetMode::Drop);
                return true;
            }
            m_receivedUsed = 0;
            if (result == ReceiveResult::NoDataYet)
                return false;
            // A close completes the response only if the parser accepts the end of input.
            if (result == ReceiveResult::Closed) {
                if (m_parser.EndOfInput())
                    return FailResponse(m_parser.GetError());
                return Complete(body);
            }
        }
        std::size_t consumed = 0;
        // Feed may stop at the end of the header block or of the response, so the loop feeds the
        // rest before receiving again.
        const bool failed = m_parser.Feed(std::span(m_received).subspan(m_receivedUsed), consumed, GetSink());
        m_receivedUsed += consumed;
        if (failed)
            return FailResponse(m_parser.GetError());
        if (m_parser.GetState() == CHttpResponseParser::State::HeaderComplete) {
            m_statusCode = m_parser.GetStatusCode();
            m_responseHeaders = m_parser.GetHeaders();
            if (IsRedirect())
                return FollowRedirect(*m_parser.FindHeader("location"));
            if (m_parser.StartBody())
                return FailResponse(m_parser.GetError());
        }
        if (m_parser.GetState() == CHttpResponseParser::State::Complete)
            return Complete(body);
    }
}

bool CHttpSocket::Complete(std::optional<CBody>& body)
{
    CBody completed;
    if (!m_outputFile.empty()) {
        // With SuccessStatus, a 404 for example fails the response before Commit.
        if (m_outputCondition == OutputCondition::SuccessStatus && (m_statusCode < 200 || m_statusCode > 299))
            return FailResponse(NetworkError::ErrorStatusNotKept);
        if (!m_fileBody || !m_fileBody->HasWritten())
            return FailResponse(NetworkError::NothingWritten);
        // The length is read before Commit because the sink is released right after.
        completed.m_length = m_fileBody->GetLength();
        if (m_fileBody->Commit())
            return FailResponse(NetworkError::OutputNotReplaced);
        m_fileBody.reset();
        m_outputFile.clear();
    } else {
        completed.m_bytes = m_memoryBody ? m_memoryBody->TakeBytes() : std::string();
        completed.m_length = completed.m_bytes.size();
    }
    body = std::move(completed);
    Reset(ResetMode::KeepReceived);
    return false;
}

bool CHttpSocket::FailResponse(NetworkError kind)
{
    Reset(ResetMode::Drop);
    // The connection's byte stream is no longer in step with the responses.
    return Fail(kind, 0);
}

void CHttpSocket::Reset(ResetMode mode)
{
    m_fileBody.reset();
    m_memoryBody.reset();
    m_parser.Reset();
    m_responseStarted = mode == ResetMode::KeepReceived;
    if (mode == ResetMode::Drop) {
        m_received.clear();
        m_receivedUsed = 0;
    }
}

}  // namespace navarel
