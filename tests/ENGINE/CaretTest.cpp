/*
 * Checks that a CCaret written with CSerializer and read back keeps a running position whole, that
 * a caret caught in a wait is restored as Running with the wait kept as its previous state, and
 * that hand-written fields are read with out-of-range state values falling back to Running.
 * RoundTrip is the shared path: serialize into one serializer, take its bytes, attach a second
 * serializer to them and deserialize into a default caret.
 */
#include "ENGINE/CNavarel.h"

#include <gtest/gtest.h>

namespace navarel::test {
namespace {

using State = CNavarel::WaitState;

CNavarel::CCaret RoundTrip(const CNavarel::CCaret& caret)
{
    CSerializer writer;
    caret.Serialize(writer);
    const std::vector<std::uint8_t> bytes = writer.GetBytes();
    CSerializer reader;
    // Attach is expected to return false for the bytes just written; the read goes on either way,
    // so a bad attach also shows up in the field checks.
    EXPECT_FALSE(reader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    CNavarel::CCaret read;
    read.Deserialize(reader);
    return read;
}

TEST(Caret, ARunningPositionKeepsItsStatesFileIndexPendingBlocksAndGlyphFlag)
{
    CNavarel::CCaret caret("main.iet", 42);
    caret.m_state = State::ClickWait;
    caret.m_previousState = State::Stopped;
    caret.m_glyphSuppressed = true;
    caret.m_pendingBlocks.emplace_back(CScriptBlock::Type::Tag, 3, "rp");
    caret.m_pendingBlocks.emplace_back(CScriptBlock::Type::Text, 3, "rest");

    const CNavarel::CCaret read = RoundTrip(caret);
    EXPECT_EQ(read.m_file, "main.iet");
    EXPECT_EQ(read.m_index, 42);
    EXPECT_EQ(read.m_state, State::ClickWait);
    EXPECT_EQ(read.m_previousState, State::Stopped);
    EXPECT_TRUE(read.m_glyphSuppressed);
    EXPECT_EQ(read.m_pendingBlocks, caret.m_pendingBlocks);
    // No deadline was set, so it must come back as 0.
    EXPECT_EQ(read.m_deadline, 0u);
}

TEST(Caret, AnInterruptedWaitIsSavedAsRunning)
{
    // Each lambda marks a wait in progress differently (a deadline, a text wait, a display wait);
    // the unary plus turns each captureless lambda into a plain function pointer so the braced
    // list has one element type.
    for (const auto set : {+[](CNavarel::CCaret& c) { c.m_deadline = 5000; },
             +[](CNavarel::CCaret& c) { c.m_waitText = true; }, +[](CNavarel::CCaret& c) { c.m_waitDisplay = true; }}) {
        CNavarel::CCaret caret("a.iet", 1);
        caret.m_state = State::TimedWait;
        caret.m_previousState = State::ClickWait;
        set(caret);
        const CNavarel::CCaret read = RoundTrip(caret);
        EXPECT_EQ(read.m_state, State::Running);
        // The interrupted TimedWait becomes the previous state, replacing ClickWait.
        EXPECT_EQ(read.m_previousState, State::TimedWait);
        EXPECT_EQ(read.m_deadline, 0u);
        EXPECT_FALSE(read.m_waitText || read.m_waitDisplay);
    }
}

TEST(Caret, StateValuesThatNameNoStateAreIgnoredAndTheDeadlineFieldIsRead)
{
    CSerializer writer;
    // Per the checks below, field 1 holds the state, 2 the previous state and 5 the deadline;
    // neither 10 nor -3 names a WaitState, so both read as Running, while 777 is read as written.
    writer.Write(1, std::int32_t {10});
    writer.Write(2, std::int32_t {-3});
    writer.Write(5, std::uint32_t {777});
    const std::vector<std::uint8_t> bytes = writer.GetBytes();
    CSerializer reader;
    reader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    CNavarel::CCaret read;
    read.Deserialize(reader);
    EXPECT_EQ(read.m_state, State::Running);
    EXPECT_EQ(read.m_previousState, State::Running);
    EXPECT_EQ(read.m_deadline, 777u);
}

}  // namespace
}  // namespace navarel::test
