/*
 * Checks that NRPN forms are cut down to what a channel's receiver does not have yet. The trimmer
 * remembers the last number and value sent on each channel and compares the next form with them,
 * so each call depends on the calls before it. Forgetting a channel, or all of them, makes the
 * next form whole again.
 */
#include <gtest/gtest.h>

#include "core/protocol/NrpnTrimmer.h"

#include <vector>

namespace
{
using Bytes = std::vector<int>;

struct Step
{
    int channel, nrpn, value;
    bool fullForm;
    Bytes expected;
};

// The size returned may be 0, when there is nothing new to send; the result is then empty.
Bytes formOf (NrpnTrimmer& trimmer, const Step& s)
{
    juce::uint8 out[NrpnTrimmer::largestFormBytes] {};
    const int size = trimmer.form (s.channel, s.nrpn, s.value, s.fullForm, out);
    return Bytes (out, out + size);
}
}

TEST (NrpnTrimmerTest, FormsLeaveOutWhatTheSynthesizerHasOnThatChannel)
{
    // The steps share one trimmer and build on each other, so their order matters. Going from 65
    // to 200 = 1 * 128 + 72 changes the upper half, and both halves are sent; going from 200 to
    // 201 sends the lower half alone.
    const std::vector<Step> steps = {
        { 1, 0, 64, false, { 0xB0, 99, 0, 0xB0, 98, 0, 0xB0, 6, 0, 0xB0, 38, 64 } },
        { 1, 0, 65, false, { 0xB0, 38, 65 } },
        { 1, 0, 65, false, {} },
        { 1, 0, 200, false, { 0xB0, 6, 1, 0xB0, 38, 72 } },
        { 1, 388, 3, true, { 0xB0, 99, 3, 0xB0, 98, 4, 0xB0, 6, 0, 0xB0, 38, 3 } },
        { 1, 388, 3, true, { 0xB0, 99, 3, 0xB0, 98, 4, 0xB0, 6, 0, 0xB0, 38, 3 } },   // whole, whatever it has
        { 1, 0, 200, false, { 0xB0, 99, 0, 0xB0, 98, 0, 0xB0, 6, 1, 0xB0, 38, 72 } },   // after another number
        { 2, 0, 200, false, { 0xB1, 99, 0, 0xB1, 98, 0, 0xB1, 6, 1, 0xB1, 38, 72 } },   // channel 2 had nothing
        { 1, 0, 201, false, { 0xB0, 38, 73 } },                                       // channel 1 kept its own
        { 16, 16383, 16383, false, { 0xBF, 99, 127, 0xBF, 98, 127, 0xBF, 6, 127, 0xBF, 38, 127 } },
    };

    NrpnTrimmer trimmer;

    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ (formOf (trimmer, steps[i]), steps[i].expected) << "step " << i;
}

TEST (NrpnTrimmerTest, AForgottenChannelGetsAWholeFormAndTheOthersKeepTheirs)
{
    NrpnTrimmer trimmer;
    juce::uint8 out[NrpnTrimmer::largestFormBytes] {};

    for (const int channel : { 1, 2, 3 })
        trimmer.form (channel, 5, 10, false, out);

    trimmer.forget (2);
    EXPECT_EQ (trimmer.form (1, 5, 11, false, out), 3);
    EXPECT_EQ (trimmer.form (2, 5, 11, false, out), 12) << "whole again, though only its LSB changed";
    // The whole form just sent was remembered, so the same value again needs no bytes.
    EXPECT_EQ (trimmer.form (2, 5, 11, false, out), 0);

    trimmer.forgetAll();

    // Channels 1 and 2 had already been sent 11, so without forgetAll they would give 0 bytes
    // here.
    for (const int channel : { 1, 2, 3 })
        EXPECT_EQ (trimmer.form (channel, 5, 11, false, out), 12) << channel;
}

TEST (NrpnTrimmerTest, WhatWasSentIsKeptPerChannelUntilForgotten)
{
    NrpnTrimmer trimmer;
    juce::uint8 out[NrpnTrimmer::largestFormBytes];
    trimmer.form (3, 5, 200, false, out);

    EXPECT_EQ (trimmer.received (3).lastNrpn, 5);
    EXPECT_EQ (trimmer.received (3).lastValueMsb, 1);
    EXPECT_EQ (trimmer.received (3).lastValueLsb, 72);
    // -1 means that no number is known on the channel, and 0 could not serve, being a real NRPN
    // number.
    EXPECT_EQ (trimmer.received (4).lastNrpn, -1);

    trimmer.forget (3);
    EXPECT_EQ (trimmer.received (3).lastNrpn, -1);
}
