/*
 * Holds the table of every system.ini key: its name in section "WINDOWS", the registry name it
 * fills, its type and its default. LoadSystemIni first writes all the defaults into the variables,
 * then reads system.ini whole, parses it as Shift_JIS and overlays it through ApplySystemIni, then
 * reports bad lines and an unknown charset as warnings. ApplySystemIni falls back to each key's
 * current value, so the defaults must be in place before it runs. ReadSystemSettings later copies
 * the values back out by their registry names, adding the "fsr" argument and the folder values.
 * GetDebugServerPort turns one of those values into a port.
 */
#include "APPLICATION/SystemIni.h"

#include "APPLICATION/CDynamicVariables.h"
#include "APPLICATION/CommandLine.h"
#include "FILE/CIni.h"
#include "FILE/CPackFile.h"
#include "FILE/CharsetText.h"

#include <array>
#include <string>

namespace navarel {

namespace {

using Type = CSystemIniKey::Type;

// The order here is the order the defaults are set and the keys are overlaid. m_number is the
// default of Int and Bool keys and m_text that of Text keys. ReadSystemSettings looks the values
// up by the same m_name strings, so a renamed entry must be renamed there too.
constexpr std::array SystemIniKeys {
    CSystemIniKey {"WIDTH", "ini.Width", Type::Int, 800, ""},
    CSystemIniKey {"HEIGHT", "ini.Height", Type::Int, 600, ""},
    CSystemIniKey {"SIDECUT", "ini.SideCut", Type::Bool, 0, ""},
    CSystemIniKey {"SIDE_PICTURE", "ini.SidePicture", Type::Text, 0, ""},
    CSystemIniKey {"SURFACE_CACHE_SIZE", "ini.SurfaceCacheSize", Type::Int, 0, ""},
    CSystemIniKey {"SURFACE_MEMORY_LIMIT", "ini.SurfaceMemoryLimit", Type::Int, 0, ""},
    CSystemIniKey {"BOOT", "ini.Boot", Type::Text, 0, "main.iet"},
    CSystemIniKey {"CHARSET", "ini.Charset", Type::Text, 0, "Shift_JIS"},
    CSystemIniKey {"DEBUG_MODE", "ini.DebugMode", Type::Int, 0, ""},
    CSystemIniKey {"DEBUG_LEVEL", "ini.DebugLevel", Type::Int, 0, ""},
    CSystemIniKey {"DEBUG_SERVER", "ini.DebugServer", Type::Int, 0, ""},
    CSystemIniKey {"DEBUG_SERVER_ADDRESS", "ini.DebugServerAddress", Type::Text, 0, "127.0.0.1"},
    CSystemIniKey {"SCREEN_SAVER", "ini.ScreenSaver", Type::Bool, 0, ""},
    CSystemIniKey {"SCREEN_SAVER_TITLE", "ini.ScreenSaverTitle", Type::Text, 0, ""},
    CSystemIniKey {"SAVEPATH", "ini.SavePath", Type::Text, 0, ""},
    CSystemIniKey {"SAVEPATH_CSIDL", "ini.SavePathCSIDL", Type::Int, -1, ""},
    CSystemIniKey {"FRAMELESS", "ini.Frameless", Type::Bool, 0, ""},
    CSystemIniKey {"RESIZABLE", "ini.Resizable", Type::Bool, 0, ""},
    CSystemIniKey {"FIXED_ASPECT_RATIO", "ini.FixedAspectRatio", Type::Bool, 0, ""},
    CSystemIniKey {"FORCE_SOFTWARE_RENDER", "ini.ForceSoftwareRender", Type::Bool, 0, ""},
};

// Every key in the table is looked up in this one section only.
constexpr std::string_view Section = "WINDOWS";

// system.ini is a small text; anything larger is not one.
constexpr std::int64_t MaximumSystemIniSize = 16 * 1024 * 1024;

// Returns true on failure, like the loader that calls it. An empty file has size 0, skips the loop
// and succeeds with empty bytes. On failure, bytes may hold a partial read.
bool ReadWholeFile(CFile& file, std::string& bytes)
{
    const std::int64_t size = file.Size();
    // A negative or oversized size counts as unreadable before any memory is reserved.
    if (size < 0 || size > MaximumSystemIniSize)
        return true;
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Read may return fewer bytes than asked, so each pass asks for the rest from done on. For
        // size 10 with reads of 6 and 4, the loop ends with done 10 and succeeds. A 0 before that
        // means the file ended early.
        const std::size_t read = file.Read(bytes.data() + done, bytes.size() - done);
        if (read == 0)
            return true;
        done += read;
    }
    return false;
}

}  // namespace

// The span views the static table, so it stays valid for the whole program.
std::span<const CSystemIniKey> GetSystemIniKeys()
{
    return SystemIniKeys;
}

bool LoadSystemIni(CDynamicVariables& variables, std::vector<std::string>& warnings)
{
    // Defaults go in first so they remain when the file is missing, and so ApplySystemIni finds
    // them as its fallbacks. A Bool default is true for any nonzero m_number.
    for (const CSystemIniKey& key : SystemIniKeys) {
        switch (key.m_type) {
        case Type::Int: variables.Set(key.m_name, key.m_number); break;
        case Type::Bool: variables.Set(key.m_name, key.m_number != 0); break;
        case Type::Text: variables.Set(key.m_name, key.m_text); break;
        }
    }

    CNavarelPackFile file;
    // A true result here means the file was not opened, so the defaults stay and the caller is
    // told.
    if (file.Open("system.ini"))
        return true;
    std::string bytes;
    const bool unreadable = ReadWholeFile(file, bytes);
    // The file is closed before the result is checked, so it is closed on both paths.
    file.Close();
    if (unreadable)
        return true;

    // The file is always parsed as Shift_JIS, whatever its own CHARSET key says.
    CIni ini(Charset::ShiftJis);
    ini.Parse(bytes);
    ApplySystemIni(ini, variables);
    for (const int line : ini.GetMalformedLines()) {
        warnings.push_back("system.ini(" + std::to_string(line) +
            "): the line is not KEY=VALUE, [SECTION] or a ; comment; a key without \"=\" runs on into the next line");
    }
    // The charset is checked after the overlay, so it is the value from the file. An unknown one
    // is only warned about and stays in the variables. It is converted from Shift_JIS because
    // warnings are UTF-8 lines.
    const std::string charset = variables.GetString("ini.Charset");
    if (!IsKnownCharsetName(charset)) {
        warnings.push_back("system.ini: CHARSET=" + ConvertToUtf8(Charset::ShiftJis, charset) +
            " is not a charset the engine knows; scenarios are read as Shift_JIS (known: Shift_JIS, UTF-8)");
    }
    // False means the file was read, even when warnings were added.
    return false;
}

// Each key's fallback is the value already in the variables, so a key absent from the file leaves
// that value as it was.
void ApplySystemIni(const CIni& ini, CDynamicVariables& variables)
{
    for (const CSystemIniKey& key : SystemIniKeys) {
        switch (key.m_type) {
        case Type::Int:
            variables.Set(key.m_name, std::int32_t {ini.GetInt(Section, key.m_key, variables.GetInt(key.m_name))});
            break;
        case Type::Bool:
            variables.Set(key.m_name, ini.GetBool(Section, key.m_key, variables.GetBool(key.m_name)));
            break;
        case Type::Text:
            variables.Set(key.m_name, ini.GetString(Section, key.m_key, variables.GetString(key.m_name)));
            break;
        }
    }
}

CSystemSettings ReadSystemSettings(const CDynamicVariables& variables)
{
    CSystemSettings settings;
    settings.width = variables.GetInt("ini.Width");
    settings.height = variables.GetInt("ini.Height");
    settings.sideCut = variables.GetBool("ini.SideCut");
    settings.sidePicture = variables.GetString("ini.SidePicture");
    settings.surfaceCacheSize = variables.GetInt("ini.SurfaceCacheSize");
    settings.surfaceMemoryLimit = variables.GetInt("ini.SurfaceMemoryLimit");
    settings.boot = variables.GetString("ini.Boot");
    settings.charset = variables.GetString("ini.Charset");
    settings.debugMode = variables.GetInt("ini.DebugMode");
    settings.debugLevel = variables.GetInt("ini.DebugLevel");
    settings.debugServer = variables.GetInt("ini.DebugServer");
    settings.debugServerAddress = variables.GetString("ini.DebugServerAddress");
    settings.screenSaver = variables.GetBool("ini.ScreenSaver");
    settings.screenSaverTitle = variables.GetString("ini.ScreenSaverTitle");
    settings.savePath = variables.GetString("ini.SavePath");
    settings.savePathCsidl = variables.GetInt("ini.SavePathCSIDL");
    settings.frameless = variables.GetBool("ini.Frameless");
    settings.resizable = variables.GetBool("ini.Resizable");
    settings.fixedAspectRatio = variables.GetBool("ini.FixedAspectRatio");
    settings.forceSoftwareRender = variables.GetBool("ini.ForceSoftwareRender");
    // GetAny gives null when no arguments were stored, and then the ini value alone decides. The
    // "fsr" argument can only switch software rendering on, never off.
    if (const auto* arguments = variables.GetAny<CArgumentMap>("ApplicationArguments"))
        settings.forceSoftwareRender = settings.forceSoftwareRender || arguments->contains("fsr");
    settings.gameFolder = variables.GetString("GameDataPath");
    settings.saveFolder = variables.GetString("SaveDataPath");
    settings.openGles2Capable = variables.GetBool("OpenGLES2Capable");
    return settings;
}

// The cast keeps the low 16 bits. For example, 8080 stays 8080, 73616 (65536 + 8080) also gives
// 8080, and -1 becomes 65535, which is out of range and gives 0.
std::uint16_t GetDebugServerPort(std::int32_t value)
{
    const auto port = static_cast<std::uint16_t>(value);
    return port >= 1024 && port <= 49151 ? port : 0;
}

}  // namespace navarel
