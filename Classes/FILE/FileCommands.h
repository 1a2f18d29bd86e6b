#pragma once

#include <string_view>

namespace navarel {

// The operations behind the scenario's "file" tag. The tag reports failures
// in the script's log; these only say what happened.
enum class FileCopyResult { Copied, SourceMissing, DestinationUnwritable, WriteFailed };

// Copies a game file (loose or archived, found like every engine file) to a
// real file, creating the destination's folders. The copy goes through a
// temporary file beside the destination, so a failed copy never leaves a
// truncated destination behind.
FileCopyResult CopyGameFile(std::string_view source, std::string_view destination);

// Removes a real file; true on failure.
bool DeleteGameFile(std::string_view target);

// Forgets loaded archives, missing names and folder listings.
void ClearFileCaches();

}  // namespace navarel
