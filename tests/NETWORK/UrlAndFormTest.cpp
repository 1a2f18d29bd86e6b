/*
 * Table tests for the URL splitter, percent encoding, cutting text at a zero byte and the
 * multipart form writer. Each compares exact strings, so any change in case, order or separators
 * shows.
 */
#include "NETWORK/CMimeMultiPart.h"
#include "NETWORK/CUrl.h"
#include "NETWORK/HttpText.h"

#include <gtest/gtest.h>

#include <string>

namespace navarel {
namespace {

struct UrlCase {
    const char* text;
    const char* scheme;
    const char* host;
    const char* portText;
    int port;
    const char* path;
    const char* query;
    bool secure;
};

TEST(CUrl, SplitsSchemeHostPortPathAndQuery)
{
    // The scheme keeps its separator and its case, and HTTPS in capitals still counts as secure. A
    // missing port gives 0, an unreadable or out-of-range one gives -1, and GetPortText keeps the
    // raw text. Dot segments are resolved in the path but not in the query, double slashes stay,
    // and a .. above the root leaves x with no leading slash.
    const UrlCase cases[] = {
        {"http://example.test/index.html", "http://", "example.test", "", 0, "/index.html", "", false},
        {"http://example.test:8080/a/b?x=1&y=2", "http://", "example.test", "8080", 8080, "/a/b", "?x=1&y=2", false},
        {"HTTPS://example.test/", "HTTPS://", "example.test", "", 0, "/", "", true},
        {"https://example.test:8443/save", "https://", "example.test", "8443", 8443, "/save", "", true},
        {"example.test/path?q", "", "example.test", "", 0, "/path", "?q", false},
        {"http://h/a/./b/../c/", "http://", "h", "", 0, "/a/c/", "", false},
        {"http://h/a//b/?q=/../", "http://", "h", "", 0, "/a//b/", "?q=/../", false},
        {"http://h/../x", "http://", "h", "", 0, "x", "", false},
        {"http://h:99999/", "http://", "h", "99999", -1, "/", "", false},
        {"http://h:8o/", "http://", "h", "8o", -1, "/", "", false},
        // No "/" after the host: nothing is parsed.
        {"http://example.test", "", "", "", 0, "", "", false},
        {"", "", "", "", 0, "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CUrl url(c.text);
        EXPECT_EQ(url.GetScheme(), c.scheme);
        EXPECT_EQ(url.GetHost(), c.host);
        EXPECT_EQ(url.GetPortText(), c.portText);
        EXPECT_EQ(url.GetPort(), c.port);
        EXPECT_EQ(url.GetPath(), c.path);
        EXPECT_EQ(url.GetQuery(), c.query);
        // GetPathAndQuery must be the plain concatenation of the two parts in every case.
        EXPECT_EQ(url.GetPathAndQuery(), std::string(c.path) + c.query);
        EXPECT_EQ(url.IsSecure(), c.secure);
    }
}

TEST(HttpText, PercentEncodeKeepsUnreservedBytesOnly)
{
    // Only letters, digits and -._~ pass through. Every other byte, including NUL, + and bytes
    // above 127, becomes % with two uppercase hex digits.
    const std::pair<std::string, std::string> cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b&c=d/e", "a%20b%26c%3Dd%2Fe"},
        {"\x82\xA0\xFF", "%82%A0%FF"},
        {std::string("\0+", 2), "%00%2B"},
        {"", ""},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(PercentEncode(text), encoded);
}

TEST(HttpText, BodyTextEndsAtTheFirstZeroByte)
{
    EXPECT_EQ(TextUpToFirstZero(std::string("AB\0CD", 5)), "AB");
    EXPECT_EQ(TextUpToFirstZero("plain"), "plain");
    EXPECT_EQ(TextUpToFirstZero(std::string("\0x", 2)), "");
}

TEST(WriteMultipart, WritesPartsBetweenTimeBoundaries)
{
    // The four raw bytes include NUL and CR LF, so the binary content must be copied as is,
    // neither cut at the zero nor changed at the line end.
    const std::string bytes("\x00\x01\r\n", 4);
    std::vector<CMimeMultiPart> parts;
    parts.emplace_back("Content-Disposition: form-data; name=\"mode\"", "up");
    parts.emplace_back("Content-Disposition: form-data; name=\"file\"; filename=\"a.dat\"",
        CBinaryStream::CMemoryInfo::Borrow(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    // An empty block sends the text value instead.
    parts.emplace_back("Content-Disposition: form-data; name=\"x\"", CBinaryStream::CMemoryInfo::Allocate(0));
    CBinaryStream stream;
    // The boundary is the decimal text of the number passed in. Each part is written as
    // --boundary, its header, a blank line, its content and CR LF, and the whole ends with
    // --boundary--.
    const std::string boundary = WriteMultipart(stream, parts, 1700000000);
    EXPECT_EQ(boundary, "1700000000");
    const auto memory = stream.GetMemory();
    const std::string written(reinterpret_cast<const char*>(memory->GetData()), memory->GetSize());
    EXPECT_EQ(written,
        "--1700000000\r\nContent-Disposition: form-data; name=\"mode\"\r\n\r\nup\r\n"
        "--1700000000\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.dat\"\r\n\r\n" +
            bytes +
            "\r\n"
            "--1700000000\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n\r\n"
            "--1700000000--\r\n");
}

}  // namespace
}  // namespace navarel
