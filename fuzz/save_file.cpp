// The persistent files as the engine reads them at boot: the container
// header, then the global or system record applied to read marks and
// variables. Any input must be refused or read without a crash, a hang or an
// allocation the bytes do not justify.
#include "SAVE/CSaveData.h"
#include "VARIABLE/CNavarelVariables.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    navarel::CReadMarks readMarks;
    navarel::CNavarelVariables variables;
    navarel::CSaveData saveData({}, readMarks, variables);
    (void)saveData.ReadRecord(std::vector<std::uint8_t>(data, data + size));
    return 0;
}
