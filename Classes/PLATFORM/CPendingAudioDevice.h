#pragma once

#include "PLATFORM/IAudioDevice.h"

#include <functional>
#include <future>
#include <memory>

namespace navarel::platform {

// An audio device opened on a thread of its own. Finding the system's
// output can take a good part of a second (sound servers probed, one after
// the other, on a machine without any), and the window and the engine start
// meanwhile. What needs the device itself (its rate, its buffer size) waits
// for the opening; a source started before the device is open starts on it
// once it is. Used by one thread, like any device.
class CPendingAudioDevice final : public IAudioDevice {
public:
    // Opens the device; never returns null (a failed opening falls back to
    // a silent device itself).
    using Opener = std::function<std::unique_ptr<IAudioDevice>()>;

    explicit CPendingAudioDevice(Opener open);
    CPendingAudioDevice(const CPendingAudioDevice&) = delete;
    CPendingAudioDevice& operator=(const CPendingAudioDevice&) = delete;
    // Waits for an opening in progress before the device closes.
    ~CPendingAudioDevice() override;

    int GetSampleRate() const override;
    int GetBufferFrames() const override;
    void Start(IAudioSource& source) override;
    void Stop() override;
    // Takes the device once it is open, without waiting for it.
    void Poll() override;

private:
    // The open device, waiting for the opening if need be.
    IAudioDevice& Device() const;
    void TakeDevice() const;

    mutable std::future<std::unique_ptr<IAudioDevice>> m_opening;
    mutable std::unique_ptr<IAudioDevice> m_device;
    // The source started before the device was open.
    mutable IAudioSource* m_source = nullptr;
};

}  // namespace navarel::platform
