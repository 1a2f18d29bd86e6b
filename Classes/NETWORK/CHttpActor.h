#pragma once

#include "NETWORK/CActor.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

// A connection that reads HTTP/1.1 GET and POST requests and hands each to
// OnGet or OnPost. The parser keeps its state between receives, so a request
// may arrive in any number of pieces, and several requests in one piece are
// all handled in order. A malformed request, or one larger than the limits,
// closes the connection.
class CHttpActor : public CActor {
public:
    // The request line and header lines together.
    static constexpr std::size_t HeaderLimit = 64 * 1024;
    static constexpr std::size_t BodyLimit = 16 * 1024 * 1024;

    using CActor::CActor;

    bool OnReceive(const char* bytes, std::size_t length) override;

    // The response buffer: status line, date, connection, content type and
    // length, extra headers in ascending name order, then the body.
    static std::string FormatResponse(std::string_view status, std::string_view body, bool keepAlive,
        const std::map<std::string, std::string>& extraHeaders, std::int64_t unixTime);

protected:
    void RespondOK(std::string_view body) { Respond("200 OK", body, true); }
    void SendResponse(std::string_view status, std::string_view body, bool keepAlive,
        const std::map<std::string, std::string>& extraHeaders);
    void Respond(std::string_view status, std::string_view body, bool keepAlive)
    {
        SendResponse(status, body, keepAlive, {});
    }

    virtual void OnGet(const std::string& path) = 0;
    // body is followed by a zero byte.
    virtual void OnPost(const std::string& path, const char* body, std::size_t length) = 0;

private:
    enum class State { NewRequest, Method, Path, Version, Headers, Body };

    void StartRequest();
    // Grows a part of the request by one byte; true when the request grew
    // past the header limit.
    [[nodiscard]] bool Append(std::string& part, char byte);
    // Ends the collected line; true when it was the empty line that ends
    // the header.
    [[nodiscard]] bool EndHeaderLine();
    // Builds the header map and the content length; true when the request
    // is malformed.
    [[nodiscard]] bool EndHeader();
    // Takes the body bytes this receive holds.
    void TakeBody(const char* bytes, std::size_t length, std::size_t& position);
    // Hands a complete request to OnGet or OnPost and waits for the next.
    void DispatchWhenComplete();

    State m_state = State::NewRequest;
    std::string m_method;
    bool m_post = false;
    std::string m_path;
    std::string m_version;
    bool m_sawCarriageReturn = false;
    std::string m_line;
    std::vector<std::string> m_headerLines;
    std::map<std::string, std::string> m_headers;
    std::size_t m_headerSize = 0;
    std::size_t m_contentLength = 0;
    std::string m_body;
};

}  // namespace navarel
