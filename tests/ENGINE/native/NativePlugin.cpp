// A native extension as games ship them: text in, text out, the result
// freed by "Delete". Built for the "callnative" tests.
#include <cstdlib>
#include <cstring>

extern "C" {

const char* Echo(const char* text)
{
    const std::size_t length = std::strlen(text);
    char* result = static_cast<char*>(std::malloc(length + 6));
    std::memcpy(result, "echo:", 5);
    std::memcpy(result + 5, text, length + 1);
    return result;
}

const char* Nothing(const char*)
{
    return nullptr;
}

void Delete(const char* text)
{
    std::free(const_cast<char*>(text));
}
}
