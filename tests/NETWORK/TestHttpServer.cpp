/*
 * Runs a Python HTTP server script as a child process wired to it through two pipes. The first
 * number the child writes to standard output is taken as the port. The child's standard input
 * stays open until the destructor closes it, and only then does the destructor wait for the child
 * to exit. The constructors differ only in the script and arguments they pass to Start, and Url
 * builds loopback addresses from the port that was read.
 */
#include "NETWORK/TestHttpServer.h"

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace navarel::test {

std::string NetworkTestData(const std::string& name)
{
    // NAVAREL_TEST_DATA is a macro giving the test data folder at build time.
    return std::string(NAVAREL_TEST_DATA) + "/NETWORK/" + name;
}

TestHttpServer::TestHttpServer()
{
    Start(NAVAREL_TEST_SERVER, {});
}

TestHttpServer::TestHttpServer(const std::string& certificateName, const std::string& keyName) : m_tls(true)
{
    // The certificate and key names become full paths under the NETWORK data folder and follow
    // --tls on the script's command line.
    Start(NAVAREL_TEST_SERVER, {"--tls", NetworkTestData(certificateName), NetworkTestData(keyName)});
}

TestHttpServer::TestHttpServer(const std::string& script, const std::vector<std::string>& arguments)
{
    Start(script, arguments);
}

void TestHttpServer::Start(const std::string& script, const std::vector<std::string>& arguments)
{
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    // If a pipe cannot be made, the object keeps its defaults, so GetPort reports zero.
    if (::pipe(input) != 0 || ::pipe(output) != 0)
        return;
    // The system's interpreter starts fastest; any other on the path serves.
    const char* interpreter = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    std::vector<std::string> command = {interpreter, script};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : command)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, input's read end becomes standard input and output's write end becomes
    // standard output. The parent's ends are closed there, so the child does not itself keep its
    // standard input open.
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    pid_t pid = -1;
    // posix_spawnp searches PATH when the interpreter is the bare name python3.
    const int failed = ::posix_spawnp(&pid, interpreter, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    // m_input is kept even when spawning failed, so the destructor still closes it.
    m_input = input[1];
    if (failed != 0) {
        ::close(output[0]);
        return;
    }
    m_pid = pid;
    // The first line the server writes is its port.
    std::FILE* lines = ::fdopen(output[0], "r");
    // A missing or non-numeric first line leaves the port at zero, the header's sign that the
    // server did not start.
    if (std::fscanf(lines, "%d", &m_port) != 1)
        m_port = 0;
    std::fclose(lines);
}

TestHttpServer::~TestHttpServer()
{
    // Closing standard input first lets the script end; waiting before that would block for as
    // long as the child runs.
    if (m_input >= 0)
        ::close(m_input);
    if (m_pid > 0) {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

std::string TestHttpServer::Url(const std::string& path) const
{
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

}  // namespace navarel::test
