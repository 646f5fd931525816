// What a closing output writes: the end of a SysEx under way, the note offs (all-notes-off where
// a channel's would not fit the bound), the pedal up; in that order and never beyond the bound.

#include <gtest/gtest.h>

#include "core/ports/ClosingMessages.h"
#include "core/ports/WireMessage.h"

#include <vector>

namespace
{
using Bytes = std::vector<juce::uint8>;

std::vector<Bytes> written (ClosingMessages& closing)
{
    std::vector<Bytes> messages;
    const juce::uint8* bytes = nullptr;
    int size = 0;

    while (closing.next (bytes, size))
    {
        messages.push_back (Bytes (bytes, bytes + size));
        closing.advance();
    }

    return messages;
}

struct Row
{
    const char* what;
    std::vector<int> keys;          // channel index * 128 + note, sounding
    std::vector<int> pedals;        // channel indexes with the pedal down
    Bytes sysExRest;
    std::vector<Bytes> expected;
};

class ClosingMessagesTest : public ::testing::TestWithParam<Row> {};
}

TEST_P (ClosingMessagesTest, WritesTheEndOfTheSysExTheNotesAndThePedalInOrder)
{
    const auto& row = GetParam();
    std::vector<int> sounding ((size_t) WireMessage::noteKeys, 0);
    std::array<bool, 16> pedals {};

    for (const int key : row.keys)
        ++sounding[(size_t) key];

    for (const int c : row.pedals)
        pedals[(size_t) c] = true;

    ClosingMessages closing (100);
    closing.plan (sounding, pedals, row.sysExRest.empty() ? nullptr : row.sysExRest.data(), (int) row.sysExRest.size());
    EXPECT_EQ (written (closing), row.expected);
    EXPECT_TRUE (closing.isDone());
}

INSTANTIATE_TEST_SUITE_P (Closes, ClosingMessagesTest, ::testing::Values (
    Row { "Nothing", {}, {}, {}, {} },
    Row { "TwoNotes", { 60, 128 + 61 }, {}, {}, { { 0x80, 60, 0 }, { 0x81, 61, 0 } } },
    Row { "PedalAfterTheNotes", { 60 }, { 0, 5 }, {}, { { 0x80, 60, 0 }, { 0xB0, 64, 0 }, { 0xB5, 64, 0 } } },
    Row { "ALongSysExRest", { 60 }, {}, { 0x11, 0x12, 0x13, 0x14, 0x15, 0xF7 },
          { { 0x11, 0x12, 0x13, 0xF7 }, { 0x80, 60, 0 } } },
    Row { "AShortSysExRest", {}, {}, { 0x11, 0xF7 }, { { 0x11, 0xF7 } } },
    // 100 bytes: the most a close may write here. 40 notes on channel 1 do not fit (120 bytes),
    // the one on channel 2 does.
    Row { "TooManyNotes", [] { std::vector<int> k; for (int n = 0; n < 40; ++n) k.push_back (n); k.push_back (128 + 7); return k; }(),
          { 0 }, {}, { { 0xB0, 123, 0 }, { 0x81, 7, 0 }, { 0xB0, 64, 0 } } }),
    [] (const auto& test) { return std::string (test.param.what); });

TEST (ClosingMessagesBound, EveryNoteOfEveryChannelSoundingStaysWithinTheBound)
{
    std::vector<int> sounding ((size_t) WireMessage::noteKeys, 1);
    std::array<bool, 16> pedals {};
    pedals.fill (true);
    const Bytes rest (5000, 0x22);

    ClosingMessages closing;
    closing.plan (sounding, pedals, rest.data(), (int) rest.size());

    EXPECT_LE (closing.plannedBytes(), ClosingMessages::defaultBoundBytes);
    EXPECT_EQ (closing.channelsCutShort(), 16);
    const auto messages = written (closing);
    ASSERT_EQ (messages.size(), 33u);
    EXPECT_EQ (messages.front(), (Bytes { 0x22, 0x22, 0x22, 0xF7 }));
    EXPECT_EQ (messages[1], (Bytes { 0xB0, 123, 0 }));
    EXPECT_EQ (messages.back(), (Bytes { 0xBF, 64, 0 }));
}
