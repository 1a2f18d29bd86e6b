#pragma once

#include "ENGINE/TagHandler.h"

namespace navarel {

class CGameWindow;
class CInput;
class CNavarel;
class CNavarelKeyConfig;
class CTagTable;

// The tags about the window and the player's devices: "caption", "mouse",
// "keyconfig" and "openbrowser", and "statusbar", "direction" and "vibrate",
// which are accepted and do nothing on a desktop.
class CWindowTags {
public:
    // Everything given outlives the topic.
    CWindowTags(CNavarel& engine, CGameWindow& window, CInput& input, CNavarelKeyConfig& keyConfig)
        : m_engine(engine), m_window(window), m_input(input), m_keyConfig(keyConfig)
    {
    }

    void RegisterTags(CTagTable& table);

private:
    bool TagCaption(const CScriptBlock& block, Restoring restoring);
    bool TagIgnored(const CScriptBlock& block, Restoring restoring);
    bool TagOpenBrowser(const CScriptBlock& block, Restoring restoring);
    bool TagMouse(const CScriptBlock& block, Restoring restoring);
    bool TagKeyConfig(const CScriptBlock& block, Restoring restoring);

    CNavarel& m_engine;
    CGameWindow& m_window;
    CInput& m_input;
    CNavarelKeyConfig& m_keyConfig;
};

}  // namespace navarel
