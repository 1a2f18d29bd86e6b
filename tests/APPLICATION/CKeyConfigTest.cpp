/*
 * Checks how CNavarelKeyConfig maps numbered roles to sets of keys and wheel notches, read through
 * CInput from a fake device. Each Hold polls one frame. The tests cover the default bindings,
 * Rebind parsing, pressed versus down, one-shot wheel notches, the Alt+Enter exclusion and the
 * serialised form, which keeps the saved key sets but leaves each role's wheel flags as the
 * reading object had them.
 */
#include "APPLICATION/CInput.h"
#include "APPLICATION/CNavarelKeyConfig.h"

#include "FakeInputDevice.h"

#include <gtest/gtest.h>

namespace navarel {
namespace {

namespace vk = platform::vk;

// The members are declared in this order because each is built from a reference to the one before
// it: device, then input, then config.
class KeyConfigTest : public testing::Test {
protected:
    // Holds the keys down for one frame (pressed when they were up before).
    void Hold(std::initializer_list<int> keys)
    {
        // Clearing the array releases every key not listed, which is how Hold({}) lets all keys
        // go.
        m_device.m_keys = {};
        for (int key : keys)
            m_device.m_keys[key] = true;
        // The clock starts at 1000 and moves on by 16 per call, so every Hold is a separate poll.
        m_input.Poll(m_now += 16);
    }

    test::FakeInputDevice m_device;
    CInput m_input {m_device};
    CNavarelKeyConfig m_config {m_input};
    std::uint32_t m_now = 1000;
};

TEST_F(KeyConfigTest, DefaultBindingsOfEveryRole)
{
    // Roles 4, 10 and 13 share this set. 137 appears where a role answers to wheel down and 136
    // where it answers to wheel up, as the wheel tests show.
    const std::vector<int> anyKey = {1, 2, 8, 13, 16, 17, 27, 32, 38, 40, 65, 136, 137};
    const std::vector<std::vector<int>> expected = {
        {1, 13, 137},
        {2, 27},
        {2, 8, 27},
        {8, 32},
        anyKey,
        {38, 136},
        {2, 8, 27},
        {38, 136},
        {40, 137},
        {65},
        anyKey,
        {2, 8, 16, 17, 27, 32, 38, 65, 136},
        {16},
        anyKey,
        {17},
    };
    for (std::int32_t role = 0; role < 15; ++role)
        EXPECT_EQ(m_config.GetKeys(role), expected[static_cast<std::size_t>(role)]) << "role " << role;
    EXPECT_TRUE(m_config.GetKeys(15).empty());
}

TEST_F(KeyConfigTest, RebindReplacesKeysAndWheel)
{
    m_config.Rebind(0, "13,32");
    EXPECT_EQ(m_config.GetKeys(0), (std::vector<int> {13, 32}));
    // Rebind dropped role 0's default wheel-down flag along with its keys, so neither the left
    // button nor a notch presses it; only the new Space binding does.
    Hold({vk::LeftButton});
    m_input.AddWheel(CInput::WheelDirection::Down);
    EXPECT_FALSE(m_config.IsPressed(0));
    Hold({vk::Space});
    EXPECT_TRUE(m_config.IsPressed(0));

    m_config.Rebind(3, std::nullopt);
    EXPECT_TRUE(m_config.GetKeys(3).empty());
    // Pieces are read as atoi reads them.
    m_config.Rebind(5, " 38,x,137, 40z");
    // atoi reads "x" as 0 and " 40z" as 40, and the keys come back in ascending order.
    EXPECT_EQ(m_config.GetKeys(5), (std::vector<int> {0, 38, 40, 137}));
}

TEST_F(KeyConfigTest, RoleIsDownWhileAnyOfItsKeysIs)
{
    Hold({vk::Escape});
    EXPECT_TRUE(m_config.IsPressed(1));
    Hold({vk::Escape});
    EXPECT_FALSE(m_config.IsPressed(1));
    EXPECT_TRUE(m_config.IsDown(1));
    EXPECT_FALSE(m_config.IsDown(0));
}

TEST_F(KeyConfigTest, WheelNotchIsConsumedByTheFirstRoleThatSeesIt)
{
    m_input.AddWheel(CInput::WheelDirection::Down);
    EXPECT_TRUE(m_config.IsPressed(8));
    // The first query used up the notch, so a second query sees nothing, and neither does role 0,
    // though it is also bound to wheel down.
    EXPECT_FALSE(m_config.IsPressed(8));
    EXPECT_FALSE(m_config.IsPressed(0));
    m_input.AddWheel(CInput::WheelDirection::Up);
    EXPECT_TRUE(m_config.IsDown(5));
    // Roles 5 and 7 both list wheel up, but role 5 asks first and takes the notch.
    EXPECT_FALSE(m_config.IsDown(7));
}

TEST_F(KeyConfigTest, AltEnterIsNoRoleKey)
{
    Hold({vk::Alt, vk::Return});
    // With Alt held, Enter presses no role, not even the any-key roles, yet role 0 still reports
    // it down.
    EXPECT_FALSE(m_config.IsPressed(0));
    EXPECT_FALSE(m_config.IsPressed(4));
    EXPECT_TRUE(m_config.IsDown(0));

    Hold({vk::Return});
    Hold({});
    Hold({vk::Return});
    EXPECT_TRUE(m_config.IsPressed(0));

    Hold({vk::Alt, vk::Space});
    EXPECT_TRUE(m_config.IsPressed(3));
}

TEST_F(KeyConfigTest, SerialisedFormKeepsTheKeySetsButNotTheWheel)
{
    m_config.Rebind(0, "13,32");
    m_config.Rebind(20, "65");
    CSerializer writer;
    m_config.Serialize(writer);
    const std::vector<std::uint8_t> bytes = writer.GetBytes();

    CNavarelKeyConfig restored(m_input);
    restored.Rebind(9, std::nullopt);
    CSerializer reader;
    ASSERT_FALSE(reader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    restored.Deserialize(reader);
    // Role 0 keeps its default wheel-down flag; the sets are the saved ones.
    EXPECT_EQ(restored.GetKeys(0), (std::vector<int> {13, 32, 137}));
    EXPECT_EQ(restored.GetKeys(20), (std::vector<int> {65}));
    // Role 9 was cleared before reading, and the saved set brings its default keys back.
    EXPECT_EQ(restored.GetKeys(9), (std::vector<int> {65}));
}

}  // namespace
}  // namespace navarel
