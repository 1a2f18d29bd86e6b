/*
 * Builds and starts the engine. The constructor creates the topic objects in dependency order,
 * registers every tag in one table and maps each save-slot section to its owner. Boot resets all
 * state, reads the persistent files and loads the boot script. Scripts are parsed once into a
 * name-keyed table that holds labels and per-block read flags. Block values are built lazily on
 * first use so that references handed out stay valid. The mode queries here simply forward to the
 * mode topic.
 */
#include "ENGINE/CNavarel.h"

#include "APPLICATION/CGameWindow.h"
#include "APPLICATION/CNavarelKeyConfig.h"
#include "APPLICATION/CTimer.h"
#include "DISPLAY/CTweenRegistry.h"
#include "ENGINE/CAnimationTags.h"
#include "ENGINE/CDebugServer.h"
#include "ENGINE/CDebugTags.h"
#include "ENGINE/CDecodeAhead.h"
#include "ENGINE/CEventTags.h"
#include "ENGINE/CFileTags.h"
#include "ENGINE/CLayerTags.h"
#include "ENGINE/CLuaTags.h"
#include "ENGINE/CModeTags.h"
#include "ENGINE/CNavarelHttp.h"
#include "ENGINE/CSaveTags.h"
#include "ENGINE/CSoundTags.h"
#include "ENGINE/CTextTags.h"
#include "ENGINE/CTransitionTags.h"
#include "ENGINE/CTweenTags.h"
#include "ENGINE/CVarTags.h"
#include "ENGINE/CVideoTags.h"
#include "ENGINE/CWidgetTags.h"
#include "ENGINE/CWindowTags.h"
#include "FILE/CPackFile.h"
#include "FILE/CharsetText.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CInputPointer.h"
#include "PLATFORM/IPlatformWindow.h"
#include "SCRIPT/ScenarioLoader.h"
#include "VARIABLE/CNavarelVariables.h"

#include <algorithm>
#include <cctype>

namespace navarel {

namespace {

// Boot resets the macro file list to just this one file.
constexpr std::string_view DefaultMacroFile = "macro.iet";
// LoadScript appends this when the bare name is neither loaded nor readable.
constexpr std::string_view ScriptExtension = ".iet";

// The identity of this engine as scripts read it from "s." variables.
constexpr std::int32_t EngineVersion = 1523;
constexpr std::int32_t MinimumSupportedVersion = 1103;
constexpr std::int32_t SaveDataVersion = 1000;
constexpr std::string_view Copyright = "Navarel scenario engine. Copyright the Navarel developers.";
// Scripts compare this text; it stays the date the compatible engine
// version reports, not the date of this build.
constexpr std::string_view BuildDate = "Sun Sep 23 00:43:11 2012";

// Copies the display settings one by one. The memory limit is multiplied by 2^20 by the shift, so
// 512 becomes 536870912. The value is widened to 64 bits before shifting so that large settings
// such as 4096 (4294967296) cannot overflow.
CGraphicContext::CSettings MakeGraphicSettings(const CSystemSettings& settings)
{
    CGraphicContext::CSettings graphics;
    graphics.width = settings.width;
    graphics.height = settings.height;
    graphics.sideCut = settings.sideCut;
    graphics.sidePicture = settings.sidePicture;
    graphics.surfaceCacheSize = settings.surfaceCacheSize;
    graphics.forceSoftwareRender = settings.forceSoftwareRender;
    graphics.surfaceMemoryLimit = std::int64_t {settings.surfaceMemoryLimit} << 20;
    return graphics;
}

}  // namespace

// m_saveData takes m_readMarks and *m_variables in the initializer list, so both must be declared
// before it in the class. The topics below are created in the order their references need: sound
// and text before modes, text before widgets and saves, vars before Lua.
CNavarel::CNavarel(CGameWindow& window, CInput& input, const CSystemSettings& settings, CSoundOutput* soundOutput)
    : m_window(window), m_input(input), m_settings(settings), m_pointer(std::make_unique<CInputPointer>(input)),
      m_keyConfig(std::make_unique<CNavarelKeyConfig>(input)), m_variables(std::make_unique<CNavarelVariables>()),
      m_saveData(std::make_unique<CSaveData>(settings.saveFolder, m_readMarks, *m_variables))
{
    m_variables->AddQuoteCharacter('\'');
    // Without a platform handle m_graphics stays null, and every topic below receives a null
    // graphics context.
    if (platform::IPlatformWindow* handle = window.GetHandle()) {
        m_graphics = CGraphicContext::Create(MakeGraphicSettings(settings), handle->GetPresenter(),
            std::make_shared<CNavarelPackFileFactory>(), m_pointer.get());
    }
    m_layerTags = std::make_unique<CLayerTags>(*this, m_graphics.get(), *m_saveData);
    m_windowTags = std::make_unique<CWindowTags>(*this, window, input, *m_keyConfig);
    m_fileTags = std::make_unique<CFileTags>(*this);
    m_debugTags = std::make_unique<CDebugTags>(*this);
    m_varTags = std::make_unique<CVarTags>(*this, *m_variables, window, m_graphics.get(), settings.saveFolder);
    m_soundTags = std::make_unique<CSoundTags>(*this, *m_variables, *m_saveData, soundOutput);
    m_tweenTags = std::make_unique<CTweenTags>(*this, m_graphics.get(), *m_saveData, CTweenRegistry::GetInstance());
    m_transitionTags =
        std::make_unique<CTransitionTags>(*this, m_graphics.get(), *m_saveData, CTweenRegistry::GetInstance());
    m_animationTags = std::make_unique<CAnimationTags>(*this, m_graphics.get(), *m_saveData, CTimer::GetInstance());
    m_textTags = std::make_unique<CTextTags>(*this, m_graphics.get());
    // Voices belong to the page they are heard on, so the backlog can play
    // them again.
    m_soundTags->SetPageRecorder([this](const CScriptBlock& block) { m_textTags->RecordBlock(block, Restoring::No); });
    m_luaTags = std::make_unique<CLuaTags>(*this, input, *m_varTags, settings.gameFolder);
    m_http = std::make_unique<CNavarelHttp>(*this, *m_variables, CNavarelHttp::CSettings {{}, settings.saveFolder});
    m_modeTags = std::make_unique<CModeTags>(
        *this, *m_keyConfig, *m_variables, *m_textTags, *m_soundTags, m_graphics.get(), window);
    m_eventTags = std::make_unique<CEventTags>(*this, m_graphics.get(), input, *m_saveData);
    m_videoTags =
        std::make_unique<CVideoTags>(*this, m_graphics.get(), *m_saveData, *m_soundTags, CTimer::GetInstance());
    m_widgetTags = std::make_unique<CWidgetTags>(*this, window, input, m_graphics.get(), *m_textTags);
    m_saveTags = std::make_unique<CSaveTags>(*this, m_graphics.get(), *m_saveData, *m_textTags, *m_soundTags);
    m_debugServer = std::make_unique<CDebugServer>(*this);
    m_decodeAhead = std::make_unique<CDecodeAhead>(*this, m_graphics.get());
    // The debug server holds only this forwarding lambda, so Lua chunks run through whatever
    // m_luaTags is at call time.
    m_debugServer->SetLuaRunner([this](std::string_view chunk, const std::string& function, std::string& errorText) {
        return m_luaTags->RunChunkAndCall(chunk, function, errorText);
    });
    // Both registrations dereference every topic, so they must come after the last topic is
    // created.
    RegisterTags();
    RegisterSlotFields();
}

CNavarel::~CNavarel() = default;

// Binds the member handler to this engine and stores it in the shared tag table with its parameter
// names.
void CNavarel::Register(
    std::string name, bool (CNavarel::*handler)(const CScriptBlock&, Restoring), CTagParameters parameters)
{
    m_tagTable.Register(std::move(name), *this, handler, std::move(parameters));
}

void CNavarel::RegisterTags()
{
    // Interpreter core.
    Register("reset", &CNavarel::TagReset, {});

    // Control flow, macros and waits.
    Register("tag", &CNavarel::TagTag, {"data"});
    Register("stop", &CNavarel::TagStop, {});
    Register("jump", &CNavarel::TagJump, {"file", "label"});
    // "call" has the same handler as "jump". Anything that tells them apart must come from the
    // block, since the handler receives nothing else.
    Register("call", &CNavarel::TagJump, {"file", "label"});
    Register("return", &CNavarel::TagReturn, {});
    Register("exit", &CNavarel::TagExit, {});
    Register("wait", &CNavarel::TagWait, {"time", "input", "scenario", "se"});
    Register("@", &CNavarel::TagClickWait, {});
    Register("if", &CNavarel::TagIf, {"estimate"});
    Register("else", &CNavarel::TagElse, {});
    // "elseif" shares TagElse with "else" and differs only by its "estimate" parameter.
    Register("elseif", &CNavarel::TagElse, {"estimate"});
    Register("/if", &CNavarel::TagEndIf, {});
    Register("loop", &CNavarel::TagLoop, {"estimate"});
    Register("/loop", &CNavarel::TagEndLoop, {});
    Register("macroadd", &CNavarel::TagMacroAdd, {"file"});
    Register("macrodel", &CNavarel::TagMacroDel, {"file"});

    // Each topic adds its own tags to the same table the core tags went into.
    m_layerTags->RegisterTags(m_tagTable);
    m_windowTags->RegisterTags(m_tagTable);
    m_fileTags->RegisterTags(m_tagTable);
    m_debugTags->RegisterTags(m_tagTable);
    m_varTags->RegisterTags(m_tagTable);
    m_soundTags->RegisterTags(m_tagTable);
    m_tweenTags->RegisterTags(m_tagTable);
    m_transitionTags->RegisterTags(m_tagTable);
    m_animationTags->RegisterTags(m_tagTable);
    m_textTags->RegisterTags(m_tagTable);
    m_luaTags->RegisterTags(m_tagTable);
    m_http->RegisterTags(m_tagTable);
    m_modeTags->RegisterTags(m_tagTable);
    m_eventTags->RegisterTags(m_tagTable);
    m_videoTags->RegisterTags(m_tagTable);
    m_widgetTags->RegisterTags(m_tagTable);
    m_saveTags->RegisterTags(m_tagTable);
}

// One object can own several sections. The mode topic owns six and the engine itself four, and its
// Write/ReadSlotFields pick the work by the section passed in.
void CNavarel::RegisterSlotFields()
{
    CSlotRecord& record = m_saveData->GetSlotRecord();
    record.Register(SlotSection::AutomodeIndicators, *m_modeTags);
    record.Register(SlotSection::SkipAllowed, *m_modeTags);
    record.Register(SlotSection::KeyConfig, *this);
    record.Register(SlotSection::ScriptPosition, *this);
    record.Register(SlotSection::RightClick, *m_modeTags);
    record.Register(SlotSection::Autosave, *m_saveTags);
    record.Register(SlotSection::Debug, *this);
    record.Register(SlotSection::Automode, *m_modeTags);
    record.Register(SlotSection::MessageLayers, *m_textTags);
    record.Register(SlotSection::HideMode, *m_modeTags);
    record.Register(SlotSection::BacklogSettings, *m_textTags);
    record.Register(SlotSection::KeyEvents, *m_eventTags);
    record.Register(SlotSection::EventBlocks, *m_modeTags);
    record.Register(SlotSection::LuaHandlers, *m_luaTags);
    record.Register(SlotSection::TextRecords, *m_textTags);
    record.Register(SlotSection::LayerRecipes, *m_saveData);
    record.Register(SlotSection::Sound, *m_saveData);
    record.Register(SlotSection::Variables, *this);
    record.Register(SlotSection::MessageLayerIds, *m_textTags);
    record.Register(SlotSection::Backlog, *m_textTags);
}

bool CNavarel::Boot()
{
    // The charset is set first because the variables and the message layers made by
    // m_textTags->Reset depend on it.
    m_charset = CharsetFromSettingName(m_settings.charset);
    m_variables->SetCharset(m_charset);
    RemoveGlyph();

    m_modeTags->Reset();
    m_eventTags->Reset();
    // A reset from inside a call leaves no local scope behind: the call
    // stack the scopes belong to is emptied below.
    while (m_variables->GetScopeCount() > 0)
        m_variables->PopScope();
    // Emptied after the scopes are popped, so no local scope outlives the reset.
    m_variables->Erase({});
    m_macroFiles.assign(1, std::string(DefaultMacroFile));

    // Restarts at block 0 of the boot file. The call stack and the deferred event actions go with
    // the old position.
    m_caret = CCaret(m_settings.boot, 0);
    m_callStack.clear();
    m_deferredEventActions.clear();

    m_debugMode = m_settings.debugMode;
    m_debugLevel = m_settings.debugLevel;

    m_soundTags->Reset();
    // Message layers are made for the charset just read.
    m_textTags->Reset();
    m_luaTags->ClearHandlers();
    m_saveTags->Reset();

    // These defaults are written before the files are read, so any value the persistent files hold
    // replaces them.
    for (const char* name : {"s.bgmvol", "s.sevol", "s.voicevol", "s.automodewait"})
        m_variables->SetInt(name, 1000);
    ReadPersistentFiles();
    // What was just read is what the files hold: only later changes make
    // them worth writing again.
    m_variables->TakeGlobalChanged();
    m_variables->TakeSystemChanged();
    // The boot system variables are set after the change flags are taken.
    SetBootSystemVariables();
    m_debugServer->Start(GetDebugServerPort(m_settings.debugServer), m_settings.debugServerAddress);

    // LoadScript may rewrite m_caret.m_file to the ".iet" name. On failure Boot returns true and
    // decode-ahead is skipped.
    if (LoadScript(m_caret.m_file))
        return true;
    m_decodeAhead->DecodeUpcoming(CDecodeAhead::Need::AtOnce);
    return false;
}

void CNavarel::SetBootSystemVariables()
{
    m_variables->SetInt("s.engineversion", EngineVersion);
    m_variables->SetInt("s.minimumsupportversion", MinimumSupportedVersion);
    m_variables->SetInt("s.savedataversion", SaveDataVersion);
    m_variables->SetString("s.datapath", m_settings.gameFolder);
    m_variables->SetString("s.savepath", m_settings.saveFolder);
    m_variables->SetInt("s.opengles2capable", m_settings.openGles2Capable ? 1 : 0);
    m_variables->SetString("s.copyright", std::string(Copyright));
    m_variables->SetString("s.builddate", std::string(BuildDate));
    m_variables->SetInt("s.status.automode", 0);
    m_variables->SetInt("s.status.commandskip", 0);
    m_variables->SetInt("s.status.controlskip", 0);
}

void CNavarel::ReadPersistentFiles()
{
    // A missing or unreadable file starts the game without its records.
    (void)m_saveData->ReadFile(CSaveData::GlobalFileName);
    (void)m_saveData->ReadFile(CSaveData::SystemFileName);
    // Boot does not clear m_scripts, so scripts loaded before a reset keep their blocks but get
    // read flags rebuilt from the marks just read.
    for (auto& [name, script] : m_scripts)
        SyncReadFlags(name, script);
}

// Flags start all false and then only in-range marks are set. For a 10-block file with marks {-1,
// 3, 12}, only m_read[3] becomes true.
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

// The mode flags live in the mode topic, and these three only forward to it.
bool CNavarel::IsSkipping() const
{
    return m_modeTags->IsSkipping();
}

bool CNavarel::IsCommandSkip() const
{
    return m_modeTags->IsCommandSkip();
}

bool CNavarel::IsControlSkip() const
{
    return m_modeTags->IsControlSkip();
}

void CNavarel::SaveChangedPersistentFiles()
{
    m_saveData->SaveGlobal(CSaveData::Write::IfChanged);
}

// The map's std::less<> comparator lets the lookup take a string_view without building a string.
CNavarel::CLoadedScript* CNavarel::FindScript(std::string_view name)
{
    const auto found = m_scripts.find(name);
    return found == m_scripts.end() ? nullptr : &found->second;
}

// The value table grows to the block count on first use. Each block is behind its own unique_ptr,
// so a later resize never moves a block already handed out. at() throws for an index past the end.
const CScriptBlock& CNavarel::CLoadedScript::GetBlock(std::size_t index)
{
    if (m_blockValues.size() < m_blocks.size())
        m_blockValues.resize(m_blocks.size());
    std::unique_ptr<CScriptBlock>& value = m_blockValues.at(index);
    if (!value)
        value = std::make_unique<CScriptBlock>(m_blocks.GetBlock(index));
    return *value;
}

// Rejects negative and past-the-end indexes first, so GetBlock's at() never throws from here.
const CScriptBlock* CNavarel::FindBlock(std::string_view file, std::int32_t index)
{
    CLoadedScript* script = FindScript(file);
    if (!script || index < 0 || static_cast<std::size_t>(index) >= script->m_blocks.size())
        return nullptr;
    return &script->GetBlock(static_cast<std::size_t>(index));
}

// A name already in the table returns at once. When "start" is not loaded but "start.iet" is, name
// becomes "start.iet" and the result is false. LoadScenario returns true on failure: when "start"
// cannot be read, "start.iet" is tried and name takes that spelling. When both fail the result is
// true and name is unchanged.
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
    // Maps each label name to its block index. With labels "a" at 4 and "a" at 9, insert_or_assign
    // leaves 9.
    for (std::size_t index = 0; index < script.m_blocks.size(); ++index) {
        // A later label of the same name wins.
        if (script.m_blocks.GetType(index) == CScriptBlock::Type::Label)
            script.m_labels.insert_or_assign(
                std::string(script.m_blocks.GetName(index)), static_cast<std::int32_t>(index));
    }
    // Embedded Lua runs only here, before the script enters the table. Because a loaded name
    // returns early above, a file's chunks run once per load.
    m_luaTags->RunEmbeddedChunks(name, script.m_blocks);
    // std::map nodes do not move, so the reference from emplace stays valid while the read flags
    // are synced from the marks.
    SyncReadFlags(name, m_scripts.emplace(name, std::move(script)).first->second);
    return false;
}

}  // namespace navarel
