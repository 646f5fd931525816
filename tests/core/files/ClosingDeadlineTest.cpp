// The one wait that closing instances of a process share: a run of closes waits no longer in all
// than one close does, and a close after a quiet spell gets a wait of its own again.

#include <gtest/gtest.h>

#include "core/files/ClosingDeadline.h"

TEST (ClosingDeadlineTest, ARunOfClosesSharesOneWait)
{
    struct Step
    {
        double startsAt;
        double endsAt;
        double givesUpAt;
    };

    // Each close waits until it gives up, as it does while another process holds the lock.
    const Step steps[] = {
        { 10000.0, 11000.0, 11000.0 },                              // the first: a wait of its own
        { 11000.0, 11000.0, 11000.0 },                              // right after: tries once
        { 11001.0, 11001.0, 11000.0 },
        { 11001.0 + ClosingDeadline::quietMs, 11001.0 + ClosingDeadline::quietMs, 11000.0 },   // still the run
        { 30000.0, 31000.0, 31000.0 },                              // after a quiet spell: its own again
    };

    ClosingDeadline deadline (1000);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.startsAt);
        EXPECT_EQ (step.givesUpAt, deadline.giveUpAt (step.startsAt));
        deadline.closed (step.endsAt);
    }
}

TEST (ClosingDeadlineTest, ClosesOnSeveralThreadsAtOnceShareTheWindow)
{
    ClosingDeadline deadline (1000);
    EXPECT_EQ (6000.0, deadline.giveUpAt (5000.0));
    EXPECT_EQ (6000.0, deadline.giveUpAt (5400.0));   // another thread, while the first still waits
    deadline.closed (6000.0);
    deadline.closed (6000.0);
    EXPECT_EQ (6000.0, deadline.giveUpAt (6500.0));
}
