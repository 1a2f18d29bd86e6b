// Reads arbitrary bytes as the backlog's saved record, then draws every page
// it holds into a message layer (text in both charsets, font, ruby, line and
// voice blocks) and pages through them, as opening a loaded game's backlog
// would.
#include "FILE/CSerializer.h"
#include "GRAPHICS/CLayerFactory.h"
#include "GRAPHICS/CSurfaceFactory.h"
#include "TEXT/CBackLog.h"
#include "TEXT/CFontRenderer.h"
#include "TEXT/CLinkableTextRenderer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace navarel;
    CSerializer archive;
    if (size > UINT32_MAX || archive.Attach(data, static_cast<std::uint32_t>(size)))
        return 0;
    CBackLog backLog;
    backLog.Deserialize(archive);

    CSurfaceFactory surfaces;
    CLayerFactory layers(nullptr, nullptr);
    auto fonts = std::make_shared<CFontRenderer>(std::vector<std::shared_ptr<CFont>> {}, &surfaces);
    for (const std::int32_t charset : {0, 2}) {
        CLinkableTextRenderer display(fonts, &layers, &surfaces);
        display.SetCharset(charset);
        if (backLog.Show(&display))
            continue;
        while (!backLog.Scroll(true, false) && backLog.GetPageIndex() > 0) { }
        while (!backLog.Scroll(false, true)) { }
        backLog.Close();
    }
    return 0;
}
