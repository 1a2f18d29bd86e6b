#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace navarel {

class ISound;

// Plays one decoder's sound. Everything runs on the main thread; Update,
// once per frame, keeps the output supplied and reports the end.
class ISoundPlayer {
public:
    using FinishHandler = std::function<void()>;

    enum class State : std::int32_t { Stopped = 0, PlayingOnce = 1, Looping = 2 };

    // Closes the player and drops the finish handler.
    virtual ~ISoundPlayer() = default;

    // Prepares output for the decoder, which must outlive the player or its
    // next Close. whole: the sound is played as one piece (effects and
    // voices); otherwise it is streamed in halves (music). True means
    // failure.
    [[nodiscard]] virtual bool Open(ISound* sound, bool whole) = 0;
    // Releases every output resource; the player is as new.
    virtual void Close() = 0;
    // Refills the output and detects the end; runs the finish handler when a
    // sound played once has ended.
    virtual void Update() = 0;
    // Starts from the first sample; true means failure.
    [[nodiscard]] virtual bool Play(bool loop) = 0;
    // Stops and rewinds; the state becomes Stopped.
    virtual void Stop() = 0;
    virtual State GetState() const = 0;
    // The last volume set, 0 to 1000.
    virtual std::int32_t GetVolume() const = 0;
    virtual FinishHandler GetOnFinish() const = 0;
    // Stores the volume clamped to 0 to 1000 and applies its attenuation.
    virtual void SetVolume(std::int32_t volume) = 0;
    // Called when a sound played once ends; never for a looping one.
    virtual void SetOnFinish(FinishHandler handler) = 0;
    virtual void ClearOnFinish() = 0;
};

// Makes players for one output.
class ISoundPlayerFactory {
public:
    virtual ~ISoundPlayerFactory() = default;
    virtual std::unique_ptr<ISoundPlayer> Create() = 0;
};

}  // namespace navarel
