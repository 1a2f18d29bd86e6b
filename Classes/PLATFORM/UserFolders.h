#pragma once

#include <string>

namespace navarel::platform {

enum class UserFolder { Desktop, Documents, ApplicationData };

// The user's folder of the kind, without a trailing "/"; the empty string
// when the system cannot tell (no home folder). The folder need not exist.
std::string GetUserFolder(UserFolder folder);

}  // namespace navarel::platform
