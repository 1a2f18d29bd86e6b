/*
 * Works out the loop part that follows an intro file and opens it through a copy of the given file
 * object. The stem must end in "_a" inside the last path component; its final "a" becomes "b" and
 * the extension is kept. For example, "bgm/title_a.ogg" gives "bgm/title_b.ogg".
 */
#include "SOUND/IntroLoop.h"

#include "FILE/CFile.h"

#include <string>

namespace navarel {

std::shared_ptr<CFile> OpenLoopContinuation(CFile& file)
{
    const std::string& name = file.GetName();
    const std::size_t slash = name.find_last_of("\\/");
    const std::size_t componentStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < componentStart) {
        dot = name.size();
    }
    const std::string_view stem = std::string_view(name).substr(0, dot);
    if (stem.size() < componentStart + 2 || !stem.ends_with("_a")) {
        return nullptr;
    }
    std::string continuation(stem);
    continuation.back() = 'b';
    continuation += name.substr(dot);
    std::shared_ptr<CFile> next = file.Clone(false);
    // Open answers true on failure, and the clone is then dropped, so the caller sees only null.
    if (next->Open(continuation)) {
        return nullptr;
    }
    return next;
}

}  // namespace navarel
