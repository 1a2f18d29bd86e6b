#pragma once

#include <memory>

namespace navarel {

class CFile;

// A sound whose file is named "<stem>_a.<ext>" is an intro that continues
// with "<stem>_b.<ext>" without a gap. Answers that continuation, opened with
// a new file object of the same kind as file, or null when the name does not
// end in "_a" (case-sensitive) or the continuation does not open.
std::shared_ptr<CFile> OpenLoopContinuation(CFile& file);

}  // namespace navarel
