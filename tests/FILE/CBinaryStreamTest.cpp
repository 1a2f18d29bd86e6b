/*
 * Exercises CBinaryStream both as a growable write buffer and as a reader over a fixed buffer. It
 * covers writes spanning several chunks, writes and appends placed at the front, all-or-nothing
 * reads and the empty stream. Flatten turns GetMemory's result into a string and maps a null
 * result to empty.
 */
#include "FILE/CBinaryStream.h"

#include <gtest/gtest.h>

#include <string>

namespace navarel {
namespace {

std::string Flatten(CBinaryStream& stream)
{
    const auto memory = stream.GetMemory();
    if (!memory)
        return {};
    return std::string(reinterpret_cast<const char*>(memory->GetData()), memory->GetSize());
}

TEST(CBinaryStream, WritesAcrossChunksKeepOrder)
{
    CBinaryStream stream;
    std::string expected;
    // Sizes chosen to fill the first 1024-byte chunk exactly, then spill.
    for (const std::size_t size : {1000u, 24u, 1u, 3000u, 5000u, 7u}) {
        // Each piece's letter comes from the running total, so a misplaced piece changes the
        // bytes: after 1000 bytes the second piece uses 'a' + 1000 % 26, which is 'm'.
        const std::string piece(size, static_cast<char>('a' + expected.size() % 26));
        stream.Write(piece.data(), static_cast<std::uint32_t>(piece.size()));
        expected += piece;
    }
    EXPECT_EQ(stream.Tell(), expected.size());
    EXPECT_EQ(Flatten(stream), expected);
    // Flattening twice gives the same bytes: closing the last chunk drops
    // only its unused space.
    EXPECT_EQ(Flatten(stream), expected);
}

TEST(CBinaryStream, FrontWriteAndAppendPlaceBytes)
{
    CBinaryStream body;
    body.Write("body", 4);
    body.Write("HEAD", 4, CBinaryStream::Placement::AtFront);
    CBinaryStream tail;
    tail.Write("tail", 4);
    body.Append(tail);
    CBinaryStream front;
    front.Write("<", 1);
    body.Append(front, CBinaryStream::Placement::AtFront);
    body.Write("!", 1);

    // 4 bytes of body + 4 of HEAD + 4 of tail + 1 for '<' + 1 for '!' give 14.
    EXPECT_EQ(body.Tell(), 14u);
    EXPECT_EQ(Flatten(body), "<HEADbodytail!");
    // Append moves the bytes out of its argument, leaving tail at position 0 with nothing to
    // flatten.
    EXPECT_EQ(tail.Tell(), 0u);
    EXPECT_EQ(Flatten(tail), "");
}

TEST(CBinaryStream, ReadCopiesAllOrNothing)
{
    const char data[] = {1, 2, 3, 4, 5};
    CBinaryStream stream;
    stream.SetBuffer(data, sizeof data);
    char out[4] = {};
    // Read returns false on success; this read copies bytes 1, 2 and 3, so out[2] holds 3.
    EXPECT_FALSE(stream.Read(out, 3));
    EXPECT_EQ(out[2], 3);
    // Only two bytes remain, so this read fails and, being all-or-nothing, leaves the position at
    // 3.
    EXPECT_TRUE(stream.Read(out, 3));
    EXPECT_EQ(stream.Tell(), 3u);
    EXPECT_EQ(stream.GetRemaining(), 2u);
    // Seeking past the end is accepted; the remaining count clamps to zero, so later reads fail
    // and views come back empty.
    stream.Seek(100);
    EXPECT_EQ(stream.GetRemaining(), 0u);
    EXPECT_TRUE(stream.Read(out, 1));
    EXPECT_TRUE(stream.ReadView(1).empty());
}

TEST(CBinaryStream, EmptyStreamHasNoMemory)
{
    CBinaryStream stream;
    EXPECT_EQ(stream.GetMemory(), nullptr);
    char byte = 0;
    // With no buffer at all, a one-byte read reports failure.
    EXPECT_TRUE(stream.Read(&byte, 1));
}

}  // namespace
}  // namespace navarel
