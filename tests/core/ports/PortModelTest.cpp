/*
 * Checks the estimate of how long, in milliseconds, a port still needs to send what was written to
 * it. One test works through a table of writes and readings, one takes the cable away, and one
 * lets the model decide when to write and hands the same bytes to a simulated port. Time is a
 * plain number passed into each call, so nothing here sleeps or opens a device.
 */
#include <gtest/gtest.h>

#include "core/ports/PortModel.h"
#include "tests/support/core/ports/SimulatedMidiPort.h"

#include <vector>

TEST (PortModelTest, WhatWasWrittenDrainsAtALittleBelowTheCablesRate)
{
    struct Row
    {
        const char* what;
        std::vector<std::pair<int, double>> written;   // bytes at ms
        double nowMs;
        double expectedBacklogMs;
    };

    const double perByte = 1.0 / PortModel::modelBytesPerMs;
    // The backlog stops at zero: the 12 bytes written at 0 ms are long gone at 50 ms, and the 3
    // bytes written then still cost their full 3 * perByte.
    const std::vector<Row> rows = {
        { "an idle port holds nothing", {}, 100.0, 0.0 },
        { "a whole form", { { 12, 100.0 } }, 100.0, 12 * perByte },
        { "what follows waits its turn", { { 12, 100.0 }, { 3, 100.0 } }, 100.0, 15 * perByte },
        { "it drains meanwhile", { { 12, 100.0 } }, 102.0, 12 * perByte - 2.0 },
        { "a gap is not saved up", { { 12, 0.0 }, { 3, 50.0 } }, 50.0, 3 * perByte },
        { "old traffic leaves nothing", { { 300, 0.0 } }, 500.0, 0.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        PortModel port;

        for (const auto& [bytes, at] : row.written)
            port.written (bytes, at);

        EXPECT_NEAR (port.backlogMs (row.nowMs), row.expectedBacklogMs, 1.0e-9);
    }

    EXPECT_LT (PortModel::modelBytesPerMs, PortModel::cableBytesPerMs * 0.99) << "a margin below the cable";
    EXPECT_GT (PortModel::modelBytesPerMs, PortModel::cableBytesPerMs * 0.9);
}

TEST (PortModelTest, APortWithoutACableHoldsNothing)
{
    PortModel port (PortModel::unlimited);
    port.written (100000, 10.0);
    EXPECT_EQ (port.backlogMs (10.0), 0.0);
    EXPECT_EQ (port.drainedToMs (1.0, 10.0), 10.0);
}

TEST (PortModelTest, WritingWheneverTheModelHasRoomNeverFillsAPortOnePerCentSlow)
{
    // A minute of writes whenever the model holds no more than 2 ms: the real port, 1 % slow,
    // stays within a few ms and drops nothing (the wire's ten minutes: OutputWireTest).
    PortModel model;
    SimulatedMidiPort port (SimulatedMidiPort::cable (1.0));
    const juce::uint8 form[] = { 0xB0, 38, 1 };

    for (double now = 0.0; now < 60000.0; now += 0.5)
    {
        // Both sides get the same 3 bytes; it is model.written that raises the backlog above 2 ms
        // and so ends the loop.
        while (model.backlogMs (now) <= 2.0)
        {
            port.write (form, 3, now);
            model.written (3, now);
        }
    }

    EXPECT_EQ (port.droppedMessages(), 0);
    EXPECT_LT (port.longestBacklogMs(), 5.0);
}
