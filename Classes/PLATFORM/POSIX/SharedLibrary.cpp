#include "PLATFORM/SharedLibrary.h"

#include <dlfcn.h>

namespace navarel::platform {

CSharedLibrary::~CSharedLibrary()
{
    dlclose(m_handle);
}

std::unique_ptr<CSharedLibrary> CSharedLibrary::Open(const std::string& hostPath, std::string& error)
{
    // A path with a slash is opened as it is; the caller passes full paths so
    // the system's library search never takes part.
    void* handle = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        error = reason ? reason : "cannot load the library";
        return nullptr;
    }
    return std::unique_ptr<CSharedLibrary>(new CSharedLibrary(handle));
}

void* CSharedLibrary::FindSymbol(const char* name) const
{
    return dlsym(m_handle, name);
}

}  // namespace navarel::platform
