/*
 * Writes and reads the keyed archive. While writing, RecordKey notes each key's offset in the
 * body, and Finalise puts a directory (entry count, then key and offset pairs) in front of the
 * body, shifting every offset by the header's size. While reading, Attach parses that directory
 * and SeekKey jumps to a key's offset before its field is decoded. Objects and dynamic values go
 * through one reused nested serializer: its finalised bytes are appended after a 32-bit length,
 * and on reading it is attached to that span in place. Each level owns one nested serializer, so a
 * child read must be finished before its parent begins the next nested read.
 */
#include "FILE/CSerializer.h"

#include "FILE/LittleEndian.h"
#include "NavarelAssert.h"

#include <algorithm>
#include <limits>

namespace navarel {

namespace {

std::vector<std::shared_ptr<ISerializerExtension>>& GetExtensions()
{
    // A function-local static, so the registry exists on first use whatever the static
    // initialisation order; it is shared by every serializer of the process.
    static std::vector<std::shared_ptr<ISerializerExtension>> extensions;
    return extensions;
}

}  // namespace

CSerializer::~CSerializer() = default;

void CSerializer::RegisterExtension(std::shared_ptr<ISerializerExtension> extension)
{
    GetExtensions().push_back(std::move(extension));
}

void CSerializer::UnregisterExtension(const ISerializerExtension& extension)
{
    auto& extensions = GetExtensions();
    // Matches by the address of the extension object, so every registration of that same object is
    // removed.
    std::erase_if(extensions, [&](const auto& registered) { return registered.get() == &extension; });
}

std::uint32_t CSerializer::CheckedCount(std::size_t count)
{
    // Counts and lengths are stored as 32 bits, so a larger size is asserted against instead of
    // being silently truncated.
    NAVAREL_ASSERT(count <= std::numeric_limits<std::uint32_t>::max());
    return static_cast<std::uint32_t>(count);
}

void CSerializer::Clear()
{
    m_stream.Clear();
    m_directory.clear();
    // Resetting the flag lets the archive be written and finalised again after a Clear.
    m_finalised = false;
}

bool CSerializer::Attach(const void* data, std::uint32_t count)
{
    Clear();
    m_stream.SetBuffer(data, count);
    // An untracked archive has no directory, so its fields are read in order from the first byte.
    return m_tracking ? ReadDirectory() : false;
}

bool CSerializer::ReadDirectory()
{
    std::uint32_t entries = 0;
    if (DecodeUInt32(entries))
        return true;
    // Each entry takes 8 bytes, so with 100 bytes left at most 12 entries can be real; a larger
    // count is rejected and the directory stays empty from Clear.
    if (entries > m_stream.GetRemaining() / 8)
        return true;
    for (std::uint32_t i = 0; i < entries; ++i) {
        std::uint32_t key = 0;
        std::uint32_t offset = 0;
        // The bound above guarantees that both reads fit, so their results need no check.
        DecodeUInt32(key);
        DecodeUInt32(offset);
        m_directory[key] = offset;
    }
    return false;
}

std::shared_ptr<CBinaryStream::CMemoryInfo> CSerializer::GetMemory()
{
    // Finalising here makes the returned memory begin with the directory; m_finalised keeps
    // repeated calls from adding a second header.
    if (m_tracking)
        Finalise();
    return m_stream.GetMemory();
}

std::vector<std::uint8_t> CSerializer::GetBytes()
{
    const auto memory = GetMemory();
    if (!memory)
        return {};
    const auto bytes = memory->GetBytes();
    return {bytes.begin(), bytes.end()};
}

void CSerializer::Finalise()
{
    if (m_finalised)
        return;
    m_finalised = true;
    // The header holds a 4-byte count plus 8 bytes per key. With 3 keys it is 28 bytes, so a field
    // recorded at body offset 10 is stored as 38, its offset in the final bytes.
    const auto headerSize = 4 + 8 * static_cast<std::uint64_t>(m_directory.size());
    NAVAREL_ASSERT(headerSize + m_stream.Tell() <= std::numeric_limits<std::uint32_t>::max());
    // The header is built untracked so that writing it records no keys; it is then placed in front
    // of the body.
    CSerializer header(Tracking::Off);
    header.EncodeUInt32(CheckedCount(m_directory.size()));
    for (const auto& [key, offset] : m_directory) {
        header.EncodeUInt32(key);
        header.EncodeUInt32(offset + static_cast<std::uint32_t>(headerSize));
    }
    m_stream.Append(header.m_stream, CBinaryStream::Placement::AtFront);
}

void CSerializer::RecordKey(std::uint32_t key)
{
    // Key 0 is never recorded, so it writes an unkeyed field at the current position; writing a
    // key twice keeps the later offset.
    if (m_tracking && key != 0)
        m_directory[key] = m_stream.Tell();
}

bool CSerializer::SeekKey(std::uint32_t key)
{
    // Untracked archives and key 0 read at the current position, in sequence.
    if (!m_tracking || key == 0)
        return false;
    const auto entry = m_directory.find(key);
    // An unknown key reports failure without moving the stream, so the destination keeps its
    // value.
    if (entry == m_directory.end())
        return true;
    m_stream.Seek(entry->second);
    return false;
}

void CSerializer::EncodeUInt32(std::uint32_t value)
{
    // The byte order is little-endian whatever the host's order.
    const auto bytes = StoreLittleEndian32(value);
    WriteRaw(bytes.data(), 4);
}

bool CSerializer::DecodeUInt32(std::uint32_t& value)
{
    std::uint8_t bytes[4];
    if (m_stream.Read(bytes, 4))
        return true;
    value = LoadLittleEndian32(bytes);
    return false;
}

void CSerializer::EncodeText(const std::string& text)
{
    const std::uint32_t length = CheckedCount(text.size());
    EncodeUInt32(length);
    WriteRaw(text.data(), length);
}

bool CSerializer::DecodeLengthPrefixed(std::span<const std::uint8_t>& bytes)
{
    // The start is kept so that a length which overruns the data leaves the stream where it was.
    const std::uint32_t start = m_stream.Tell();
    std::uint32_t length = 0;
    if (DecodeUInt32(length))
        return true;
    // For example, a length of 20 with 12 bytes left fails and seeks back before the length field.
    if (length > m_stream.GetRemaining()) {
        m_stream.Seek(start);
        return true;
    }
    // The view points into the attached bytes without copying, so it is valid only as long as they
    // are.
    bytes = m_stream.ReadView(length);
    return false;
}

bool CSerializer::DecodeText(std::string& text)
{
    std::span<const std::uint8_t> bytes;
    if (DecodeLengthPrefixed(bytes))
        return true;
    text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return false;
}

CSerializer& CSerializer::BeginNestedWrite()
{
    if (!m_nested)
        m_nested = std::make_unique<CSerializer>(Tracking::On);
    // The one nested serializer is reused, so clearing it drops what the previous object wrote.
    m_nested->Clear();
    return *m_nested;
}

void CSerializer::EndNestedWrite()
{
    // Finalising first makes the length written next include the nested directory, which is what
    // BeginNestedRead expects to find.
    m_nested->Finalise();
    EncodeUInt32(m_nested->m_stream.Tell());
    m_stream.Append(m_nested->m_stream);
    m_nested->Clear();
}

CSerializer* CSerializer::BeginNestedRead()
{
    // Past the depth limit the read fails without consuming any bytes.
    if (m_depth >= MaximumObjectDepth)
        return nullptr;
    std::span<const std::uint8_t> bytes;
    if (DecodeLengthPrefixed(bytes))
        return nullptr;
    if (!m_nested)
        m_nested = std::make_unique<CSerializer>(Tracking::On);
    m_nested->m_depth = m_depth + 1;
    // If the child's directory does not fit it stays empty, so every keyed read from it reports
    // the field as absent.
    m_nested->Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return m_nested.get();
}

void CSerializer::EncodeObject(const ISerializable* object)
{
    CSerializer& nested = BeginNestedWrite();
    // A null object still writes an empty record: a length of 4 and then a directory count of 0.
    if (object)
        object->Serialize(nested);
    EndNestedWrite();
}

bool CSerializer::DecodeObject(ISerializable& object)
{
    CSerializer* nested = BeginNestedRead();
    if (!nested)
        return true;
    object.Deserialize(*nested);
    return false;
}

void CSerializer::EncodeDynamic(const std::any& value)
{
    CSerializer& nested = BeginNestedWrite();
    for (const auto& extension : GetExtensions()) {
        // The first extension that reports handling the value stops the search; if none does, an
        // empty record is still written so the reader stays in step.
        if (extension->Write(nested, value))
            break;
    }
    EndNestedWrite();
}

bool CSerializer::DecodeDynamic(std::any& value)
{
    CSerializer* nested = BeginNestedRead();
    if (!nested)
        return true;
    for (const auto& extension : GetExtensions()) {
        if (extension->Read(*nested, value))
            break;
    }
    // The parent has already moved past the whole record, so this reports success even when no
    // extension handled the value.
    return false;
}

}  // namespace navarel
