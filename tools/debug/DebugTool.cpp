// navarel-debug: the developer's end of a running game's debugging aids. It
// creates the debug channel and prints the log the game sends in debug mode
// 2, and it queries the game's debug server.
#include "FILE/CharsetText.h"
#include "NETWORK/CClientSocket.h"
#include "NETWORK/CProcessCommunication.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using navarel::Charset;

constexpr const char* Usage =
    "usage:\n"
    "  navarel-debug [--charset NAME] [--channel NAME]   print the log of a game in debug mode 2\n"
    "  navarel-debug --port PORT [--host ADDRESS] [--charset NAME] COMMAND\n"
    "commands, against the game's debug server (system.ini DEBUG_SERVER):\n"
    "  var NAME             the value of one variable\n"
    "  trace                the script position and the call stack\n"
    "  vars                 every global variable\n"
    "  lua FILE FUNCTION    runs the Lua code in FILE, then calls FUNCTION\n";

// The channel's region: room for the log of a busy frame.
constexpr std::uint32_t ChannelSize = 1u << 20;
// How long Ask waits for a complete answer, counted from after the request was handed to the
// socket.
constexpr std::chrono::seconds QueryTimeout {5};

// Written only by the signal handlers in PrintLog and read by its loop. Ending the loop normally
// lets CLogPrinter's destructor run.
volatile std::sig_atomic_t g_interrupted = 0;

// Exit code 2 keeps wrong usage apart from the 1 of runtime failures.
int UsageError(const std::string& message)
{
    std::cerr << "navarel-debug: " << message << "\n" << Usage;
    return 2;
}

// Prints each message up to its terminating zero byte and notes "EXIT".
class CLogPrinter : public navarel::CProcessCommunication {
public:
    // The channel is created with ChannelSize bytes under the given name; PrintLog checks IsValid
    // before polling.
    CLogPrinter(const std::string& name, Charset charset) : CProcessCommunication(name, ChannelSize), m_charset(charset)
    {
    }

    // Set once the exit message arrives; ends PrintLog's loop.
    bool HasExited() const { return m_exited; }

protected:
    // The message may hold bytes after a zero byte; only the text up to the first zero is used.
    void OnRequest(std::string& message, std::size_t) override
    {
        const std::string_view text(message.c_str());
        // Only exactly "EXIT" plus its zero byte (5 bytes) counts as the exit. "EXIT\0xy" (7
        // bytes) is printed as "EXIT" instead.
        if (text == "EXIT" && message.size() == 5) {
            m_exited = true;
            return;
        }
        // Text arrives in the game's charset and is printed as UTF-8. The flush makes each message
        // appear at once, even when stdout is a pipe.
        const std::string utf8 = navarel::ConvertToUtf8(m_charset, text);
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
        std::fflush(stdout);
    }

private:
    Charset m_charset;
    bool m_exited = false;
};

// Returns 1 when the channel cannot be created, else 0 after the exit message or an interrupt.
int PrintLog(const std::string& channel, Charset charset)
{
    CLogPrinter printer(channel, charset);
    if (!printer.IsValid()) {
        std::cerr << "navarel-debug: cannot create the debug channel " << channel << "\n";
        return 1;
    }
    // Capture-less lambdas convert to plain handlers. They only set the flag, which the loop
    // checks every 2 ms.
    std::signal(SIGINT, [](int) { g_interrupted = 1; });
    std::signal(SIGTERM, [](int) { g_interrupted = 1; });
    // Poll is what calls OnRequest for each waiting message; its result is ignored.
    while (!printer.HasExited() && !g_interrupted) {
        (void)printer.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
}

// Sends one request and gives the body of the answer; true on failure.
bool Ask(const std::string& host, int port, const std::string& request, std::string& body)
{
    // A fresh connection per request; it is non-blocking so the loop below can keep to the
    // deadline.
    navarel::CClientSocket socket(host, port);
    socket.SetNonBlocking(true);
    // Send, like Flush and Receive, reports failure with true.
    if (socket.Send(request)) {
        std::cerr << "navarel-debug: " << socket.GetErrorText() << "\n";
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + QueryTimeout;
    std::string received;
    while (std::chrono::steady_clock::now() < deadline) {
        // Bytes still pending mean the request is not fully out yet, so they are flushed before
        // anything is read.
        if (socket.GetPendingBytes() > 0 && socket.Flush()) {
            std::cerr << "navarel-debug: " << socket.GetErrorText() << "\n";
            return true;
        }
        std::vector<std::uint8_t> bytes;
        navarel::CClientSocket::ReceiveResult result = navarel::CClientSocket::ReceiveResult::NoDataYet;
        // Reading starts only once the whole request has gone. Until then result stays NoDataYet,
        // so the close check below cannot fire.
        if (socket.GetPendingBytes() == 0) {
            if (socket.Receive(bytes, result)) {
                std::cerr << "navarel-debug: " << socket.GetErrorText() << "\n";
                return true;
            }
            received.append(bytes.begin(), bytes.end());
        }
        // An answer is complete when the blank line ends the header, a "Content-Length: " field
        // comes before it, and that many bytes follow. For headerEnd 40 and length 10, 54 bytes
        // are needed. The field is matched case-sensitively; without it, Ask waits for a close or
        // the deadline.
        const std::size_t headerEnd = received.find("\r\n\r\n");
        const std::size_t field = received.find("Content-Length: ");
        if (headerEnd != std::string::npos && field < headerEnd) {
            // 16 is the length of "Content-Length: ".
            const std::size_t length = std::strtoul(received.c_str() + field + 16, nullptr, 10);
            if (received.size() >= headerEnd + 4 + length) {
                body = received.substr(headerEnd + 4, length);
                return false;
            }
        }
        // A closed connection ends the wait early, since no more bytes can complete the answer.
        if (result == navarel::CClientSocket::ReceiveResult::Closed)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Reached on timeout, or on a close before a complete answer.
    std::cerr << "navarel-debug: no answer from " << host << ":" << port << "\n";
    return true;
}

// Maps a command to one HTTP request. It returns 2 for bad commands, 1 when no answer comes, else
// the result of the printed answer.
int Query(const std::string& host, int port, Charset charset, const std::vector<std::string>& command)
{
    std::string request;
    const std::string& name = command.front();
    if (name == "var" && command.size() == 2) {
        // The name is converted into the game's charset and put into the path as it is, without
        // percent-encoding.
        request = "GET /var/" + navarel::ConvertFromUtf8(charset, command[1]) + " HTTP/1.1\r\n\r\n";
    } else if (name == "trace" && command.size() == 1) {
        request = "GET /trace HTTP/1.1\r\n\r\n";
    } else if (name == "vars" && command.size() == 1) {
        request = "GET / HTTP/1.1\r\n\r\n";
    } else if (name == "lua" && command.size() == 3) {
        // The file is read whole in binary and sent as the body; the function name goes into the
        // path.
        std::ifstream file(command[1], std::ios::binary);
        if (!file)
            return UsageError("cannot read " + command[1]);
        const std::string chunk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        request = "POST /lua/" + command[2] + " HTTP/1.1\r\nContent-Length: " + std::to_string(chunk.size()) +
            "\r\n\r\n" + chunk;
    } else {
        // This also catches known commands with the wrong number of arguments, e.g. "var" alone.
        return UsageError("unknown command or wrong arguments: " + name);
    }
    std::string body;
    if (Ask(host, port, request, body))
        return 1;
    // A newline is added when missing so the shell prompt starts on its own line.
    const std::string utf8 = navarel::ConvertToUtf8(charset, body);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    if (!utf8.empty() && utf8.back() != '\n')
        std::fputc('\n', stdout);
    // For "lua", a non-empty answer body gives exit code 1; an empty body gives 0.
    return name == "lua" && !body.empty() ? 1 : 0;
}

}  // namespace

// Without a command it prints the log over the named channel; with one it queries the debug
// server, which needs --port.
int main(int argc, char** argv)
{
    std::string charsetName = "Shift_JIS";
    std::string channel(std::string_view("Navarel_Debug"));
    std::string host = "127.0.0.1";
    int port = 0;
    std::vector<std::string> command;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // An option needing a value that comes last falls through to "unknown option", e.g. a
        // trailing "--port".
        const bool hasValue = i + 1 < argc;
        if (argument == "--charset" && hasValue)
            charsetName = argv[++i];
        else if (argument == "--channel" && hasValue)
            channel = argv[++i];
        else if (argument == "--host" && hasValue)
            host = argv[++i];
        else if (argument == "--port" && hasValue)
            port = std::atoi(argv[++i]);
        else if (argument == "--help" || argument == "-h")
            return std::cout << Usage, 0;
        else if (argument.starts_with("--"))
            return UsageError("unknown option " + std::string(argument));
        else
            command.emplace_back(argument);
    }
    const Charset charset = navarel::CharsetFromSettingName(charsetName);
    if (command.empty())
        return PrintLog(channel, charset);
    // Valid TCP ports are 1 to 65535; 0 also means --port was never given.
    if (port < 1 || port > 65535)
        return UsageError("a command needs --port with the game's debug server port");
    return Query(host, port, charset, command);
}
