/*
 * Opens FFmpeg's libraries once per process, on first use, and looks up every function that
 * NAVAREL_FFMPEG_FUNCTIONS lists in all of the opened libraries. The result, error included, is
 * held in a function-local static, so the libraries stay open for the life of the process. A
 * failure is therefore reported the same way on every call. Loading stops at the first library or
 * function that is missing.
 */
#include "PLATFORM/FFMPEG/FfmpegLibrary.h"

#include "PLATFORM/SharedLibrary.h"

extern "C" {
#include <libavutil/macros.h>
}

#include <memory>
#include <vector>

namespace navarel::platform {

namespace {

// The file names carry the major versions of the headers compiled against:
// their interfaces are what the function types in the header describe.
constexpr const char* kLibraryNames[] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

struct CLoadedFfmpeg {
    // The libraries are kept next to the pointers so that the resolved addresses stay loaded.
    std::vector<std::unique_ptr<CSharedLibrary>> libraries;
    CFfmpegLibrary functions;
    std::string error;
};

void* FindFunction(const std::vector<std::unique_ptr<CSharedLibrary>>& libraries, const char* name)
{
    for (const auto& library : libraries) {
        // The first library, in load order, that exports the name wins.
        if (void* address = library->FindSymbol(name))
            return address;
    }
    return nullptr;
}

CLoadedFfmpeg Load()
{
    CLoadedFfmpeg loaded;
    // Libraries are opened in the order of kLibraryNames, and the first one that fails to open
    // ends loading with its reason.
    for (const char* name : kLibraryNames) {
        std::string error;
        std::unique_ptr<CSharedLibrary> library = CSharedLibrary::OpenInstalled(name, error);
        if (!library) {
            loaded.error = "FFmpeg cannot be loaded: " + error;
            return loaded;
        }
        loaded.libraries.push_back(std::move(library));
    }
// For each listed name, the found address is cast to the type of the declared function. A missing
// symbol ends loading with its name in the error.
#define NAVAREL_FFMPEG_FIND(name)                                                                                      \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(FindFunction(loaded.libraries, #name));                \
    if (loaded.functions.name == nullptr) {                                                                            \
        loaded.error = "FFmpeg cannot be loaded: its function " #name " is missing";                                   \
        return loaded;                                                                                                 \
    }
    NAVAREL_FFMPEG_FUNCTIONS(NAVAREL_FFMPEG_FIND)
#undef NAVAREL_FFMPEG_FIND
    return loaded;
}

const CLoadedFfmpeg& Loaded()
{
    // The language runs this initialisation once, even when the first calls come from several
    // threads at the same time.
    static const CLoadedFfmpeg loaded = Load();
    return loaded;
}

}  // namespace

const CFfmpegLibrary* LoadFfmpegLibrary(std::string& error)
{
    const CLoadedFfmpeg& loaded = Loaded();
    if (!loaded.error.empty()) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.functions;
}

const CFfmpegLibrary& Ffmpeg()
{
    // This also triggers the load but does not report its error, so callers must have had
    // LoadFfmpegLibrary succeed first.
    return Loaded().functions;
}

}  // namespace navarel::platform
