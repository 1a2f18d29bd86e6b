#include "companion/ExecutableFolder.h"

#include <unistd.h>
#include <vector>

namespace companion {

namespace {

// The running program's full path as the kernel knows it; empty on failure.
std::string ReadExecutablePath()
{
    // readlink gives no length up front: retry with a larger buffer until
    // the whole path fits.
    for (std::size_t capacity = 256; capacity <= 65536; capacity *= 2) {
        std::vector<char> buffer(capacity);
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    return {};
}

}  // namespace

std::string GetExecutableFolder()
{
    const std::string path = ReadExecutablePath();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace companion
