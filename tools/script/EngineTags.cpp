/*
 * Builds a real engine on a headless platform, with an idle input device and the system settings,
 * only to read back the tag table it registers. Each tag name is copied, together with its
 * parameter description, into the map.
 */
#include "EngineTags.h"

#include "APPLICATION/CDynamicVariables.h"
#include "APPLICATION/CGameWindow.h"
#include "APPLICATION/CInput.h"
#include "APPLICATION/SystemIni.h"
#include "ENGINE/CNavarel.h"
#include "PLATFORM/CIdleInputDevice.h"
#include "PLATFORM/IPlatform.h"
#include "PLATFORM/Platform.h"

#include <memory>

namespace navarel::tools {

CEngineTags ListEngineTags()
{
    std::string error;
    const std::unique_ptr<platform::IPlatform> platform =
        platform::CreatePlatform({.m_kind = platform::PlatformKind::Headless}, error);
    // Without a platform the list is empty, so lint reports every tag as unknown unless the
    // interpreter handles it or a macro defines it.
    if (!platform)
        return {};
    // The window is never created, so the engine makes no graphics context;
    // every topic still registers its tags.
    CGameWindow window(*platform);
    platform::CIdleInputDevice device;
    CInput input(device);
    const CNavarel engine(window, input, ReadSystemSettings(CDynamicVariables::GetInstance()));
    const CTagTable& table = engine.GetTagTable();
    CEngineTags tags;
    for (std::string& name : table.GetNames()) {
        const CTagParameters* parameters = table.FindParameters(name);
        tags.emplace(std::move(name), *parameters);
    }
    return tags;
}

}  // namespace navarel::tools
