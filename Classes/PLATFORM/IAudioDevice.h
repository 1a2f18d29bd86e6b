#pragma once

#include <cstdint>

namespace navarel::platform {

// Produces the sound an audio device plays. Render runs on the device's own
// thread (or on the caller's, for devices driven by the caller), so it must
// not allocate, wait for other threads beyond a short lock, or touch files.
class IAudioSource {
public:
    virtual ~IAudioSource() = default;
    // Fills count frames of interleaved stereo 32-bit float samples.
    virtual void Render(float* frames, int count) = 0;
};

// One output stream of stereo 32-bit float samples at the device's rate.
class IAudioDevice {
public:
    virtual ~IAudioDevice() = default;

    // Frames per second the source must produce.
    virtual int GetSampleRate() const = 0;
    // The most frames one Render call asks for.
    virtual int GetBufferFrames() const = 0;

    // Starts pulling from the source, which must outlive the device or the
    // next Stop. Starting again replaces the source.
    virtual void Start(IAudioSource& source) = 0;
    // Stops pulling; when it returns, Render is not running and will not run.
    virtual void Stop() = 0;
    // Called once per frame on the main thread; devices without a thread of
    // their own render the time that has passed here.
    virtual void Poll() = 0;
};

}  // namespace navarel::platform
