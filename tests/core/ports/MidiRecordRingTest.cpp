/*
 * Pushes records into a MidiRecordRing and reads them back, checking that headers and bytes return
 * unchanged. Pushing uses headerOf for the size and due time; reading uses take, which runs peek,
 * readBytes and pop in that order. One case wraps the storage on a single thread, one fills it to
 * the last byte, and one sets a writer thread against the reading test thread.
 */
#include <gtest/gtest.h>

#include "core/ports/MidiRecordRing.h"

#include <thread>
#include <vector>

namespace
{
MidiRecord headerOf (int size, double dueMs = 0.0)
{
    MidiRecord header;
    header.size = (juce::uint16) size;
    header.dueMs = dueMs;
    return header;
}

// The header from peek gives the size of the buffer readBytes fills, and pop comes last because it
// gives the record up. An empty result means nothing was waiting, so the tests push records of at
// least one byte.
std::vector<juce::uint8> take (MidiRecordRing& ring, MidiRecord& header)
{
    if (! ring.peek (header))
        return {};

    std::vector<juce::uint8> bytes (header.size);
    ring.readBytes (bytes.data());
    ring.pop();
    return bytes;
}
}

TEST (MidiRecordRingTest, RecordsComeOutWholeAndInOrderAcrossTheEndOfTheRing)
{
    MidiRecordRing ring (256);
    MidiRecord header;

    // Sizes that make records straddle the end of the storage again and again.
    for (int round = 0; round < 200; ++round)
    {
        const int size = 1 + round % 37;
        std::vector<juce::uint8> bytes ((size_t) size);

        for (int i = 0; i < size; ++i)
            bytes[(size_t) i] = (juce::uint8) (round + i);

        MidiRecord in = headerOf (size, round * 1.5);
        in.kind = (MidiRecord::Kind) (round % 4);
        in.channel = (juce::uint8) (1 + round % 16);
        in.epoch = (juce::uint32) round;
        ASSERT_TRUE (ring.push (in, bytes.data())) << round;

        EXPECT_EQ (take (ring, header), bytes) << round;
        EXPECT_EQ (header.dueMs, round * 1.5);
        EXPECT_EQ (header.kind, in.kind);
        EXPECT_EQ (header.channel, in.channel);
        EXPECT_EQ (header.epoch, in.epoch);
        EXPECT_TRUE (ring.isEmpty());
    }
}

TEST (MidiRecordRingTest, ARecordThatDoesNotFitIsRefusedAndNothingIsWritten)
{
    MidiRecordRing ring (64);
    // Header and payload together take exactly the 64 bytes of the ring, so even a one-byte record
    // must be refused until this one is popped.
    const std::vector<juce::uint8> bytes (64 - sizeof (MidiRecord), 0x11);

    ASSERT_TRUE (ring.push (headerOf ((int) bytes.size()), bytes.data()));
    EXPECT_EQ (ring.bytesUsed(), 64);
    const juce::uint8 one = 0xF8;
    EXPECT_FALSE (ring.push (headerOf (1), &one));

    MidiRecord header;
    EXPECT_EQ (take (ring, header), bytes);
    EXPECT_TRUE (ring.push (headerOf (1), &one));
    EXPECT_EQ (take (ring, header), (std::vector<juce::uint8> { 0xF8 }));
    EXPECT_FALSE (ring.peek (header));
}

TEST (MidiRecordRingTest, OneWriterAndOneReaderOnTheirOwnThreadsLoseAndTearNothing)
{
    MidiRecordRing ring (1024);
    constexpr int count = 200000;

    std::thread writer ([&]
    {
        for (int n = 0; n < count;)
        {
            const juce::uint8 bytes[] = { (juce::uint8) (n & 0x7F), (juce::uint8) ((n >> 7) & 0x7F), (juce::uint8) ((n >> 14) & 0x7F) };

            // A full ring refuses the push and n stays, so the same record is tried again and the
            // reader sees no gap.
            if (ring.push (headerOf (1 + n % 3, n), bytes))
                ++n;
        }
    });

    MidiRecord header;
    int expected = 0;

    while (expected < count)
    {
        const auto bytes = take (ring, header);

        if (bytes.empty())
            continue;

        ASSERT_EQ (header.dueMs, (double) expected);
        ASSERT_EQ ((int) bytes.size(), 1 + expected % 3);
        ASSERT_EQ (bytes[0], (juce::uint8) (expected & 0x7F));
        ++expected;
    }

    writer.join();
    EXPECT_TRUE (ring.isEmpty());
}
