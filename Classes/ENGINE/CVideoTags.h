#pragma once

#include "ENGINE/TagHandler.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace navarel {

class CGraphicContext;
class CNavarel;
class CSaveData;
class CSoundTags;
class CTagTable;
class CTimer;
class CVideoPlayer;
class CVoice;

// The "video" tag. Without id it plays a video file over the whole window
// while the interpreter waits (the video wait), with its sound on the sound
// output at the music's master volume; the skip setting says who may cut it
// short. With id it makes the layer id a video layer: an image layer showing
// an .mja motion picture, refreshed before every render, kept in the save
// data as its recipe and started again from its first frame when a game is
// loaded.
class CVideoTags {
public:
    // Who may cut a full-window video short.
    enum class SkipSetting : std::int32_t { Nobody = 0, ClickOrSkipping = 1, RightClick = 2 };

    // The graphics context is null when no drawing back end could be set up;
    // videos then end at once and video layers are not made. Everything
    // given outlives the topic; the timer drives the motion pictures, and on
    // a virtual clock full-window videos show exactly the picture due at
    // each frame.
    CVideoTags(
        CNavarel& engine, CGraphicContext* graphics, CSaveData& saveData, CSoundTags& sound, const CTimer& timer);
    CVideoTags(const CVideoTags&) = delete;
    CVideoTags& operator=(const CVideoTags&) = delete;
    // Stops the video and takes its sound off the mixer.
    ~CVideoTags();

    void RegisterTags(CTagTable& table);

    bool IsPlaying() const;
    // The value the last full-window "video" gave (0 when none ran yet).
    std::int32_t GetSkipSetting() const { return m_skip; }

    // Once per frame at frame time now, after the sound's update: the
    // video's clock, its picture and its sound.
    void Update(std::uint32_t now);
    // The interpreter's video wait: ends it when the video is over, or cuts
    // the video short (and sets "s.clickskip") when the skip setting allows
    // the input of this frame to.
    void CheckWait();

private:
    bool TagVideo(const CScriptBlock& block, Restoring restoring);
    bool PlayFullWindow(const CScriptBlock& block);
    CVideoPlayer& Player();
    bool CreateVideoLayer(const CScriptBlock& block, Restoring restoring);
    void StopFullWindow();
    // Tops the sound queue of the mixer up from the video.
    void FeedSound();
    void StopSound();

    CNavarel& m_engine;
    CGraphicContext* m_graphics = nullptr;
    CSaveData& m_saveData;
    CSoundTags& m_sound;
    const CTimer& m_timer;
    std::unique_ptr<CVideoPlayer> m_player;
    std::unique_ptr<CVoice> m_voice;
    bool m_mixing = false;
    std::vector<float> m_soundBuffer;
    std::int32_t m_skip = 0;
};

}  // namespace navarel
