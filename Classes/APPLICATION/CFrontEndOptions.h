#pragma once

#include "APPLICATION/CRunScript.h"

#include "PLATFORM/Platform.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace navarel {

// The options the program's front end reads itself, written "--name" or
// "--name=value", before anything else starts. Every other argument is
// handed on, joined into one command-line text, to ParseCommandLine; the
// front end's own options never reach the game's argument map. A lone "--"
// ends the front end's options: what follows is handed on as it is.
class CFrontEndOptions {
public:
    // Reads the arguments after the program name. True on failure (an
    // unknown option, a value missing or given where none is taken), with
    // the message in error.
    bool Read(const std::vector<std::string>& arguments, std::string& error);

    // "--game=DIR": the game folder, when given.
    const std::optional<std::string>& GetGameFolder() const { return m_gameFolder; }
    // "--headless": no display; the clock is virtual and advances by one
    // frame period per frame.
    bool IsHeadless() const { return m_headless; }
    // Whether frames keep time by the virtual clock: "--headless", or
    // "--virtual-clock" on the display.
    bool HasVirtualClock() const { return m_headless || m_virtualClock; }
    // The window system to create: the display, or with "--headless" a
    // desktop of "--desktop=WxH" (1920 by 1080 when not given).
    platform::CPlatformSettings GetPlatformSettings() const;
    // "--debug=LEVEL": the log is written to standard output at that level,
    // in place of system.ini's debug mode and level.
    const std::optional<std::uint32_t>& GetDebugLevel() const { return m_debugLevel; }
    // "--frames=N": the run ends after N frames, as when the window is closed.
    const std::optional<std::uint32_t>& GetFrameLimit() const { return m_frameLimit; }
    // "--input=FILE": the scripted input (CInputScript).
    const std::optional<std::string>& GetInputFile() const { return m_inputFile; }
    // "--screenshot=FRAME:FILE.png", in the order given.
    const std::vector<CScreenshotRequest>& GetScreenshots() const { return m_screenshots; }
    // "--audio-out=FILE.wav": where a headless run writes what it plays.
    const std::optional<std::string>& GetAudioOut() const { return m_audioOut; }
    // The arguments that are not the front end's, as one command-line text.
    const std::string& GetCommandLine() const { return m_commandLine; }
    // One line per option, for the usage text.
    static std::string GetUsage();

private:
    enum class OptionValue { None, Required };
    // One row of the option table; apply stores the value and returns true
    // on failure with the message in error.
    struct COption {
        const char* m_name;
        OptionValue m_value;
        const char* m_usage;
        bool (*m_apply)(CFrontEndOptions& options, const std::string& value, std::string& error);
    };
    static std::span<const COption> GetOptionTable();

    std::optional<std::string> m_gameFolder;
    bool m_headless = false;
    bool m_virtualClock = false;
    std::optional<platform::CIntSize> m_desktop;
    std::optional<std::uint32_t> m_debugLevel;
    std::optional<std::uint32_t> m_frameLimit;
    std::optional<std::string> m_inputFile;
    std::vector<CScreenshotRequest> m_screenshots;
    std::optional<std::string> m_audioOut;
    std::string m_commandLine;
};

}  // namespace navarel
