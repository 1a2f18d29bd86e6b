#include "ENGINE/CVideoTags.h"

#include "APPLICATION/CNavarelKeyConfig.h"
#include "APPLICATION/CTimer.h"
#include "DISPLAY/CNavarelLayer.h"
#include "ENGINE/CNavarel.h"
#include "ENGINE/CSoundTags.h"
#include "ENGINE/CTagTable.h"
#include "ENGINE/Parameters.h"
#include "FILE/CFile.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CMja.h"
#include "GRAPHICS/CVideoPlayer.h"
#include "GRAPHICS/ILayerFactory.h"
#include "GRAPHICS/ISurface.h"
#include "GRAPHICS/ISurfaceFactory.h"
#include "PLATFORM/IVideoDecoder.h"
#include "SAVE/CSaveData.h"
#include "SOUND/CSoundManager.h"
#include "SOUND/CSoundMixer.h"
#include "SOUND/CSoundOutput.h"
#include "SOUND/CVoice.h"
#include "SOUND/Volume.h"
#include "VARIABLE/CNavarelVariables.h"

#include <string>

namespace navarel {

namespace {

// The key roles that cut a video short.
constexpr std::int32_t AdvanceRole = 0;
constexpr std::int32_t RightClickRole = 1;
// The video's sound is kept this far ahead of the output.
constexpr int kSoundLeadMs = 200;

// Plays the .mja motion picture of a video layer: before every render of
// the layer the frame due is decoded into the layer's surface.
class CMjaRenderHook final : public CNavarelLayer::IRenderHook {
public:
    CMjaRenderHook(std::shared_ptr<CMja> player, std::shared_ptr<ISurface> surface)
        : m_player(std::move(player)), m_surface(std::move(surface))
    {
    }
    bool Refresh() override { return m_player->Update(); }

private:
    std::shared_ptr<CMja> m_player;
    // The surface the player decodes into lives as long as the player.
    std::shared_ptr<ISurface> m_surface;
};

}  // namespace

CVideoTags::CVideoTags(
    CNavarel& engine, CGraphicContext* graphics, CSaveData& saveData, CSoundTags& sound, const CTimer& timer)
    : m_engine(engine), m_graphics(graphics), m_saveData(saveData), m_sound(sound), m_timer(timer)
{
}

CVideoTags::~CVideoTags()
{
    StopFullWindow();
    StopSound();
}

void CVideoTags::RegisterTags(CTagTable& table)
{
    table.Register("video", *this, &CVideoTags::TagVideo, {"file", "skip", "id", "loop"});
}

CVideoPlayer& CVideoTags::Player()
{
    // Made for the first video, since it needs the sound output's rate:
    // asking for it at start-up would wait for the output to open.
    if (!m_player) {
        CVideoPlayer::CSettings settings;
        settings.timing = m_timer.IsVirtual() ? CVideoStream::Timing::FrameExact : CVideoStream::Timing::RealTime;
        settings.soundRate = m_sound.GetOutput().GetSampleRate();
        m_player = std::make_unique<CVideoPlayer>(
            m_graphics->GetSurfaceFactory(), [] { return platform::CreateVideoDecoder(); }, settings);
    }
    return *m_player;
}

bool CVideoTags::IsPlaying() const
{
    return m_player && m_player->IsPlaying();
}

bool CVideoTags::TagVideo(const CScriptBlock& block, Restoring restoring)
{
    if (block.FindParam("id") == nullptr)
        return PlayFullWindow(block);
    return CreateVideoLayer(block, restoring);
}

bool CVideoTags::PlayFullWindow(const CScriptBlock& block)
{
    // A video started while another plays (from Lua) keeps the wait of the
    // first, so its end returns to the state from before both.
    if (m_engine.GetState() != CNavarel::WaitState::Video)
        m_engine.SetWaitState(CNavarel::WaitState::Video);
    StopFullWindow();
    StopSound();
    // A file that cannot be opened or decoded leaves the player stopped, so
    // the wait ends at the next frame; nothing is reported.
    if (m_graphics) {
        const std::shared_ptr<CFile> file = m_graphics->GetFileFactory()->Create();
        std::string error;
        if (!file->Open(GetTextParam(block, "file")) && !Player().Play(file, error))
            m_graphics->SetFullWindowPicture(m_player->GetPicture());
    }
    const std::string* skip = block.FindParam("skip");
    m_skip = skip != nullptr ? ReadDecimal(*skip) : static_cast<std::int32_t>(SkipSetting::ClickOrSkipping);
    return true;
}

bool CVideoTags::CreateVideoLayer(const CScriptBlock& block, Restoring restoring)
{
    if (!m_graphics)
        return false;
    const std::string& id = GetTextParam(block, "id");
    const std::string& name = GetTextParam(block, "file");
    std::shared_ptr<CFile> file = m_graphics->GetFileFactory()->Create();
    if (file->Open(name)) {
        file = m_graphics->GetFileFactory()->Create();
        if (file->Open(name + ".mja")) {
            m_engine.LogAt(CNavarel::LogError, block, "[%s file=\"%s\"] 指定されたファイルは見つかりません。",
                block.GetName().c_str(), name.c_str());
            return false;
        }
    }
    const std::shared_ptr<ISurface> surface = m_graphics->GetSurfaceFactory().Create();
    const auto player = std::make_shared<CMja>(m_timer);
    const std::string* loop = block.FindParam("loop");
    if (player->Open(surface.get(), std::move(file), loop != nullptr && *loop != "0")) {
        m_engine.LogAt(CNavarel::LogError, block, "[%s file=\"%s\"] 指定されたファイルは非対応形式です。",
            block.GetName().c_str(), name.c_str());
        return false;
    }
    const std::shared_ptr<ILayer> layer = m_graphics->GetLayerFactory().Create();
    layer->SetSurface(surface);
    layer->SetAnchorX(layer->GetWidth() / 2);
    layer->SetAnchorY(layer->GetHeight() / 2);
    // The old layer goes exactly as "lydel" removes it.
    m_engine.ExecuteBlock(CScriptBlock(CScriptBlock::Type::Tag, block.GetLine(), "lydel", {{"id", id}}), restoring);
    m_graphics->GetRoot()->SetChild(
        id, std::make_shared<CNavarelLayer>(layer, nullptr, std::make_shared<CMjaRenderHook>(player, surface)));
    if (restoring == Restoring::No)
        m_saveData.ReplaceRecipe(id, block);
    return true;
}

void CVideoTags::Update(std::uint32_t now)
{
    if (IsPlaying()) {
        if (m_player->Update(now))
            m_graphics->SetFullWindowPicture(m_player->GetPicture());
        FeedSound();
        if (!m_player->IsPlaying())
            m_graphics->SetFullWindowPicture(nullptr);
    }
    // The sound queued at the end plays out, then leaves the mixer.
    if (m_mixing && !IsPlaying() && m_voice->GetQueuedFrames() == 0)
        StopSound();
}

void CVideoTags::CheckWait()
{
    if (!IsPlaying()) {
        m_engine.EndWait();
        return;
    }
    CNavarelKeyConfig& keys = m_engine.GetKeyConfig();
    bool cut = false;
    switch (static_cast<SkipSetting>(m_skip)) {
    case SkipSetting::ClickOrSkipping: cut = keys.IsPressed(AdvanceRole) || m_engine.IsSkipping(); break;
    case SkipSetting::RightClick: cut = keys.IsPressed(RightClickRole); break;
    case SkipSetting::Nobody: break;
    }
    if (!cut)
        return;
    StopFullWindow();
    StopSound();
    m_engine.EndWait();
    m_engine.GetVariables().SetInt("s.clickskip", 1);
}

void CVideoTags::StopFullWindow()
{
    if (!IsPlaying())
        return;
    m_player->Stop();
    m_graphics->SetFullWindowPicture(nullptr);
}

void CVideoTags::FeedSound()
{
    if (!m_player->HasStarted())
        return;
    CSoundOutput& output = m_sound.GetOutput();
    if (!m_voice) {
        const int capacity = output.GetSampleRate() * kSoundLeadMs / 1000;
        m_voice = std::make_unique<CVoice>(capacity);
        m_soundBuffer.resize(static_cast<std::size_t>(capacity) * 2);
    }
    const int free = m_voice->GetFreeFrames();
    const int got = m_player->TakeSound(m_soundBuffer.data(), free);
    if (got > 0)
        m_voice->Write(m_soundBuffer.data(), got);
    m_voice->SetGain(GainFromAttenuation(AttenuationFromVolume(m_sound.GetMusicManager().GetMasterVolume())));
    if (!m_mixing && m_voice->GetQueuedFrames() > 0)
        m_mixing = !output.GetMixer().Add(*m_voice);
}

void CVideoTags::StopSound()
{
    if (!m_voice)
        return;
    if (m_mixing)
        m_sound.GetOutput().GetMixer().Remove(*m_voice);
    m_mixing = false;
    m_voice->Reset();
}

}  // namespace navarel
