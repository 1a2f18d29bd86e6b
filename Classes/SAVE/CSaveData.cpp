#include "SAVE/CSaveData.h"

#include "FILE/CSerializer.h"
#include "SAVE/SaveFile.h"
#include "VARIABLE/CNavarelVariables.h"

namespace navarel {

namespace {

// Field keys of the global and system records.
enum : std::uint32_t { GlobalReadMarksKey = 1, GlobalVariablesKey = 2 };
enum : std::uint32_t { SystemVariablesKey = 1 };

}  // namespace

void CSaveData::SaveGlobal(Write global)
{
    // Both flags are taken even when the write is forced, so that a change
    // already written is not written again.
    const bool globalChanged = m_variables.TakeGlobalChanged();
    if (global == Write::Always || globalChanged) {
        CSerializer archive;
        archive.Write(GlobalReadMarksKey, m_readMarks);
        m_variables.WriteByPrefix(archive, "g.", GlobalVariablesKey);
        WriteSaveFile(GlobalFileName, SaveFileKind::Global, archive);
    }
    if (m_variables.TakeSystemChanged()) {
        CSerializer archive;
        m_variables.WriteByPrefix(archive, "s.", SystemVariablesKey);
        WriteSaveFile(SystemFileName, SaveFileKind::System, archive);
    }
}

bool CSaveData::ReadFile(std::string_view fileName)
{
    CSaveFileContent content;
    return ReadSaveFile(fileName, content) || ApplyRecord(content);
}

bool CSaveData::ReadRecord(std::vector<std::uint8_t> bytes)
{
    CSaveFileContent content;
    return ParseSaveFile(std::move(bytes), content) || ApplyRecord(content);
}

bool CSaveData::ApplyRecord(const CSaveFileContent& content)
{
    if (content.m_kind == static_cast<std::uint8_t>(SaveFileKind::Slot))
        return true;
    m_loadedVersion = content.m_version;

    CSerializer archive;
    // An archive whose directory does not fit is read as an empty record.
    archive.Attach(content.m_bytes.data() + content.m_archiveOffset,
        static_cast<std::uint32_t>(content.m_bytes.size() - content.m_archiveOffset));
    switch (content.m_kind) {
    case static_cast<std::uint8_t>(SaveFileKind::Global):
        m_readMarks.clear();
        archive.Read(GlobalReadMarksKey, m_readMarks);
        m_variables.ReadByPrefix(archive, GlobalVariablesKey);
        break;
    case static_cast<std::uint8_t>(SaveFileKind::System):
        m_variables.ReadByPrefix(archive, SystemVariablesKey);
        break;
    default:
        break;
    }
    return false;
}

}  // namespace navarel
