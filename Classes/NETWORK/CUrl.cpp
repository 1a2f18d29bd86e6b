/*
 * Splits a URL by position: the scheme up to "://", the host up to the next "/", a port after the
 * host's first ":", then the path and query split at the first "?", with the path normalised.
 */
#include "NETWORK/CUrl.h"

#include <vector>

namespace navarel {

namespace {

// Splits at every "/", drops "." and lets ".." remove the segment before it. The empty segment
// before a leading "/" keeps the slash, so "/a/./b/../c" becomes "/a/c".
std::string NormalisePath(std::string_view path)
{
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    for (;;) {
        const auto slash = path.find('/', start);
        const auto segment =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (segment != ".") {
            segments.push_back(segment);
        }
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    std::string joined;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i != 0)
            joined += '/';
        joined += segments[i];
    }
    return joined;
}

}  // namespace

CUrl::CUrl(std::string_view text)
{
    const auto schemeEnd = text.find("://");
    const std::size_t authority = schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3;
    const auto slash = text.find('/', authority);
    if (slash == std::string_view::npos)
        return;
    m_scheme = text.substr(0, authority);
    m_host = text.substr(authority, slash - authority);
    if (const auto colon = m_host.find(':'); colon != std::string::npos) {
        m_portText = m_host.substr(colon + 1);
        m_host.resize(colon);
    }
    const auto question = text.find('?', slash);
    m_path = NormalisePath(
        text.substr(slash, question == std::string_view::npos ? std::string_view::npos : question - slash));
    if (question != std::string_view::npos)
        m_query = text.substr(question);
}

int CUrl::GetPort() const
{
    if (m_portText.empty())
        return 0;
    // More than five characters cannot be in range, and rejecting them first keeps the sum from
    // overflowing; "0" and "70000" give -1.
    if (m_portText.size() > 5)
        return -1;
    int port = 0;
    for (const char c : m_portText) {
        if (c < '0' || c > '9')
            return -1;
        port = port * 10 + (c - '0');
    }
    return port >= 1 && port <= 65535 ? port : -1;
}

bool CUrl::IsSecure() const
{
    constexpr std::string_view secure = "https://";
    if (m_scheme.size() != secure.size())
        return false;
    for (std::size_t i = 0; i < secure.size(); ++i) {
        char c = m_scheme[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != secure[i])
            return false;
    }
    return true;
}

}  // namespace navarel
