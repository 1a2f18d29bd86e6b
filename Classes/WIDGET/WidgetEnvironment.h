#pragma once

#include "FILE/Charset.h"

#include <cstdint>
#include <memory>

namespace navarel {

class CFontRenderer;
class CTimer;
class CWindow;
class ILayerFactory;
class ISurfaceFactory;

// What the controls the engine draws itself need from their owner: the
// main window, whose messages bring their keys and text and on which they
// switch text input on, the process clock, the factories of the back end in
// use, a font renderer in the game's charset and that charset. Everything
// outlives the controls.
struct CWidgetEnvironment {
    CWindow& window;
    CTimer& timer;
    ILayerFactory& layers;
    ISurfaceFactory& surfaces;
    std::shared_ptr<CFontRenderer> fonts;
    Charset charset = Charset::ShiftJis;
};

// The keys of the controls' hooks on the main window.
enum WidgetHookKey : std::int32_t {
    TextFieldHookKey = 0x13100,
    ImeHookKey = 0x13101,
    DialogHookKey = 0x13300,
};

}  // namespace navarel
