#include "PLATFORM/SharedLibrary.h"

#include <dlfcn.h>

namespace navarel::platform {

CSharedLibrary::~CSharedLibrary()
{
    dlclose(m_handle);
}

namespace {

void* Load(const std::string& name, int flags, std::string& error)
{
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | flags);
    if (!handle) {
        const char* reason = dlerror();
        error = reason ? reason : "cannot load the library";
    }
    return handle;
}

}  // namespace

std::unique_ptr<CSharedLibrary> CSharedLibrary::Open(const std::string& hostPath, std::string& error)
{
    // A path with a slash is opened as it is; the caller passes full paths so
    // the system's library search never takes part.
    void* handle = Load(hostPath, 0, error);
    return handle ? std::unique_ptr<CSharedLibrary>(new CSharedLibrary(handle)) : nullptr;
}

std::unique_ptr<CSharedLibrary> CSharedLibrary::OpenInstalled(const std::string& fileName, std::string& error)
{
    if (fileName.find('/') != std::string::npos) {
        error = "not a library file name: " + fileName;
        return nullptr;
    }
    // Libraries of the system keep state that they never expect to lose
    // (threads, buffers), so they stay loaded once opened.
    void* handle = Load(fileName, RTLD_NODELETE, error);
    return handle ? std::unique_ptr<CSharedLibrary>(new CSharedLibrary(handle)) : nullptr;
}

void* CSharedLibrary::FindSymbol(const char* name) const
{
    return dlsym(m_handle, name);
}

}  // namespace navarel::platform
