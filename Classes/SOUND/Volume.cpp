/*
 * Converts per-mille volumes to attenuation in hundredths of a decibel, and attenuation back to a
 * linear gain, with -10000 as the floor that means silence.
 */
#include "SOUND/Volume.h"

#include <cmath>

namespace navarel {

namespace {

constexpr std::int32_t kSilence = -10000;

}  // namespace

std::int32_t AttenuationFromVolume(std::int32_t volume)
{
    if (volume >= 1000) {
        return 0;
    }
    if (volume <= 0) {
        return kSilence;
    }
    return static_cast<std::int32_t>(std::trunc(std::log10(volume / 1000.0) * 20.0 * 100.0));
}

float GainFromAttenuation(std::int32_t attenuation)
{
    if (attenuation <= kSilence) {
        return 0.0f;
    }
    // This inverts the decibel formula: -602 gives 10^-0.301, about 0.5.
    return static_cast<float>(std::pow(10.0, attenuation / 2000.0));
}

}  // namespace navarel
