// The audio thread's way to the wire: it never waits, and when the ring is full nothing is lost
// that must not be: note offs and clock are owed, and a refused note on takes its note off along.

#include <gtest/gtest.h>

#include "core/ports/TimedMessageLane.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using Bytes = std::vector<juce::uint8>;

void send (TimedMessageLane& lane, const Bytes& bytes, double dueMs = 10.0)
{
    lane.send (bytes.data(), (int) bytes.size(), dueMs);
}

/** Everything in the ring, then everything owed, as the wire thread takes them. */
std::vector<Bytes> takeAll (TimedMessageLane& lane, std::vector<double>* dues = nullptr)
{
    std::vector<Bytes> taken;
    MidiRecord header;

    while (lane.ring.peek (header))
    {
        Bytes bytes (header.size);
        lane.ring.readBytes (bytes.data());
        lane.ring.pop();
        taken.push_back (bytes);

        if (dues != nullptr)
            dues->push_back (header.dueMs);
    }

    lane.takeOwed ([&] (const juce::uint8* bytes, int size) { taken.emplace_back (bytes, bytes + size); });
    return taken;
}

/** Fills the ring with controllers until a note off would still fit but no other message would. */
int fillHalf (TimedMessageLane& lane)
{
    int sent = 0;

    while (lane.ring.bytesUsed() + MidiRecordRing::spaceFor (3) <= lane.ring.capacity() / 2)
    {
        send (lane, { 0xB0, 7, (juce::uint8) (sent % 128) });
        ++sent;
    }

    return sent;
}

void fillWhole (TimedMessageLane& lane)
{
    fillHalf (lane);

    while (lane.ring.bytesUsed() + MidiRecordRing::spaceFor (1) <= lane.ring.capacity())
        send (lane, { 0xF8 });
}
}

TEST (TimedMessageLaneTest, MessagesArriveWithTheirDueTimesAndATimeThatIsNoNumberMeansNow)
{
    TimedMessageLane lane;
    const double before = juce::Time::getMillisecondCounterHiRes();
    send (lane, { 0x90, 60, 100 }, 1234.5);
    send (lane, { 0xF8 }, std::numeric_limits<double>::quiet_NaN());
    send (lane, { 0xF0, 0x01, 0x29, 0x0E, 0xF7 }, 7.0);

    std::vector<double> dues;
    EXPECT_EQ (takeAll (lane, &dues), (std::vector<Bytes> { { 0x90, 60, 100 }, { 0xF8 }, { 0xF0, 0x01, 0x29, 0x0E, 0xF7 } }));
    ASSERT_EQ (dues.size(), 3u);
    EXPECT_EQ (dues[0], 1234.5);
    EXPECT_GE (dues[1], before);
    EXPECT_LE (dues[1], juce::Time::getMillisecondCounterHiRes());
    EXPECT_EQ (dues[2], 7.0);
}

TEST (TimedMessageLaneTest, OtherMessagesFillOnlyHalfTheRingSoNoteOffsAndClockStillGetIn)
{
    TimedMessageLane lane;
    const int queued = fillHalf (lane);
    send (lane, { 0xB0, 7, 1 });                // refused: beyond half
    send (lane, { 0x80, 60, 0 });               // a note off gets in
    send (lane, { 0xF8 });                      // and clock

    const auto taken = takeAll (lane);
    ASSERT_EQ ((int) taken.size(), queued + 2);
    EXPECT_EQ (taken[(size_t) queued], (Bytes { 0x80, 60, 0 }));
    EXPECT_EQ (taken.back(), (Bytes { 0xF8 }));
    EXPECT_EQ (lane.refusedCount(), 1);
}

TEST (TimedMessageLaneTest, WhatAFullRingCannotTakeIsOwedOrLeftOutInPairs)
{
    struct Row
    {
        const char* what;
        std::vector<Bytes> sentWhenFull;
        std::vector<Bytes> owed;   // after the ring's own messages, in this order
    };

    const std::vector<Row> rows = {
        { "note offs and ticks are owed, a tick counted each time",
          { { 0x80, 60, 0 }, { 0xF8 }, { 0x91, 61, 0 }, { 0xF8 } },
          { { 0xF8 }, { 0xF8 }, { 0x80, 60, 0 }, { 0x81, 61, 0 } } },
        { "stop, song position and continue keep the order a restart needs",
          { { 0xFB }, { 0xF2, 0x10, 0x01 }, { 0xFC } },
          { { 0xFC }, { 0xF2, 0x10, 0x01 }, { 0xFB } } },
        { "a refused note on takes its note off with it",
          { { 0x90, 64, 100 }, { 0x80, 64, 0 } },
          {} },
        { "the same note off owed twice goes once",
          { { 0x80, 62, 0 }, { 0x80, 62, 0 } },
          { { 0x80, 62, 0 } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        TimedMessageLane lane;
        fillWhole (lane);
        const int inRing = (int) takeAll (lane).size();
        fillWhole (lane);
        ASSERT_GT (inRing, 0);

        for (const auto& message : row.sentWhenFull)
            send (lane, message);

        auto taken = takeAll (lane);
        ASSERT_EQ ((int) taken.size(), inRing + (int) row.owed.size());
        EXPECT_EQ (std::vector<Bytes> (taken.begin() + inRing, taken.end()), row.owed);
    }
}

TEST (TimedMessageLaneTest, ANoteOnWhoseNoteOffIsStillOwedWaitsOutWithItsOwnNoteOff)
{
    // Otherwise the owed note off, taken after it, would end the new note at once.
    TimedMessageLane lane;
    fillWhole (lane);
    send (lane, { 0x80, 60, 0 });   // owed
    const int inRing = (int) [&] { MidiRecord h; int n = 0; while (lane.ring.peek (h)) { lane.ring.pop(); ++n; } return n; }();
    ASSERT_GT (inRing, 0);

    send (lane, { 0x90, 60, 100 });   // refused: its key's note off is still owed
    send (lane, { 0x80, 60, 0 });     // left out with it
    send (lane, { 0x90, 61, 100 });   // another key is welcome

    EXPECT_EQ (takeAll (lane), (std::vector<Bytes> { { 0x90, 61, 100 }, { 0x80, 60, 0 } }));

    // Once the wire has taken what was owed, the key plays again.
    send (lane, { 0x90, 60, 100 });
    EXPECT_EQ (takeAll (lane), (std::vector<Bytes> { { 0x90, 60, 100 } }));
}

TEST (TimedMessageLaneTest, ANoteOnQueuedAfterARefusedOneOnItsKeyKeepsItsNoteOff)
{
    TimedMessageLane lane;
    fillHalf (lane);
    send (lane, { 0x90, 60, 100 });
    ASSERT_EQ (lane.refusedCount(), 1) << "the note on was to be refused";
    takeAll (lane);

    // The refused note's note off never came (the host ended it with controller 123); the next
    // note on the key is queued, and its note off must follow it.
    send (lane, { 0x90, 60, 90 });
    send (lane, { 0x80, 60, 0 });
    EXPECT_EQ (takeAll (lane), (std::vector<Bytes> { { 0x90, 60, 90 }, { 0x80, 60, 0 } }));
}
