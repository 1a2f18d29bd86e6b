/*
 * Holds the registered tween control in a function-local static pointer, null until
 * SetTweenControl stores one.
 */
#include "DISPLAY/ITweenControl.h"

namespace navarel {

namespace {

ITweenControl*& Control()
{
    static ITweenControl* control = nullptr;
    return control;
}

}  // namespace

ITweenControl* GetTweenControl()
{
    return Control();
}

void SetTweenControl(ITweenControl* control)
{
    Control() = control;
}

}  // namespace navarel
