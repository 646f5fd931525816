/*
 * Checks the timing model of a serial cable that carries 3125 bytes a second, which is 0.32 ms a
 * byte. Traffic is entered with its time and the model answers when the cable will be free. The
 * first test checks single answers, the second runs a sender for ten simulated seconds.
 */
#include <gtest/gtest.h>

#include "CablePacer.h"

#include <vector>

TEST (CablePacerTest, TheCableIsFreeOnceItHasCarriedWhatWasEntered)
{
    struct Row
    {
        const char* what;
        std::vector<std::pair<int, double>> entered;   // bytes at ms
        double nowMs;
        double expectedFreeAt;
    };

    // Two entries at the same time add up: 12 + 3 bytes take 15 * 0.32 = 4.8 ms. After a gap the
    // count starts at the new entry, so 3 bytes at 50 ms end at 50.96.
    const std::vector<Row> rows = {
        { "an idle cable is free now", {}, 100.0, 100.0 },
        { "a whole form takes 3.84 ms", { { 12, 100.0 } }, 100.0, 103.84 },
        { "what follows waits its turn", { { 12, 100.0 }, { 3, 100.0 } }, 100.0, 104.8 },
        { "clock and notes count", { { 1, 100.0 }, { 3, 100.0 }, { 3, 100.0 } }, 100.0, 102.24 },
        { "a gap on the cable is not saved up", { { 12, 0.0 }, { 3, 50.0 } }, 50.0, 50.96 },
        { "a long flood is remembered for a second only", { { 100000, 0.0 } }, 0.0, 1000.0 },
        { "old traffic leaves no debt", { { 12, 0.0 } }, 500.0, 500.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        CablePacer cable;

        for (const auto& [bytes, at] : row.entered)
            cable.enter (bytes, at);

        EXPECT_NEAR (cable.freeAt (row.nowMs), row.expectedFreeAt, 1.0e-9);
    }
}

TEST (CablePacerTest, FormsSentWhenTheCableIsFreeSoonNeitherOutrunNorIdleIt)
{
    // A sender that looks once a millisecond, with a clock tick about every 20 ms.
    CablePacer cable;
    int bytes = 0;

    for (double now = 0.0; now < 10000.0; now += 1.0)
    {
        if (static_cast<int> (now) % 21 == 0)
        {
            cable.enter (1, now);
            ++bytes;
        }

        // Each form moves the free time 3.84 ms further on, which is what ends this loop.
        while (cable.isFreeSoon (now))
        {
            cable.enter (12, cable.freeAt (now));
            bytes += 12;
        }
    }

    EXPECT_LE (bytes, 3125 * 10 + 12 + 7) << "more than the cable carries (plus the look-ahead)";
    EXPECT_GE (bytes, 3125 * 10 - 12) << "the cable was left idle";
}
