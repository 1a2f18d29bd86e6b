#pragma once

#include <memory>
#include <string>

namespace navarel::platform {

// A native library loaded at run time. The library stays loaded as long as
// the object lives.
class CSharedLibrary {
public:
    CSharedLibrary(const CSharedLibrary&) = delete;
    CSharedLibrary& operator=(const CSharedLibrary&) = delete;
    ~CSharedLibrary();

    // Loads the library at a host path (never searched for elsewhere);
    // nullptr on failure, with the system's reason in error.
    static std::unique_ptr<CSharedLibrary> Open(const std::string& hostPath, std::string& error);
    // Loads a library installed on the system by its file name, found where
    // the system finds the libraries programs are linked with. Only for the
    // engine's own dependencies, never for names a game gives. Such a
    // library stays loaded for the rest of the process.
    static std::unique_ptr<CSharedLibrary> OpenInstalled(const std::string& fileName, std::string& error);

    // The address of an exported symbol, or nullptr.
    void* FindSymbol(const char* name) const;

private:
    explicit CSharedLibrary(void* handle) : m_handle(handle) { }

    void* m_handle = nullptr;
};

}  // namespace navarel::platform
