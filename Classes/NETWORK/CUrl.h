#pragma once

#include <string>
#include <string_view>

namespace navarel {

// A URL split into scheme, host, port, path and query. A text without a "/"
// after its host parses to empty parts, which no request can use.
class CUrl {
public:
    explicit CUrl(std::string_view text);

    // Up to and including "://", empty when the text has none.
    const std::string& GetScheme() const { return m_scheme; }
    const std::string& GetHost() const { return m_host; }
    const std::string& GetPortText() const { return m_portText; }
    // The path with "." and ".." segments resolved.
    const std::string& GetPath() const { return m_path; }
    // From "?" on, or empty.
    const std::string& GetQuery() const { return m_query; }

    // The port as a number: 0 when the URL names none, -1 when its text is
    // not a port number.
    int GetPort() const;
    std::string GetPathAndQuery() const { return m_path + m_query; }
    // True for "https://" in any letter case: the request goes over TLS.
    bool IsSecure() const;

private:
    std::string m_scheme;
    std::string m_host;
    std::string m_portText;
    std::string m_path;
    std::string m_query;
};

}  // namespace navarel
