/*
 * Parses incoming HTTP requests byte by byte with a state machine kept in members: method, path
 * and version, then header lines, then a body of the declared length for a POST. OnReceive moves
 * through the states, and StartRequest clears the members for each new request.
 * DispatchWhenComplete calls OnGet or OnPost and returns the parser to NewRequest. FormatResponse
 * builds the reply that SendResponse sends.
 */
#include "NETWORK/CHttpActor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <optional>

namespace navarel {

namespace {

char ToLowerAscii(char byte)
{
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

char ToUpperAscii(char byte)
{
    return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}

bool IsBlank(char byte)
{
    return byte == ' ' || byte == '\t';
}

std::string_view SkipBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

// A content length as a decimal number of bytes: digits only, within the
// body limit; nothing otherwise.
std::optional<std::size_t> ParseContentLength(std::string_view text)
{
    text = SkipBlanks(text);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    // Blanks around the number are dropped: "  42 " gives 42, while "4 2" or "+42" gives nothing.
    // The limit is checked after each digit, so value stays at most BodyLimit before the next
    // multiply and cannot overflow.
    std::size_t value = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::size_t>(digit - '0');
        if (value > CHttpActor::BodyLimit)
            return std::nullopt;
    }
    return value;
}

}  // namespace

std::string CHttpActor::FormatResponse(std::string_view status, std::string_view body, bool keepAlive,
    const std::map<std::string, std::string>& extraHeaders, std::int64_t unixTime)
{
    static constexpr std::array<const char*, 7> Weekdays {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> Months {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t time = static_cast<std::time_t>(unixTime);
    std::tm utc {};
    gmtime_r(&time, &utc);
    std::string extra;
    for (const auto& [name, value] : extraHeaders)
        extra.append(name).append(": ").append(value).append("\r\n");
    std::array<char, 160> date {};
    // tm_wday and tm_mon index the name tables; a unixTime of 0 prints "Thu, 01 Jan 1970 00:00:00
    // GMT".
    std::snprintf(date.data(), date.size(), "%s, %02d %s %d %02d:%02d:%02d GMT", Weekdays.at(utc.tm_wday), utc.tm_mday,
        Months.at(utc.tm_mon), utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    std::string response;
    response.reserve(200 + extra.size() + body.size());
    response.append("HTTP/1.1 ").append(status).append("\r\nDate: ").append(date.data());
    response.append("\r\nConnection: ").append(keepAlive ? "Keep-Alive" : "close");
    response.append("\r\nContent-Type: text/html\r\nContent-Length: ").append(std::to_string(body.size()));
    response.append("\r\n").append(extra).append("\r\n").append(body);
    return response;
}

void CHttpActor::SendResponse(std::string_view status, std::string_view body, bool keepAlive,
    const std::map<std::string, std::string>& extraHeaders)
{
    Send(FormatResponse(status, body, keepAlive, extraHeaders, static_cast<std::int64_t>(std::time(nullptr))));
}

void CHttpActor::StartRequest()
{
    m_method.clear();
    m_post = false;
    m_path.clear();
    m_version.clear();
    m_sawCarriageReturn = false;
    m_line.clear();
    m_headerLines.clear();
    m_headers.clear();
    m_headerSize = 0;
    m_contentLength = 0;
    m_body.clear();
    // shrink_to_fit gives back the memory of a large earlier body instead of keeping it for the
    // connection's life.
    m_body.shrink_to_fit();
}

bool CHttpActor::Append(std::string& part, char byte)
{
    // One counter covers the method, path, version and header lines of a request, but CR and LF
    // never pass through here. With HeaderLimit 65536, the 65537th byte fails.
    if (++m_headerSize > HeaderLimit)
        return true;
    part.push_back(byte);
    return false;
}

bool CHttpActor::EndHeaderLine()
{
    if (!m_line.empty() && IsBlank(m_line.front())) {
        // A folded line continues the header line before it; with none
        // before it, it starts one.
        const std::string_view rest = SkipBlanks(m_line);
        // Continuation text is appended with its leading blanks removed and no separator, so "X:
        // a" then " b" gives "X: ab".
        if (m_headerLines.empty())
            m_headerLines.emplace_back(rest);
        else
            m_headerLines.back().append(rest);
    } else if (!m_line.empty()) {
        m_headerLines.push_back(m_line);
    }
    // An empty line means this CR LF came straight after the previous one, which ends the header.
    const bool ended = m_line.empty();
    m_line.clear();
    return ended;
}

bool CHttpActor::EndHeader()
{
    // Names are lower-cased and used as map keys, so a repeated header keeps only its last value.
    // A line without a colon becomes a name with an empty value.
    for (const std::string& line : m_headerLines) {
        const std::size_t colon = line.find(':');
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), ToLowerAscii);
        const std::string_view value =
            colon == std::string::npos ? std::string_view {} : SkipBlanks(std::string_view(line).substr(colon + 1));
        m_headers[name] = std::string(value);
    }
    m_headerLines.clear();
    // A GET ignores any length header. A POST must carry a valid Content-Length or the request
    // fails, so a POST framed only by Transfer-Encoding is refused.
    if (!m_post)
        return false;
    const auto length = m_headers.find("content-length");
    if (length == m_headers.end())
        return true;
    const std::optional<std::size_t> parsed = ParseContentLength(length->second);
    if (!parsed)
        return true;
    m_contentLength = *parsed;
    return false;
}

void CHttpActor::TakeBody(const char* bytes, std::size_t length, std::size_t& position)
{
    // Takes the smaller of what the buffer still holds and what the body still needs. For example,
    // with 100 bytes left and 30 needed, 30 are taken and position moves past them.
    const std::size_t taken = std::min(length - position, m_contentLength - m_body.size());
    m_body.append(bytes + position, taken);
    position += taken;
}

void CHttpActor::DispatchWhenComplete()
{
    if (m_post && m_body.size() < m_contentLength)
        return;
    // m_body.c_str() supplies the zero byte promised after the body.
    if (m_post)
        OnPost(m_path, m_body.c_str(), m_body.size());
    else
        OnGet(m_path);
    m_state = State::NewRequest;
}

bool CHttpActor::OnReceive(const char* bytes, std::size_t length)
{
    std::size_t position = 0;
    // Outside a body, a zero byte ends processing of this receive without failure, and the bytes
    // after it are left unread.
    while (position < length && (m_state == State::Body || bytes[position] != 0)) {
        if (m_state == State::NewRequest) {
            StartRequest();
            m_state = State::Method;
        }
        if (m_state == State::Body) {
            TakeBody(bytes, length, position);
            DispatchWhenComplete();
            // continue skips the switch because TakeBody has already moved position. If the
            // request was dispatched, the next pass starts a new one.
            continue;
        }
        const char byte = bytes[position++];
        switch (m_state) {
        case State::Method:
            if (byte != ' ') {
                // Method letters are upper-cased, so "get" is accepted as GET.
                if (Append(m_method, ToUpperAscii(byte)))
                    return true;
                break;
            }
            if (m_method != "GET" && m_method != "POST")
                return true;
            m_post = m_method == "POST";
            m_state = State::Path;
            break;
        case State::Path:
            if (byte == ' ')
                m_state = State::Version;
            else if (Append(m_path, byte))
                return true;
            break;
        case State::Version:
            // Only CR LF ends the version line; a CR followed by anything else fails the request.
            if (m_sawCarriageReturn) {
                if (byte != '\n')
                    return true;
                m_sawCarriageReturn = false;
                m_state = State::Headers;
            } else if (byte == '\r') {
                m_sawCarriageReturn = true;
            } else if (Append(m_version, byte)) {
                return true;
            }
            break;
        case State::Headers:
            if (m_sawCarriageReturn) {
                if (byte != '\n')
                    return true;
                m_sawCarriageReturn = false;
                if (EndHeaderLine()) {
                    if (EndHeader())
                        return true;
                    // The request is handled as soon as its last byte
                    // arrives, not when more data follows.
                    m_state = State::Body;
                    DispatchWhenComplete();
                }
            } else if (byte == '\r') {
                m_sawCarriageReturn = true;
            } else if (Append(m_line, byte)) {
                return true;
            }
            break;
        case State::NewRequest:
        case State::Body: break;
        }
    }
    return false;
}

}  // namespace navarel
