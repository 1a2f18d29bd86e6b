#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

class CNavarelVariables;
struct CSaveFileContent;

// Script file name to the indices of its blocks executed at least once.
using CReadMarks = std::map<std::string, std::set<std::int32_t>, std::less<>>;

// The engine's persistent records: the global file "saveg.dat" (read marks
// and "g." variables) and the system file "system.dat" ("s." variables),
// both in the save folder. The engine owns this object; it borrows the
// engine's read marks and variable store, which outlive it.
class CSaveData {
public:
    static constexpr std::string_view GlobalFileName = "saveg.dat";
    static constexpr std::string_view SystemFileName = "system.dat";

    enum class Write { IfChanged, Always };

    CSaveData(CReadMarks& readMarks, CNavarelVariables& variables) : m_readMarks(readMarks), m_variables(variables) {}

    // The version of the last file read; 0 before any.
    std::uint32_t GetLoadedVersion() const { return m_loadedVersion; }

    // Writes "saveg.dat" when asked to always or when a "g." variable changed
    // since the last write, then "system.dat" when an "s." variable changed.
    // A file that cannot be written is skipped silently.
    void SaveGlobal(Write global);
    // Reads a persistent file of the save folder and applies its record:
    // the global kind replaces the read marks and adds or overwrites "g."
    // variables, the system kind adds or overwrites "s." variables, other
    // kinds read nothing. True on failure (missing, short, foreign or
    // wrong-version file, or a save slot, which this engine cannot restore
    // yet); nothing changes then.
    bool ReadFile(std::string_view fileName);
    // The same for the bytes of a whole file already in memory.
    bool ReadRecord(std::vector<std::uint8_t> bytes);

private:
    bool ApplyRecord(const CSaveFileContent& content);

    CReadMarks& m_readMarks;
    CNavarelVariables& m_variables;
    std::uint32_t m_loadedVersion = 0;
};

}  // namespace navarel
