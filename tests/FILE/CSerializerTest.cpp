/*
 * Checks the keyed binary archive end to end: values written under integer keys by one CSerializer
 * come back from another CSerializer that attaches to its bytes, in any read order. The expected
 * bytes show the layout. A little-endian 32-bit entry count comes first, then (key, offset) pairs
 * sorted by key, with offsets counted from the archive start, then the data. Key 0 gets no entry
 * and is read at the stream's current position. Attach and Read return false on success and true
 * on failure. Extensions live in a registry shared by every CSerializer, so the test that adds one
 * removes it again.
 */
#include "FILE/CSerializer.h"

#include <gtest/gtest.h>

#include <deque>
#include <list>
#include <set>
#include <string>
#include <vector>

namespace navarel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each word becomes four bytes, lowest first, so {0x7F} gives 7F 00 00 00 and {2, 9} gives eight
// bytes.
Bytes LittleEndian(std::initializer_list<std::uint32_t> words)
{
    Bytes bytes;
    for (const std::uint32_t word : words) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    }
    return bytes;
}

// Serialize and Deserialize use the same three keys, which is what lets Read find each field in
// the record's own directory.
struct Point : ISerializable {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::string label;
    void Serialize(CSerializer& archive) const override
    {
        archive.Write(1, x);
        archive.Write(2, y);
        archive.Write(3, label);
    }
    void Deserialize(CSerializer& archive) override
    {
        archive.Read(1, x);
        archive.Read(2, y);
        archive.Read(3, label);
    }
};

// A newer version of Point with a field the older reader does not know.
struct PointWithColour : Point {
    std::uint32_t colour = 0;
    // Adds key 7, which Point::Deserialize never asks for, to the same nested record as Point's
    // keys.
    void Serialize(CSerializer& archive) const override
    {
        archive.Write(7, colour);
        Point::Serialize(archive);
    }
};

// A record that nests records of its own kind, like variable scopes do.
struct Tree : ISerializable {
    std::vector<std::shared_ptr<Tree>> children;
    // Each child is written through its shared_ptr as a nested record, so the archive nests as
    // deep as the tree.
    void Serialize(CSerializer& archive) const override { archive.Write(1, children); }
    void Deserialize(CSerializer& archive) override { archive.Read(1, children); }
};

TEST(CSerializer, EmptyArchiveIsFourZeroBytes)
{
    CSerializer archive;
    // An empty string is only its zero length word, and key 0 adds no directory entry, so the
    // archive is the entry count 0 followed by that length 0.
    archive.Write(0, std::string());
    EXPECT_EQ(archive.GetBytes(), LittleEndian({0, 0}));
}

TEST(CSerializer, DirectoryOffsetsCountFromArchiveStart)
{
    CSerializer archive;
    archive.Write(9, std::int32_t {-2});
    archive.Write(2, std::uint8_t {0x7F});
    archive.Write(9, std::int32_t {5});  // a key written twice keeps its last offset
    // Two entries sorted by key: 4 count bytes plus 16 entry bytes put the data at 20. The -2 sits
    // at 20, 0x7F at 24 and 5 at 25, so key 2 maps to 24 and key 9 to its second write at 25,
    // while the first -2 stays unreferenced in the data.
    Bytes expected = LittleEndian({2, 2, 4 + 16 + 4, 9, 4 + 16 + 5, 0xFFFFFFFE});
    expected.push_back(0x7F);
    const Bytes five = LittleEndian({5});
    expected.insert(expected.end(), five.begin(), five.end());
    EXPECT_EQ(archive.GetBytes(), expected);
}

TEST(CSerializer, RoundTripsEveryKind)
{
    CSerializer writer;
    Point point;
    point.x = -7;
    point.y = 1 << 30;
    point.label = "\x82\xA0\x5C";  // Shift_JIS bytes are stored untouched
    const std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> windows = {{"b", {1, 2}}, {"a", {3, 4}}};
    writer.Write(1, true);
    writer.Write(2, 'z');
    writer.Write(3, 2.5f);
    writer.Write(4, std::string("text"));
    writer.Write(5, std::vector<std::int32_t> {3, 1, 2});
    writer.Write(6, std::list<std::string> {"x", ""});
    writer.Write(7, std::deque<bool> {true, false});
    writer.Write(8, std::set<std::uint32_t> {9, 8});
    writer.Write(10, windows);
    writer.Write(11, point);
    // Read fills the empty shared_ptr below with a new Point.
    writer.Write(12, std::make_shared<Point>(point));
    const Bytes bytes = writer.GetBytes();

    CSerializer reader;
    ASSERT_FALSE(reader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    bool flag = false;
    char character = 0;
    float number = 0;
    std::string text;
    // Starts non-empty to show that Read replaces a container's content instead of appending to
    // it.
    std::vector<std::int32_t> integers {99};
    std::list<std::string> texts;
    std::deque<bool> flags;
    std::set<std::uint32_t> keys;
    std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> readWindows;
    Point readPoint;
    std::shared_ptr<Point> sharedPoint;
    // Keys are read in another order than written: the directory finds them.
    EXPECT_FALSE(reader.Read(12, sharedPoint));
    EXPECT_FALSE(reader.Read(10, readWindows));
    EXPECT_FALSE(reader.Read(1, flag));
    EXPECT_FALSE(reader.Read(2, character));
    EXPECT_FALSE(reader.Read(3, number));
    EXPECT_FALSE(reader.Read(4, text));
    EXPECT_FALSE(reader.Read(5, integers));
    EXPECT_FALSE(reader.Read(6, texts));
    EXPECT_FALSE(reader.Read(7, flags));
    EXPECT_FALSE(reader.Read(8, keys));
    EXPECT_FALSE(reader.Read(11, readPoint));

    EXPECT_TRUE(flag);
    EXPECT_EQ(character, 'z');
    EXPECT_EQ(number, 2.5f);
    EXPECT_EQ(text, "text");
    EXPECT_EQ(integers, (std::vector<std::int32_t> {3, 1, 2}));
    EXPECT_EQ(texts, (std::list<std::string> {"x", ""}));
    EXPECT_EQ(flags, (std::deque<bool> {true, false}));
    EXPECT_EQ(keys, (std::set<std::uint32_t> {8, 9}));
    EXPECT_EQ(readWindows, windows);
    for (const Point* read : {&readPoint, sharedPoint.get()}) {
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->x, -7);
        EXPECT_EQ(read->y, 1 << 30);
        EXPECT_EQ(read->label, point.label);
    }
}

TEST(CSerializer, AbsentFieldsKeepTheirValue)
{
    CSerializer writer;
    writer.Write(1, std::int32_t {1});
    writer.Write(0, std::string());  // an empty text is its 4-byte length only
    const Bytes bytes = writer.GetBytes();
    ASSERT_EQ(bytes.size(), 4u + 8u + 4u + 4u);

    CSerializer reader;
    reader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    std::int32_t missing = 42;
    // Key 2 was never written: Read reports true and leaves 42 alone.
    EXPECT_TRUE(reader.Read(2, missing));
    EXPECT_EQ(missing, 42);
    std::int32_t one = 0;
    std::string empty = "unchanged";
    // After key 1 the stream stands just past its integer, where key 0's empty string was written,
    // so the key-0 read finds length 0 and empties the string.
    EXPECT_FALSE(reader.Read(1, one));
    EXPECT_FALSE(reader.Read(0, empty));
    EXPECT_EQ(empty, "");
    std::int32_t pastEnd = 7;
    // The stream is now at the end of the 20 bytes, so another key-0 read fails and 7 is kept.
    EXPECT_TRUE(reader.Read(0, pastEnd));
    EXPECT_EQ(pastEnd, 7);
}

TEST(CSerializer, OlderReaderSkipsNewerFields)
{
    PointWithColour newer;
    newer.x = 3;
    newer.colour = 0xFF00FF;
    newer.label = "new";
    CSerializer writer;
    // Serialize is virtual, so the cast still runs the PointWithColour override and the nested
    // record carries key 7.
    writer.Write(1, static_cast<const Point&>(newer));
    writer.Write(2, std::int32_t {77});
    const Bytes bytes = writer.GetBytes();

    CSerializer reader;
    reader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    Point older;
    std::int32_t after = 0;
    // The older reader ignores key 7, and the outer key 2 is still found afterwards, so the
    // unknown field did not disturb the outer record.
    EXPECT_FALSE(reader.Read(1, older));
    EXPECT_FALSE(reader.Read(2, after));
    EXPECT_EQ(older.x, 3);
    EXPECT_EQ(older.label, "new");
    EXPECT_EQ(after, 77);
}

TEST(CSerializer, LyingLengthsReadNothingAndAllocateNothing)
{
    // Every body follows an entry count of 0, so each read uses key 0 at offset 4, just past the
    // empty directory.
    auto attach = [](CSerializer& reader, Bytes& bytes, const Bytes& body) {
        bytes = LittleEndian({0});
        bytes.insert(bytes.end(), body.begin(), body.end());
        reader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    };
    Bytes bytes;
    {
        CSerializer reader;
        // A string length of 0xFFFFFFF0 against the 4 bytes after it: the read fails, the string
        // keeps its value and the position stays at 4.
        attach(reader, bytes, LittleEndian({0xFFFFFFF0, 0x41414141}));
        std::string text = "kept";
        EXPECT_TRUE(reader.Read(0, text));
        EXPECT_EQ(text, "kept");
        EXPECT_EQ(reader.GetStream().Tell(), 4u) << "a failed read does not move";
    }
    {
        CSerializer reader;
        // A count of 0xFFFFFFFF strings, but only one string of length 1 follows: the read fails
        // after that element, the old content is already gone and the element read is kept.
        attach(reader, bytes, LittleEndian({0xFFFFFFFF, 1, 0x41}));
        std::vector<std::string> texts {"old"};
        EXPECT_TRUE(reader.Read(0, texts));
        EXPECT_EQ(texts, std::vector<std::string> {"\x41"});
    }
    {
        CSerializer reader;
        // A first word of 0x7FFFFFFF for the nested record, far more than the 4 bytes left: the
        // record is not read and x keeps 5.
        attach(reader, bytes, LittleEndian({0x7FFFFFFF, 0}));
        Point point;
        point.x = 5;
        EXPECT_TRUE(reader.Read(0, point));
        EXPECT_EQ(point.x, 5);
    }
}

TEST(CSerializer, NestedContainersStopAtTheFirstMissingCount)
{
    // Four billion inner vectors announced, none present: reading must stop
    // at once instead of creating empty vectors until memory runs out.
    const Bytes bytes = LittleEndian({0, 0xFFFFFFFF});
    CSerializer reader;
    reader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    std::vector<std::vector<std::int32_t>> nested;
    // The outer count 0xFFFFFFFF is followed by nothing, so the first inner count is missing and
    // reading stops without adding any element.
    EXPECT_TRUE(reader.Read(0, nested));
    EXPECT_TRUE(nested.empty());
}

TEST(CSerializer, DirectoryLargerThanDataIsRejected)
{
    // The header claims 0x10000000 entries, about 2 GiB of 8-byte pairs, against 12 bytes: Attach
    // refuses the data and no key is found.
    const Bytes bytes = LittleEndian({0x10000000, 1, 4});
    CSerializer reader;
    EXPECT_TRUE(reader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    EXPECT_FALSE(reader.HasKey(1));
}

TEST(CSerializer, DeepObjectNestingIsBounded)
{
    // Build a chain deeper than any real save file nests.
    auto root = std::make_shared<Tree>();
    Tree* leaf = root.get();
    // Builds MaximumObjectDepth + 10 levels of children below the root.
    for (int depth = 0; depth < CSerializer::MaximumObjectDepth + 10; ++depth) {
        leaf->children.push_back(std::make_shared<Tree>());
        leaf = leaf->children.back().get();
    }
    CSerializer writer;
    writer.Write(1, *root);
    const Bytes bytes = writer.GetBytes();

    CSerializer reader;
    reader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    Tree read;
    // The read still succeeds but stops descending: the chain read back holds MaximumObjectDepth
    // nodes counting read itself, so depth, which counts links, is MaximumObjectDepth - 1.
    EXPECT_FALSE(reader.Read(1, read));
    int depth = 0;
    for (const Tree* node = &read; !node->children.empty(); node = node->children.front().get())
        ++depth;
    EXPECT_EQ(depth, CSerializer::MaximumObjectDepth - 1);
}

TEST(CSerializer, DynamicValuesGoThroughTheFirstAcceptingExtension)
{
    struct IntegerExtension : ISerializerExtension {
        // Accepts only int32 values; returning false declines any other type.
        bool Write(CSerializer& archive, const std::any& value) override
        {
            if (value.type() != typeid(std::int32_t))
                return false;
            archive.Write(1, std::any_cast<std::int32_t>(value));
            return true;
        }
        bool Read(CSerializer& archive, std::any& value) override
        {
            std::int32_t integer = 0;
            // Read returns true on failure, so a missing key 1 declines the value.
            if (archive.Read(1, integer))
                return false;
            value = integer;
            return true;
        }
    };
    const auto extension = std::make_shared<IntegerExtension>();
    // The registry outlives every CSerializer object, so this extension must be unregistered
    // before the test ends.
    CSerializer::RegisterExtension(extension);
    CSerializer writer;
    writer.Write(1, std::any(std::int32_t {1234}));
    // No registered extension accepts a string; reading key 2 back still succeeds and leaves the
    // any empty.
    writer.Write(2, std::any(std::string("no extension takes this")));
    const Bytes bytes = writer.GetBytes();
    CSerializer::UnregisterExtension(*extension);
    // The extension is taken out and registered again between writing and reading.
    CSerializer::RegisterExtension(extension);

    CSerializer reader;
    reader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    std::any integer;
    std::any unknown;
    EXPECT_FALSE(reader.Read(1, integer));
    EXPECT_FALSE(reader.Read(2, unknown));
    // Unregistered before the assertions, so a failing ASSERT_EQ cannot leave the extension
    // registered for later tests.
    CSerializer::UnregisterExtension(*extension);
    ASSERT_EQ(integer.type(), typeid(std::int32_t));
    EXPECT_EQ(std::any_cast<std::int32_t>(integer), 1234);
    EXPECT_FALSE(unknown.has_value());
}

}  // namespace
}  // namespace navarel
