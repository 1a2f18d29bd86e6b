/*
 * Keeps the process-wide starter in one file-local pointer, which SetTextTweenStarter overwrites
 * and GetTextTweenStarter returns.
 */
#include "TEXT/ITextTweenStarter.h"

namespace navarel {

namespace {
ITextTweenStarter* g_starter = nullptr;
}  // namespace

ITextTweenStarter* GetTextTweenStarter()
{
    return g_starter;
}

void SetTextTweenStarter(ITextTweenStarter* starter)
{
    g_starter = starter;
}

}  // namespace navarel
