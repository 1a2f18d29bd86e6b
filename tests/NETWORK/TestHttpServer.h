#pragma once

#include <string>
#include <vector>

namespace navarel::test {

// The test HTTP server (a script beside the tests) running as a child
// process on the loopback address. It stops when this object goes.
class TestHttpServer {
public:
    // Plain HTTP.
    TestHttpServer();
    // TLS with the given certificate and key files of tests/data/NETWORK.
    TestHttpServer(const std::string& certificateName, const std::string& keyName);
    // Another server script that prints its port first and ends when its
    // standard input closes.
    TestHttpServer(const std::string& script, const std::vector<std::string>& arguments);
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;
    ~TestHttpServer();

    // Zero when the server did not start.
    int GetPort() const { return m_port; }
    std::string Url(const std::string& path) const;

private:
    void Start(const std::string& script, const std::vector<std::string>& arguments);

    int m_pid = -1;
    int m_input = -1;
    int m_port = 0;
    bool m_tls = false;
};

std::string NetworkTestData(const std::string& name);

}  // namespace navarel::test
