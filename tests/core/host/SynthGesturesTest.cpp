// The gestures that the synthesizer's values open: paired, and ended a second after the last
// value by the clock, however often the wait was renewed.

#include "core/host/SynthGestures.h"
#include "tests/support/common/MessagePump.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{
struct Edges
{
    std::vector<std::string> seen;

    SynthGestures::Edge begin() { return [this] (int index) { seen.push_back ("begin " + std::to_string (index)); }; }
    SynthGestures::Edge end() { return [this] (int index) { seen.push_back ("end " + std::to_string (index)); }; }
};

/** Values at the given clock times, then wake-ups at others: what has been seen after each. */
struct WakeRow
{
    const char* name;
    std::vector<double> valueTimes;
    std::vector<double> wakeTimes;
    bool endedAtLastWake;
    int nextWaitMs;   // when not ended
};

std::ostream& operator<< (std::ostream& out, const WakeRow& row) { return out << row.name; }

/** Stands in for the owner's timer: its callback wakes the gestures. */
struct OwnerTimer : juce::Timer
{
    ~OwnerTimer() override { stopTimer(); }
    void timerCallback() override { gestures->wake(); }

    SynthGestures* gestures = nullptr;
};

class SynthGestureWakes : public ::testing::TestWithParam<WakeRow> {};

TEST_P (SynthGestureWakes, EndOnlyOnceASecondHasPassedSinceTheLastValue)
{
    const auto& row = GetParam();
    double now = 0.0;
    Edges edges;
    OwnerTimer timer;
    SynthGestures gestures (200, timer, edges.begin(), edges.end(), [&now] { return now; });
    timer.gestures = &gestures;

    for (double t : row.valueTimes)
    {
        now = t;
        gestures.valueArrived (7);
    }

    for (double t : row.wakeTimes)
    {
        now = t;
        gestures.wake();
    }

    if (row.endedAtLastWake)
    {
        EXPECT_EQ (edges.seen, (std::vector<std::string> { "begin 7", "end 7" }));
        EXPECT_FALSE (gestures.isWaiting());
        EXPECT_FALSE (gestures.isOpen (7));
    }
    else
    {
        EXPECT_EQ (edges.seen, (std::vector<std::string> { "begin 7" }));
        EXPECT_TRUE (gestures.isWaiting());
        EXPECT_EQ (gestures.waitMs(), row.nextWaitMs);
        EXPECT_TRUE (gestures.isOpen (7));
    }
}

INSTANTIATE_TEST_SUITE_P (Table, SynthGestureWakes, ::testing::Values (
    WakeRow { "one value, woken on time", { 0.0 }, { 1000.0 }, true, 0 },
    WakeRow { "one value, woken late", { 0.0 }, { 1012.0 }, true, 0 },
    // The framework's timer, counted from its previous wake-up, comes early after a renewal.
    WakeRow { "renewed, woken early", { 0.0, 600.0 }, { 1000.0 }, false, 600 },
    WakeRow { "renewed, woken early twice", { 0.0, 600.0 }, { 1000.0, 1500.0 }, false, 100 },
    WakeRow { "renewed, woken at the end", { 0.0, 600.0 }, { 1000.0, 1600.0 }, true, 0 },
    WakeRow { "woken a fraction early", { 0.0 }, { 999.4 }, false, 1 },
    WakeRow { "many values", { 0.0, 100.0, 200.0, 950.0 }, { 1000.0, 1949.0 }, false, 1 }));

TEST (SynthGesturesTest, EachParameterOpensOnceAndAllEndTogetherInOpeningOrder)
{
    double now = 0.0;
    Edges edges;
    OwnerTimer timer;
    SynthGestures gestures (200, timer, edges.begin(), edges.end(), [&now] { return now; });
    timer.gestures = &gestures;

    for (int index : { 21, 20, 21, 21, 20, -1, 200, 5000 })
        gestures.valueArrived (index);

    EXPECT_EQ (edges.seen, (std::vector<std::string> { "begin 21", "begin 20" }));
    EXPECT_EQ (gestures.waitMs(), 1000);

    now = 1000.0;
    gestures.wake();
    EXPECT_EQ (edges.seen, (std::vector<std::string> { "begin 21", "begin 20", "end 21", "end 20" }));

    // A later value opens a new gesture.
    now = 1500.0;
    gestures.valueArrived (20);
    EXPECT_EQ (edges.seen.back(), "begin 20");
    EXPECT_TRUE (gestures.isOpen (20));
    EXPECT_FALSE (gestures.isOpen (21));
}

TEST (SynthGesturesTest, OnTheMessageLoopTheEndComesASecondAfterTheLastOfRenewedValues)
{
    Edges edges;
    double endedAt = 0.0;
    OwnerTimer timer;
    SynthGestures gestures (200, timer, edges.begin(), [&] (int) { endedAt = juce::Time::getMillisecondCounterHiRes(); });
    timer.gestures = &gestures;

    // Values a third of a second apart renew the wait twice while its timer runs.
    double lastValueAt = 0.0;

    for (int i = 0; i < 3; ++i)
    {
        if (i > 0)
            pumpMessagesFor (330);

        lastValueAt = juce::Time::getMillisecondCounterHiRes();
        gestures.valueArrived (12);
    }

    ASSERT_TRUE (pumpMessagesUntil ([&] { return endedAt > 0.0; }));
    ASSERT_EQ (edges.seen, (std::vector<std::string> { "begin 12" }));

    // Never early; late only by how busy the machine is.
    EXPECT_GE (endedAt - lastValueAt, 980.0);
    EXPECT_LT (endedAt - lastValueAt, 6000.0);
}
}
