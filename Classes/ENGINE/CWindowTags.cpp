/*
 * Carries out the window and device tags. "caption" and "openbrowser" convert their text from the
 * game's charset to UTF-8 before passing it to the window or the platform. "mouse" moves the
 * cursor, "keyconfig" rebinds a role's keys, and three device tags are accepted and ignored. Every
 * handler answers false, so none stops stepping.
 */
#include "ENGINE/CWindowTags.h"

#include "APPLICATION/CGameWindow.h"
#include "APPLICATION/CInput.h"
#include "APPLICATION/CNavarelKeyConfig.h"
#include "ENGINE/CNavarel.h"
#include "ENGINE/CTagTable.h"
#include "ENGINE/Parameters.h"
#include "FILE/CharsetText.h"
#include "PLATFORM/Browser.h"

#include <optional>

namespace navarel {

void CWindowTags::RegisterTags(CTagTable& table)
{
    table.Register("caption", *this, &CWindowTags::TagCaption, {"data"});
    table.Register("statusbar", *this, &CWindowTags::TagIgnored, {});
    table.Register("direction", *this, &CWindowTags::TagIgnored, {});
    table.Register("vibrate", *this, &CWindowTags::TagIgnored, {});
    table.Register("openbrowser", *this, &CWindowTags::TagOpenBrowser, {"url"});
    table.Register("mouse", *this, &CWindowTags::TagMouse, {"left", "top"});
    table.Register("keyconfig", *this, &CWindowTags::TagKeyConfig, {"role", "keys"});
}

bool CWindowTags::TagCaption(const CScriptBlock& block, Restoring)
{
    // An absent "data" sets an empty title.
    m_window.SetTitle(ConvertToUtf8(m_engine.GetCharset(), GetTextParam(block, "data")));
    return false;
}

bool CWindowTags::TagIgnored(const CScriptBlock&, Restoring)
{
    // Scenarios written for devices that have a status bar, a screen that
    // turns or a vibrator run here too.
    return false;
}

bool CWindowTags::TagOpenBrowser(const CScriptBlock& block, Restoring)
{
    // Without a "url" parameter nothing is opened.
    if (const std::string* url = block.FindParam("url"))
        platform::OpenInBrowser(ConvertToUtf8(m_engine.GetCharset(), *url));
    return false;
}

bool CWindowTags::TagMouse(const CScriptBlock& block, Restoring)
{
    const std::string* left = block.FindParam("left");
    const std::string* top = block.FindParam("top");
    // The cursor moves only when both coordinates are given, and each reads as 0 if it has no
    // digits.
    if (left && top)
        m_input.SetCursor(ReadDecimal(*left), ReadDecimal(*top));
    return false;
}

bool CWindowTags::TagKeyConfig(const CScriptBlock& block, Restoring)
{
    // A role is required; the report passes through "%s" so that any percent sign in the quoted
    // block is printed as-is.
    const std::string* role = block.FindParam("role");
    if (!role) {
        // The report quotes the block, so it is formatted as one argument.
        const std::string report = block.ToReport(
            m_engine.GetCaret().m_file, ConvertFromUtf8(m_engine.GetCharset(), "roleパラメータが必要です。"));
        m_engine.Log(CNavarel::LogError, "%s", report.c_str());
        return false;
    }
    const std::string* keys = block.FindParam("keys");
    // The role is read as an integer, so "3" gives 3 and "x" gives 0. An absent "keys" passes
    // nullopt rather than an empty text.
    m_keyConfig.Rebind(ReadDecimal(*role), keys ? std::optional<std::string_view>(*keys) : std::nullopt);
    return false;
}

}  // namespace navarel
