/*
 * Forwards the device calls to a device that an asynchronous task opens. Until the task finishes,
 * a started source is kept in m_source and started on the device once the device is taken. Poll
 * takes the device without blocking; asking for the rate or buffer size takes it by waiting.
 */
#include "PLATFORM/CPendingAudioDevice.h"

#include <chrono>

namespace navarel::platform {

CPendingAudioDevice::CPendingAudioDevice(Opener open) : m_opening(std::async(std::launch::async, std::move(open)))
{
}

CPendingAudioDevice::~CPendingAudioDevice()
{
    // After get() has taken the device the future is no longer valid, so there is nothing to wait
    // for.
    if (m_opening.valid())
        m_opening.wait();
}

void CPendingAudioDevice::TakeDevice() const
{
    // get() can succeed only once; Device and Poll call this only while m_device is empty, which
    // keeps it that way.
    m_device = m_opening.get();
    if (m_source != nullptr)
        m_device->Start(*m_source);
    m_source = nullptr;
}

IAudioDevice& CPendingAudioDevice::Device() const
{
    if (!m_device)
        TakeDevice();
    return *m_device;
}

int CPendingAudioDevice::GetSampleRate() const
{
    return Device().GetSampleRate();
}

int CPendingAudioDevice::GetBufferFrames() const
{
    return Device().GetBufferFrames();
}

void CPendingAudioDevice::Start(IAudioSource& source)
{
    if (m_device)
        m_device->Start(source);
    else
        m_source = &source;
}

void CPendingAudioDevice::Stop()
{
    if (m_device)
        m_device->Stop();
    else
        m_source = nullptr;
}

void CPendingAudioDevice::Poll()
{
    if (!m_device && m_opening.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        TakeDevice();
    if (m_device)
        m_device->Poll();
}

}  // namespace navarel::platform
