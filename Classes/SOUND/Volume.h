#pragma once

#include <cstdint>

namespace navarel {

// Volumes are per mille: 1000 is full level, 0 silence.

// The attenuation of a volume in hundredths of a decibel: 0 at 1000 and
// above, -10000 (silence) at 0 and below, else 2000 * log10(volume / 1000)
// truncated toward zero, so 500 gives -602.
std::int32_t AttenuationFromVolume(std::int32_t volume);

// The linear factor of an attenuation; exactly 0 at -10000 and below.
float GainFromAttenuation(std::int32_t attenuation);

// The volume a player receives for a sound's own volume within a master
// volume.
constexpr std::int32_t ScaleVolume(std::int32_t volume, std::int32_t master)
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(volume) * master / 1000);
}

}  // namespace navarel
