// Decodes arbitrary bytes as the sound file "fuzz.wav": the WAVE loader by
// extension, then every loader on the same open file.
#include "SoundLoaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    navarel::fuzz::FuzzSoundLoad("fuzz.wav", data, size);
    return 0;
}
