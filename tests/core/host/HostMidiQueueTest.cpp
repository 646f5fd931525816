// MIDI bound for the host: written on the message thread, taken by the audio thread at each
// block, with neither waiting for the other nor allocating.

#include <gtest/gtest.h>

#include "core/host/HostMidiQueue.h"
#include "tests/support/common/AllocationCounter.h"
#include "tests/support/common/StartLine.h"

#include <thread>
#include <vector>

namespace
{
using Bytes = std::vector<int>;

struct Taken
{
    // Holds milliseconds relative to the take's origin, not samples; it is negative for a message
    // written before the origin.
    int position;
    Bytes bytes;
};

// Room enough for a full queue, so a take with this default drops nothing for want of space.
constexpr size_t reserved = (size_t) HostMidiQueue::largestTakeBytes;

std::vector<Taken> take (HostMidiQueue& queue, juce::uint32 originMs, size_t reservedBytes = reserved)
{
    juce::MidiBuffer buffer;
    // The space has to be there before the take: takeInto is told how much is reserved and drops
    // what does not fit instead of growing the buffer.
    buffer.ensureSize (reservedBytes);
    queue.takeInto (buffer, reservedBytes, originMs);

    std::vector<Taken> result;

    for (const auto event : buffer)
        result.push_back ({ event.samplePosition, Bytes (event.data, event.data + event.numBytes) });

    return result;
}

bool addNote (HostMidiQueue& queue, int note, juce::uint32 stampMs)
{
    // Channel 1 at velocity 100. The note goes in as a raw data byte, so callers keep it below
    // 128.
    const juce::uint8 bytes[] = { 0x90, (juce::uint8) note, 100 };
    return queue.add (bytes, 3, stampMs);
}

// Reads the second byte unchecked, so it suits only messages of two bytes or more.
std::vector<int> notesOf (const std::vector<Taken>& taken)
{
    std::vector<int> notes;

    for (const auto& t : taken)
        notes.push_back (t.bytes[1]);

    return notes;
}
}

TEST (HostMidiQueue, TakesShortMessagesWhole)
{
    struct Row { Bytes bytes; bool taken; };
    const std::vector<Row> rows = {
        { { 0x90, 60, 100 }, true },
        { { 0xC2, 5 }, true },
        { { 0xF8 }, true },
        { { 0xE0, 0x7F, 0x7F }, true },
        { {}, false },
        { { 0xF0, 0x01, 0x29, 0xF7 }, false },   // longer than any short message
    };

    for (const auto& row : rows)
    {
        HostMidiQueue queue;
        std::vector<juce::uint8> bytes (row.bytes.begin(), row.bytes.end());
        EXPECT_EQ (queue.add (bytes.data(), (int) bytes.size(), 1000), row.taken) << row.bytes.size() << " bytes";

        const auto out = take (queue, 1000);

        if (row.taken)
        {
            ASSERT_EQ (out.size(), 1u);
            EXPECT_EQ (out[0].bytes, row.bytes);
            // Stamp and origin are both 1000, so the difference is 0.
            EXPECT_EQ (out[0].position, 0);
        }
        else
        {
            EXPECT_TRUE (out.empty());
        }
    }
}

// The position is the 32-bit difference of stamp and origin read as a signed number, which is why
// the wrap does no harm: 0xFFFFFFF0 - 0x0A = 0xFFFFFFE6, which is -26. A stamp later than the
// origin gives a positive position, as 7000 - 6990 = 10.
TEST (HostMidiQueue, PositionsAreStampsCountedFromTheOriginAcrossTheClocksWrap)
{
    struct Row { std::vector<juce::uint32> stamps; juce::uint32 origin; std::vector<int> positions; };
    const std::vector<Row> rows = {
        { { 1000, 1005, 1010 }, 1010, { -10, -5, 0 } },
        { { 0xFFFFFFF0u, 0xFFFFFFFFu, 0x0000000Au }, 0x0000000Au, { -26, -11, 0 } },
        { { 7000, 7000 }, 6990, { 10, 10 } },
    };

    for (const auto& row : rows)
    {
        HostMidiQueue queue;

        for (size_t i = 0; i < row.stamps.size(); ++i)
            addNote (queue, 60 + (int) i, row.stamps[i]);

        std::vector<int> positions;

        for (const auto& t : take (queue, row.origin))
            positions.push_back (t.position);

        EXPECT_EQ (positions, row.positions) << row.stamps.front();
        EXPECT_TRUE (queue.isEmpty());
    }
}

// A gap of 500 ms is the last one kept. In the third row the newest stamp is 10700, so 10000 is
// 700 ms behind and goes, while 10200 is exactly 500 behind and stays.
TEST (HostMidiQueue, WhatWaitedMoreThanHalfASecondBehindTheNewestIsLeftOut)
{
    struct Row { std::vector<juce::uint32> stamps; std::vector<int> notesKept; };
    const std::vector<Row> rows = {
        { { 10000, 10500 }, { 60, 61 } },                 // exactly 500 ms: kept
        { { 10000, 10501 }, { 61 } },
        { { 10000, 10200, 10700 }, { 61, 62 } },
        { { 10000 }, { 60 } },                            // alone it is never too old
        { { 0xFFFFFF10u, 0x00000100u }, { 60, 61 } },     // 496 ms across the clock's wrap
        { { 0xFFFFFE00u, 0x00000100u }, { 61 } },         // 768 ms across the wrap
    };

    for (const auto& row : rows)
    {
        HostMidiQueue queue;

        for (size_t i = 0; i < row.stamps.size(); ++i)
            addNote (queue, 60 + (int) i, row.stamps[i]);

        EXPECT_EQ (notesOf (take (queue, row.stamps.back())), row.notesKept) << row.stamps.front();
    }
}

TEST (HostMidiQueue, AFullQueueDropsItsOldestAndTakingNeverGrowsTheBuffer)
{
    HostMidiQueue queue;
    const int extra = 10;

    // All stamps are equal, so age plays no part and only the lack of room can drop a message. The
    // modulo keeps the note a valid data byte.
    for (int i = 0; i < HostMidiQueue::capacity + extra; ++i)
        addNote (queue, i % 128, 5000);

    EXPECT_EQ (queue.size(), HostMidiQueue::capacity);

    // Room for only three messages: the rest is dropped rather than the buffer grown.
    const auto few = take (queue, 5000, 3 * 9);
    // juce::MidiBuffer stores a 3-byte message in 9 bytes: 4 for the position, 2 for the length
    // and 3 of data. The ten oldest made way while the queue was filled, so the first three left
    // are notes 10, 11 and 12.
    EXPECT_EQ (notesOf (few), (std::vector<int> { extra % 128, (extra + 1) % 128, (extra + 2) % 128 }));
    // What found no room is gone and does not wait for the next take.
    EXPECT_TRUE (queue.isEmpty());

    // A juce::MidiBuffer grows its storage with malloc and realloc, so a counter that sees only
    // operator new would prove nothing here.
    if (AllocationCounter::seesEveryAllocation())
    {
        for (int i = 0; i < HostMidiQueue::capacity + extra; ++i)
            addNote (queue, i % 128, 5000);

        juce::MidiBuffer buffer;
        buffer.ensureSize (reserved);
        // Started after ensureSize, so the reservation itself is not counted.
        const AllocationCounter counter;
        queue.takeInto (buffer, reserved, 5000);
        EXPECT_EQ (counter.count(), 0);
        EXPECT_EQ (buffer.getNumEvents(), HostMidiQueue::capacity);
    }
}

TEST (HostMidiQueue, AWriterAndATakerAtOnceLoseNothingAndKeepTheOrder)
{
    // Fewer messages per round than the ring holds, and the taker keeps up: nothing may be
    // dropped, and what each take hands over comes in the order written.
    constexpr int messages = 50000;
    HostMidiQueue queue;
    StartLine start (2);

    std::thread writer ([&]
    {
        start.arriveAndWait();

        for (int i = 0; i < messages; ++i)
        {
            // Splits the number into two 7-bit data bytes: 300 becomes 2 and 44, and the reader
            // puts it back as 2 * 128 + 44.
            const juce::uint8 bytes[] = { 0xB0, (juce::uint8) ((i >> 7) & 0x7F), (juce::uint8) (i & 0x7F) };

            // This is the only writer, so between the check and the add the queue can only get
            // shorter. Holding at half the capacity therefore rules out a drop for want of room.
            while (queue.size() >= HostMidiQueue::capacity / 2)
                std::this_thread::yield();

            // The stamp never changes, so no message can be dropped for its age either.
            queue.add (bytes, 3, 100000);
        }
    });

    start.arriveAndWait();
    std::vector<int> received;
    juce::MidiBuffer buffer;
    buffer.ensureSize (reserved);

    while ((int) received.size() < messages)
    {
        // Cleared so that no event of an earlier take is read twice. juce::MidiBuffer::clear keeps
        // the reserved storage, so one ensureSize serves the whole loop.
        buffer.clear();
        queue.takeInto (buffer, reserved, 100000);

        for (const auto event : buffer)
            received.push_back (event.data[1] * 128 + event.data[2]);
    }

    writer.join();

    // Two data bytes carry the number modulo 16384.
    for (int i = 0; i < messages; ++i)
        ASSERT_EQ (received[(size_t) i], i % 16384) << i;
}

TEST (HostMidiQueue, ANoteOffNeverGivesWayWhenTheQueueIsFullNorForItsAge)
{
    // The first two rows press on the queue's room, the third on its age limit: taken at 6000, the
    // note off stamped 5000 is 1000 ms behind the controllers, twice what other messages are
    // allowed.
    struct Row { const char* what; int controllersAfter; juce::uint32 takenAtMs; };
    const std::vector<Row> rows = {
        { "1,100 controllers behind it", 1100, 5000 },
        { "three times the queue behind it", 3 * HostMidiQueue::capacity, 5000 },
        { "a second old", 10, 6000 },
    };

    for (const auto& row : rows)
    {
        HostMidiQueue queue;
        const juce::uint8 noteOff[] = { 0x81, 64, 0 };
        ASSERT_TRUE (queue.add (noteOff, 3, 5000));

        for (int i = 0; i < row.controllersAfter; ++i)
        {
            const juce::uint8 controller[] = { 0xB1, 1, (juce::uint8) (i % 128) };
            // Stamped with the time of the take, so the controllers themselves are never too old
            // and the note off is the only candidate for dropping by age.
            queue.add (controller, 3, row.takenAtMs);
        }

        const auto taken = take (queue, row.takenAtMs);
        ASSERT_FALSE (taken.empty()) << row.what;
        EXPECT_EQ (taken.front().bytes, (Bytes { 0x81, 64, 0 })) << row.what << ": the note off is lost or not first";
        // A note off that is spared from dropping must still leave the queue once it has been
        // taken.
        EXPECT_TRUE (take (queue, row.takenAtMs).empty()) << row.what << ": it came twice";
    }
}
