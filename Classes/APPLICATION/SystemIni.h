#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

class CIni;
class CDynamicVariables;

// One key of section "WINDOWS" of system.ini and the ini.* value it sets.
// Int keys read a decimal number with optional sign (other text reads as 0),
// bool keys are true when that number is not 0, text keys take the trimmed
// value.
struct CSystemIniKey {
    enum class Type { Int, Bool, Text };

    const char* m_key;
    const char* m_name;
    Type m_type;
    // The default of an int or bool key (bools as 0 or 1).
    std::int32_t m_number;
    // The default of a text key.
    const char* m_text;
};

// The start-up settings as plain values: every key of system.ini, and what
// start-up derived from the command line and the folders. The program reads
// them once from the registry and hands each object the part it needs.
struct CSystemSettings {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool sideCut = false;
    std::string sidePicture;
    std::int32_t surfaceCacheSize = 0;
    // Megabytes all decoded images may take; 0 for the engine's default.
    std::int32_t surfaceMemoryLimit = 0;
    std::string boot;
    std::string charset;
    std::int32_t debugMode = 0;
    std::int32_t debugLevel = 0;
    std::int32_t debugServer = 0;
    // The address the debug server listens on, a dotted IPv4 number.
    std::string debugServerAddress = "127.0.0.1";
    bool screenSaver = false;
    std::string screenSaverTitle;
    std::string savePath;
    std::int32_t savePathCsidl = 0;
    bool frameless = false;
    bool resizable = false;
    bool fixedAspectRatio = false;
    // system.ini's key, or the argument "fsr".
    bool forceSoftwareRender = false;
    // "GameDataPath" and "SaveDataPath".
    std::string gameFolder;
    std::string saveFolder;
    bool openGles2Capable = false;
};

// The one place that reads the settings back from the registry by name.
CSystemSettings ReadSystemSettings(const CDynamicVariables& variables);

// Every key system.ini may hold, in the order the defaults are set.
std::span<const CSystemIniKey> GetSystemIniKeys();

// Sets every ini.* value to its default, then overlays the keys of section
// "WINDOWS" of "system.ini" (a loose file in the game folder first, then the
// default archive). True when the file could not be read; the defaults then
// stay, and start-up goes on. What a game maker should hear about (lines
// that do not parse, a charset the engine does not know) is added to
// warnings as UTF-8 lines; the settings stay as read.
[[nodiscard]] bool LoadSystemIni(CDynamicVariables& variables, std::vector<std::string>& warnings);

// Overlays the keys found in an already parsed system.ini on the values in
// variables: an absent key, or an empty value of a number key, keeps the
// current value.
void ApplySystemIni(const CIni& ini, CDynamicVariables& variables);

// The debug server's TCP port for an ini.DebugServer value: the value taken
// as an unsigned 16-bit number, or 0 (no server) outside 1024 to 49151.
std::uint16_t GetDebugServerPort(std::int32_t value);

}  // namespace navarel
