#include "ENGINE/CNavarel.h"

#include "APPLICATION/CGameWindow.h"
#include "APPLICATION/CInput.h"
#include "APPLICATION/CNavarelKeyConfig.h"
#include "ENGINE/Parameters.h"
#include "PLATFORM/Browser.h"

#include <optional>

namespace navarel {

bool CNavarel::TagCaption(CScriptBlock& block, Restoring)
{
    m_window.SetTitle(ToUtf8(GetTextParam(block, "data")));
    return false;
}

bool CNavarel::TagIgnored(CScriptBlock&, Restoring)
{
    // "statusbar", "direction" and "vibrate" are accepted so that scenarios
    // written for devices that have them run here too.
    return false;
}

bool CNavarel::TagOpenBrowser(CScriptBlock& block, Restoring)
{
    if (const std::string* url = block.FindParam("url"))
        platform::OpenInBrowser(ToUtf8(*url));
    return false;
}

bool CNavarel::TagMouse(CScriptBlock& block, Restoring)
{
    const std::string* left = block.FindParam("left");
    const std::string* top = block.FindParam("top");
    if (left && top)
        m_input.SetCursor(ReadDecimal(*left), ReadDecimal(*top));
    return false;
}

bool CNavarel::TagKeyConfig(CScriptBlock& block, Restoring)
{
    const std::string* role = block.FindParam("role");
    if (!role) {
        // The report quotes the block, so it is formatted as one argument.
        Log(LogError, "%s", block.ToReport(m_caret.m_file, FromUtf8("roleパラメータが必要です。")).c_str());
        return false;
    }
    const std::string* keys = block.FindParam("keys");
    m_keyConfig->Rebind(ReadDecimal(*role), keys ? std::optional<std::string_view>(*keys) : std::nullopt);
    return false;
}

}  // namespace navarel
