// Decodes arbitrary bytes as the sound file "fuzz.ogg": the Vorbis loader by
// extension, then every loader on the same open file.
#include "SoundLoaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    navarel::fuzz::FuzzSoundLoad("fuzz.ogg", data, size);
    return 0;
}
