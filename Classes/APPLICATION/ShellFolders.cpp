#include "APPLICATION/ShellFolders.h"

#include "PLATFORM/UserFolders.h"

namespace navarel {

std::string GetSpecialFolderPath(int csidl)
{
    switch (csidl) {
    case 0:  // desktop
    case 16:  // desktop directory
        return platform::GetUserFolder(platform::UserFolder::Desktop);
    case 5:  // personal documents
        return platform::GetUserFolder(platform::UserFolder::Documents);
    case 26:  // application data
    case 28:  // local application data
    case 35:  // common application data
        return platform::GetUserFolder(platform::UserFolder::ApplicationData);
    default: return {};
    }
}

}  // namespace navarel
