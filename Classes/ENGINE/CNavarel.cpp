#include "ENGINE/CNavarel.h"

#include "APPLICATION/CDynamicVariables.h"
#include "APPLICATION/CGameWindow.h"
#include "APPLICATION/CNavarelKeyConfig.h"
#include "FILE/CPackFile.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CInputPointer.h"
#include "PLATFORM/IPlatformWindow.h"
#include "SCRIPT/ScenarioLoader.h"
#include "VARIABLE/CNavarelVariables.h"

#include <algorithm>
#include <cctype>

namespace navarel {

namespace {

constexpr std::string_view DefaultMacroFile = "macro.iet";
constexpr std::string_view ScriptExtension = ".iet";

}  // namespace

CNavarel::CNavarel(CGameWindow& window, CInput& input)
    : m_window(window), m_input(input), m_pointer(std::make_unique<CInputPointer>(input)),
      m_keyConfig(std::make_unique<CNavarelKeyConfig>(input)), m_variables(std::make_unique<CNavarelVariables>()),
      m_saveData(std::make_unique<CSaveData>(m_readMarks, *m_variables))
{
    m_variables->AddQuoteCharacter('\'');
    if (platform::IPlatformWindow* handle = window.GetHandle()) {
        m_graphics =
            CGraphicContext::Create(CGraphicContext::CSettings::FromDynamicVariables(CDynamicVariables::GetInstance()),
                handle->GetPresenter(), std::make_shared<CNavarelPackFileFactory>(), m_pointer.get());
    }
    RegisterTags();
}

CNavarel::~CNavarel() = default;

void CNavarel::Register(std::string name, bool (CNavarel::*handler)(CScriptBlock&, Restoring))
{
    m_tagTable.insert_or_assign(std::move(name),
        [this, handler](CScriptBlock& block, Restoring restoring) { return (this->*handler)(block, restoring); });
}

void CNavarel::RegisterTags()
{
    // Interpreter core and debugging.
    Register("debug", &CNavarel::TagDebug);
    Register("debugprint", &CNavarel::TagDebugPrint);
    Register("debugreload", &CNavarel::TagDebugReload);
    Register("reset", &CNavarel::TagReset);
    Register("lua", &CNavarel::TagLua);

    // Control flow, macros and waits.
    Register("tag", &CNavarel::TagTag);
    Register("stop", &CNavarel::TagStop);
    Register("jump", &CNavarel::TagJump);
    Register("call", &CNavarel::TagJump);
    Register("return", &CNavarel::TagReturn);
    Register("exit", &CNavarel::TagExit);
    Register("wait", &CNavarel::TagWait);
    Register("@", &CNavarel::TagClickWait);
    Register("if", &CNavarel::TagIf);
    Register("else", &CNavarel::TagElse);
    Register("elseif", &CNavarel::TagElse);
    Register("/if", &CNavarel::TagEndIf);
    Register("loop", &CNavarel::TagLoop);
    Register("/loop", &CNavarel::TagEndLoop);
    Register("macroadd", &CNavarel::TagMacroAdd);
    Register("macrodel", &CNavarel::TagMacroDel);

    // Window and input.
    Register("caption", &CNavarel::TagCaption);
    Register("statusbar", &CNavarel::TagIgnored);
    Register("direction", &CNavarel::TagIgnored);
    Register("vibrate", &CNavarel::TagIgnored);
    Register("openbrowser", &CNavarel::TagOpenBrowser);
    Register("mouse", &CNavarel::TagMouse);
    Register("keyconfig", &CNavarel::TagKeyConfig);

    // Files.
    Register("file", &CNavarel::TagFile);

    // Layers.
    Register("lyc", &CNavarel::TagLayerCreate);
    Register("lyprop", &CNavarel::TagLayerProperty);
    Register("lydel", &CNavarel::TagLayerDelete);
    Register("lydrag", &CNavarel::TagLayerDrag);
    Register("lyedit", &CNavarel::TagLayerEdit);
    Register("flip", &CNavarel::TagFlip);
}

bool CNavarel::Boot()
{
    const CDynamicVariables& configuration = CDynamicVariables::GetInstance();
    std::string charsetName = configuration.GetString("ini.Charset");
    std::transform(charsetName.begin(), charsetName.end(), charsetName.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    m_charset = charsetName == "utf-8" ? Charset::Utf8 : Charset::ShiftJis;
    m_variables->SetCharset(m_charset);
    // The graphics context takes the charset here once it exists.

    m_skipAllowed = true;
    m_commandSkip = false;
    m_controlSkip = false;
    // A reset from inside a call leaves no local scope behind: the call
    // stack the scopes belong to is emptied below.
    while (m_variables->GetScopeCount() > 0)
        m_variables->PopScope();
    m_variables->Erase({});
    m_macroFiles.assign(1, std::string(DefaultMacroFile));

    m_caret = CCaret(configuration.GetString("ini.Boot"), 0);
    m_callStack.clear();
    m_deferredEventActions.clear();

    m_debugMode = configuration.GetInt("ini.DebugMode");
    m_debugLevel = configuration.GetInt("ini.DebugLevel");

    m_eventBlocks.fill(CScriptBlock());

    for (const char* name : {"s.bgmvol", "s.sevol", "s.voicevol", "s.automodewait"})
        m_variables->SetInt(name, 1000);
    ReadPersistentFiles();
    // What was just read is what the files hold: only later changes make
    // them worth writing again.
    m_variables->TakeGlobalChanged();
    m_variables->TakeSystemChanged();
    SetBootSystemVariables();

    return LoadScript(m_caret.m_file);
}

void CNavarel::SetBootSystemVariables()
{
    const CDynamicVariables& configuration = CDynamicVariables::GetInstance();
    m_variables->SetInt("s.engineversion", 1523);
    m_variables->SetInt("s.minimumsupportversion", 1103);
    m_variables->SetInt("s.savedataversion", 1000);
    m_variables->SetString("s.datapath", configuration.GetString("GameDataPath"));
    m_variables->SetString("s.savepath", configuration.GetString("SaveDataPath"));
    m_variables->SetInt("s.opengles2capable", configuration.GetBool("OpenGLES2Capable") ? 1 : 0);
    m_variables->SetString("s.copyright", "Navarel scenario engine. Copyright the Navarel developers.");
    m_variables->SetString("s.builddate", "Sun Sep 23 00:43:11 2012");
    m_variables->SetInt("s.status.automode", 0);
    m_variables->SetInt("s.status.commandskip", 0);
    m_variables->SetInt("s.status.controlskip", 0);
}

void CNavarel::ReadPersistentFiles()
{
    m_saveData->ReadFile(CSaveData::GlobalFileName);
    m_saveData->ReadFile(CSaveData::SystemFileName);
    for (auto& [name, script] : m_scripts)
        SyncReadFlags(name, script);
}

void CNavarel::SyncReadFlags(const std::string& name, CLoadedScript& script)
{
    script.m_read.assign(script.m_blocks.size(), false);
    const auto marks = m_readMarks.find(name);
    if (marks == m_readMarks.end())
        return;
    // Marks beyond the file's end come from an older version of the file.
    for (const std::int32_t index : marks->second) {
        if (index >= 0 && static_cast<std::size_t>(index) < script.m_read.size())
            script.m_read[static_cast<std::size_t>(index)] = true;
    }
}

void CNavarel::CloseStep()
{
    // The autosave of the closing step comes with save slots.
    m_saveData->SaveGlobal(CSaveData::Write::Always);
}

CNavarel::CLoadedScript* CNavarel::FindScript(std::string_view name)
{
    const auto found = m_scripts.find(name);
    return found == m_scripts.end() ? nullptr : &found->second;
}

bool CNavarel::LoadScript(std::string& name)
{
    if (m_scripts.contains(name))
        return false;
    std::string withExtension = name + std::string(ScriptExtension);
    if (m_scripts.contains(withExtension)) {
        name = std::move(withExtension);
        return false;
    }

    CLoadedScript script;
    if (LoadScenario(name, m_charset, script.m_blocks)) {
        if (LoadScenario(withExtension, m_charset, script.m_blocks))
            return true;
        name = std::move(withExtension);
    }
    for (std::size_t index = 0; index < script.m_blocks.size(); ++index) {
        const CScriptBlock& block = script.m_blocks[index];
        // A later label of the same name wins.
        if (block.GetType() == CScriptBlock::Type::Label)
            script.m_labels.insert_or_assign(block.GetName(), static_cast<std::int32_t>(index));
        // Embedded Lua chunks run here once the Lua bridge exists.
    }
    SyncReadFlags(name, m_scripts.emplace(name, std::move(script)).first->second);
    return false;
}

}  // namespace navarel
