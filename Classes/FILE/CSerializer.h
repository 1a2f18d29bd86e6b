#pragma once

#include "FILE/CBinaryStream.h"

#include <any>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace navarel {

class CSerializer;

// A class that writes itself as a nested keyed record. Its field keys are
// its own: every object carries a directory of its own.
class ISerializable {
public:
    virtual ~ISerializable() = default;
    virtual void Serialize(CSerializer& archive) const = 0;
    virtual void Deserialize(CSerializer& archive) = 0;
};

// Writes and reads values of dynamic type (std::any). Each returns true when
// it handled the value's type.
class ISerializerExtension {
public:
    virtual ~ISerializerExtension() = default;
    virtual bool Write(CSerializer& archive, const std::any& value) = 0;
    virtual bool Read(CSerializer& archive, std::any& value) = 0;
};

namespace serializer_detail {
template <typename T>
concept OneByte = (std::integral<T> || std::is_enum_v<T>)&&sizeof(T) == 1;
template <typename T>
concept FourBytes = (std::integral<T> || std::is_enum_v<T> || std::same_as<T, float>)&&sizeof(T) == 4;
template <typename T>
concept Object = std::derived_from<T, ISerializable>;
template <typename T>
concept SharedObject = requires
{
    typename T::element_type;
}
&&std::same_as<T, std::shared_ptr<typename T::element_type>>&&
    std::derived_from<typename T::element_type, ISerializable>;
template <typename T>
concept Pair = requires
{
    typename T::first_type;
    typename T::second_type;
}
&&std::same_as<T, std::pair<typename T::first_type, typename T::second_type>>;
template <typename T>
concept Map = requires
{
    typename T::key_type;
    typename T::mapped_type;
}
&&!std::same_as<T, std::string>;
template <typename T>
concept Set = requires
{
    typename T::key_type;
    typename T::value_type;
}
&&std::same_as<typename T::key_type, typename T::value_type>;
template <typename T>
concept Sequence = requires(T c, typename T::value_type v)
{
    c.push_back(std::move(v));
    c.clear();
}
&&!std::same_as<T, std::string>;
}  // namespace serializer_detail

// The keyed binary archive every saved structure is written in: a directory
// of (key, offset) pairs in ascending key order, then the fields in the order
// they were written. Reading a key the directory lacks leaves the destination
// unchanged, which keeps newer fields optional in older files.
//
// Reads never go past the data: a field that does not fit in what remains is
// not read, and a container stops at the first element that does not fit.
class CSerializer {
public:
    enum class Tracking { Off, On };
    // Objects nest their own archives; this bounds how deep a file may nest
    // them so a crafted file cannot exhaust the stack.
    static constexpr int MaximumObjectDepth = 64;

    explicit CSerializer(Tracking tracking = Tracking::On) : m_tracking(tracking == Tracking::On) { }
    CSerializer(const CSerializer&) = delete;
    CSerializer& operator=(const CSerializer&) = delete;
    ~CSerializer();

    // Reads from the caller's bytes without copying them. True when the
    // directory does not fit in the data (it is then taken as empty).
    bool Attach(const void* data, std::uint32_t count);
    // Finalises (when tracking) and returns the archive's bytes; null when
    // nothing was written.
    std::shared_ptr<CBinaryStream::CMemoryInfo> GetMemory();
    std::vector<std::uint8_t> GetBytes();
    CBinaryStream& GetStream() { return m_stream; }
    void Clear();

    bool HasKey(std::uint32_t key) const { return m_directory.contains(key); }

    template <typename T> void Write(std::uint32_t key, const T& value)
    {
        RecordKey(key);
        Encode(value);
    }

    // True when the field was not read (absent key, or not enough data);
    // the destination then keeps its value.
    template <typename T> bool Read(std::uint32_t key, T& value)
    {
        if (SeekKey(key))
            return true;
        return Decode(value);
    }

    static void RegisterExtension(std::shared_ptr<ISerializerExtension> extension);
    static void UnregisterExtension(const ISerializerExtension& extension);

private:
    void RecordKey(std::uint32_t key);
    bool SeekKey(std::uint32_t key);
    void Finalise();
    bool ReadDirectory();

    void WriteRaw(const void* data, std::uint32_t count) { m_stream.Write(data, count); }
    void EncodeUInt32(std::uint32_t value);
    bool DecodeUInt32(std::uint32_t& value);
    void EncodeText(const std::string& text);
    bool DecodeText(std::string& text);
    // A 32-bit length and that many bytes, viewed in place; true, with the
    // stream back where it was, when they do not fit.
    bool DecodeLengthPrefixed(std::span<const std::uint8_t>& bytes);
    void EncodeObject(const ISerializable* object);
    bool DecodeObject(ISerializable& object);
    void EncodeDynamic(const std::any& value);
    bool DecodeDynamic(std::any& value);
    CSerializer& BeginNestedWrite();
    void EndNestedWrite();
    CSerializer* BeginNestedRead();

    template <typename T> void Encode(const T& value)
    {
        using namespace serializer_detail;
        if constexpr (std::same_as<T, bool>) {
            const std::uint8_t byte = value ? 1 : 0;
            WriteRaw(&byte, 1);
        } else if constexpr (OneByte<T>) {
            WriteRaw(&value, 1);
        } else if constexpr (FourBytes<T>) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &value, 4);
            EncodeUInt32(bits);
        } else if constexpr (std::same_as<T, std::string>) {
            EncodeText(value);
        } else if constexpr (std::same_as<T, std::any>) {
            EncodeDynamic(value);
        } else if constexpr (Object<T>) {
            EncodeObject(&value);
        } else if constexpr (SharedObject<T>) {
            EncodeObject(value.get());
        } else if constexpr (Pair<T>) {
            Encode(value.first);
            Encode(value.second);
        } else if constexpr (Map<T> || Set<T> || Sequence<T>) {
            // A map's elements are key and value pairs.
            EncodeUInt32(CheckedCount(value.size()));
            for (const auto& element : value)
                Encode(element);
        } else {
            static_assert(sizeof(T) == 0, "no archive encoding for this type");
        }
    }

    template <typename T> bool Decode(T& value)
    {
        using namespace serializer_detail;
        if constexpr (std::same_as<T, bool>) {
            std::uint8_t byte = 0;
            if (m_stream.Read(&byte, 1))
                return true;
            value = byte != 0;
            return false;
        } else if constexpr (OneByte<T>) {
            return m_stream.Read(&value, 1);
        } else if constexpr (FourBytes<T>) {
            std::uint32_t bits = 0;
            if (DecodeUInt32(bits))
                return true;
            std::memcpy(&value, &bits, 4);
            return false;
        } else if constexpr (std::same_as<T, std::string>) {
            return DecodeText(value);
        } else if constexpr (std::same_as<T, std::any>) {
            return DecodeDynamic(value);
        } else if constexpr (Object<T>) {
            return DecodeObject(value);
        } else if constexpr (SharedObject<T>) {
            if (!value)
                value = std::make_shared<typename T::element_type>();
            return DecodeObject(*value);
        } else if constexpr (Pair<T>) {
            return Decode(value.first) || Decode(value.second);
        } else if constexpr (Map<T>) {
            using Entry = std::pair<typename T::key_type, typename T::mapped_type>;
            return DecodeElements<Entry>(value,
                [&value](Entry&& entry) { value.insert_or_assign(std::move(entry.first), std::move(entry.second)); });
        } else if constexpr (Set<T>) {
            using Element = typename T::value_type;
            return DecodeElements<Element>(value, [&value](Element&& element) { value.insert(std::move(element)); });
        } else if constexpr (Sequence<T>) {
            using Element = typename T::value_type;
            return DecodeElements<Element>(value, [&value](Element&& element) { value.push_back(std::move(element)); });
        } else {
            static_assert(sizeof(T) == 0, "no archive encoding for this type");
        }
    }

    // Empties the container, then reads a count and that many elements,
    // handing each to add; true at the first that does not fit (those read
    // before it stay).
    template <typename Element, typename Container, typename Add> bool DecodeElements(Container& value, Add add)
    {
        value.clear();
        std::uint32_t count = 0;
        if (DecodeUInt32(count))
            return true;
        for (std::uint32_t i = 0; i < count; ++i) {
            Element element {};
            if (Decode(element))
                return true;
            add(std::move(element));
        }
        return false;
    }

    static std::uint32_t CheckedCount(std::size_t count);

    CBinaryStream m_stream;
    bool m_tracking = true;
    bool m_finalised = false;
    int m_depth = 0;
    std::unique_ptr<CSerializer> m_nested;
    std::map<std::uint32_t, std::uint32_t> m_directory;
};

}  // namespace navarel
