/*
 * Checks a waiting line of parameter changes in which a channel and number pair holds one place.
 * Changes go in through offer with a due time and come out through takeDue, head first. The tests
 * cover replacement and order, a full line, and a flood of values for one parameter.
 */
#include <gtest/gtest.h>

#include "ParameterLane.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The due time is not part of Taken, since it decides when a change leaves and is not compared
// afterwards.
struct Offer
{
    int channel, nrpn, value;
    double dueMs;
    bool fullForm = false;
};

struct Taken
{
    int channel, nrpn, value;
    bool fullForm;
    bool operator== (const Taken& o) const
    {
        return channel == o.channel && nrpn == o.nrpn && value == o.value && fullForm == o.fullForm;
    }
};

// Lets the test framework print a readable change when two lists differ.
std::ostream& operator<< (std::ostream& out, const Taken& t)
{
    return out << "(ch " << t.channel << ", nrpn " << t.nrpn << ", " << t.value << (t.fullForm ? ", full)" : ")");
}

// Takes changes until takeDue returns false, which happens when the line is empty or its head is
// not yet due. A later change that is already due stays behind such a head.
std::vector<Taken> takeAll (ParameterLane& lane, double nowMs)
{
    std::vector<Taken> taken;

    for (ParameterChange c; lane.takeDue (nowMs, c);)
        taken.push_back ({ c.channel, c.nrpn, c.value, c.fullForm });

    return taken;
}

struct Row
{
    const char* what;
    std::vector<Offer> offers;
    double nowMs;
    std::vector<Taken> expected;
};
}

TEST (ParameterLaneTest, TheLatestValueOfAParameterWinsInItsPlaceAndOthersKeepTheirOrder)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Row> rows = {
        { "different parameters in order", { { 1, 5, 1, 0 }, { 1, 6, 2, 0 }, { 1, 7, 3, 0 } }, 0,
          { { 1, 5, 1, false }, { 1, 6, 2, false }, { 1, 7, 3, false } } },
        { "a newer value replaces the waiting one in its place", { { 1, 5, 1, 0 }, { 1, 6, 2, 0 }, { 1, 5, 9, 0 } }, 0,
          { { 1, 5, 9, false }, { 1, 6, 2, false } } },
        { "the same number on another channel is another parameter", { { 1, 5, 1, 0 }, { 2, 5, 2, 0 } }, 0,
          { { 1, 5, 1, false }, { 2, 5, 2, false } } },
        { "a whole form stays whole when a trimmable value replaces it", { { 1, 388, 3, 0, true }, { 1, 388, 4, 0 } }, 0,
          { { 1, 388, 4, true } } },
        { "nothing leaves before the head is due", { { 1, 5, 1, 10 }, { 1, 6, 2, 0 } }, 5, {} },
        { "the line keeps its order behind a later due time", { { 1, 5, 1, 10 }, { 1, 6, 2, 0 } }, 10,
          { { 1, 5, 1, false }, { 1, 6, 2, false } } },
        { "a replacement goes no later than the value it replaced", { { 1, 5, 1, 0 }, { 1, 5, 2, 50 } }, 0,
          { { 1, 5, 2, false } } },
        { "a due time that is no number is due now", { { 1, 5, 1, nan } }, 0, { { 1, 5, 1, false } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        ParameterLane lane;

        for (const auto& o : row.offers)
            ASSERT_TRUE (lane.offer ({ o.channel, o.nrpn, o.value, o.dueMs, o.fullForm }));

        EXPECT_EQ (takeAll (lane, row.nowMs), row.expected);
    }
}

TEST (ParameterLaneTest, AFullLineStillTakesNewerValuesButRefusesANewParameter)
{
    ParameterLane lane;

    // Gives each change its own channel and number pair, so none replaces another: i = 17 becomes
    // channel 2, number 1. The number 16000 offered below must lie beyond those used here.
    for (int i = 0; i < ParameterLane::capacity; ++i)
        ASSERT_TRUE (lane.offer ({ 1 + i % 16, i / 16, 0, 0.0, false }));

    EXPECT_FALSE (lane.offer ({ 1, 16000, 7, 0.0, false }));
    EXPECT_TRUE (lane.offer ({ 1, 0, 99, 0.0, false }));
    EXPECT_EQ (lane.size(), ParameterLane::capacity);

    ParameterChange first;
    // Channel 1, number 0 was the first pair offered, so it is still the head and carries the
    // replaced value.
    ASSERT_TRUE (lane.takeDue (0.0, first));
    EXPECT_EQ (first.value, 99);
    EXPECT_TRUE (lane.offer ({ 1, 16000, 7, 0.0, false })) << "a freed place takes a new parameter";
}

TEST (ParameterLaneTest, AFloodOfValuesForOneParameterHoldsOnePlace)
{
    ParameterLane lane;

    // The due time rises with v, yet the place keeps the first one, 0. That is why the last value,
    // 99999 % 256 = 159, can be taken at time 0.
    for (int v = 0; v < 100000; ++v)
        lane.offer ({ 1, 20, v % 256, (double) v, false });

    EXPECT_EQ (lane.size(), 1);
    EXPECT_EQ (takeAll (lane, 0.0), (std::vector<Taken> { { 1, 20, 99999 % 256, false } }));
}
