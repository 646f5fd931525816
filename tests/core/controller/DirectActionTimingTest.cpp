// Whatever MIDI delay the host's automation carries, the editor's direct actions (a category, the
// clock mode, the on-screen keyboard, a program selection) leave at once, and each automated
// value leaves when its own delay is up. Bounds are generous: the figures are the boundary
// benchmark's business.

#include <gtest/gtest.h>

#include "tests/support/synth/SynthRig.h"

#include <algorithm>

namespace
{
using Bytes = std::vector<juce::uint8>;

/** When the first message equal to `bytes` was written; -1 when none was. */
double writtenAt (const std::vector<SentMidi>& sent, const Bytes& bytes)
{
    const auto at = std::find_if (sent.begin(), sent.end(), [&] (const SentMidi& s) { return s.bytes == bytes; });
    return at != sent.end() ? at->atMs : -1.0;
}

constexpr double generousMs = 250.0;

// The NRPN forms' second controllers: the number's low seven bits.
const Bytes hostForm { 0xB0, 98, 15 };         // parameter 20
const Bytes laterHostForm { 0xB0, 98, 16 };    // parameter 21
const Bytes categoryForm { 0xB0, 98, 117 };
const Bytes clockModeForm { 0xB0, 98, 4 };     // NRPN 388
const Bytes keyboardNote { 0x90, 60, 100 };
const Bytes bankSelect { 0xB0, 32, 1 };
}

class DirectActionTiming : public ::testing::TestWithParam<int> {};

TEST_P (DirectActionTiming, DirectActionsLeaveAtOnceAndAutomationWhenItsDelayIsUp)
{
    const int delayMs = GetParam();
    SynthRig rig;
    auto& state = rig.controller();
    state.setLatency (0, { delayMs, delayMs, delayMs, delayMs, delayMs, delayMs, delayMs });
    ASSERT_TRUE (rig.settle());
    rig.devices->clearSent (SynthRig::synthOutput);

    const double hostAt = juce::Time::getMillisecondCounterHiRes();
    state.setParameterFromHost (20, 77);
    const double actionsAt = juce::Time::getMillisecondCounterHiRes();
    state.changeParameter (117, 5, true, false, true);
    state.sendClockSelect (3);
    state.playNoteOn (1, 60, 100);
    ASSERT_TRUE (rig.settle());

    const auto sent = rig.devices->sentTo (SynthRig::synthOutput);

    for (const auto& action : { categoryForm, clockModeForm, keyboardNote })
    {
        const double at = writtenAt (sent, action);
        ASSERT_GE (at, 0.0) << (int) action[2];
        EXPECT_GE (at, actionsAt);
        EXPECT_LT (at, actionsAt + generousMs) << "held back by the automation's delay";
    }

    const double automated = writtenAt (sent, hostForm);
    ASSERT_GE (automated, 0.0);
    EXPECT_GE (automated, hostAt + delayMs);
    EXPECT_LT (automated, hostAt + delayMs + generousMs);

    if (delayMs >= 10)
    {
        EXPECT_LT (writtenAt (sent, categoryForm), automated) << "a direct action waited behind a delayed form";
    }

    // A program selection leaves at once as well, and the value still waiting is dropped: the
    // selected program replaces it.
    rig.devices->clearSent (SynthRig::synthOutput);
    state.setParameterFromHost (21, 66);
    const double selectedAt = juce::Time::getMillisecondCounterHiRes();
    state.selectProgram (1, 5, true);
    ASSERT_TRUE (rig.settle());

    const auto afterSelection = rig.devices->sentTo (SynthRig::synthOutput);
    const double selection = writtenAt (afterSelection, bankSelect);
    ASSERT_GE (selection, 0.0);
    EXPECT_LT (selection, selectedAt + generousMs);

    if (delayMs >= 10)
    {
        EXPECT_LT (writtenAt (afterSelection, laterHostForm), 0.0) << "a value from before the selection came after it";
    }
}

INSTANTIATE_TEST_SUITE_P (Delays, DirectActionTiming, ::testing::Values (0, 10, 200, 1000),
                          [] (const auto& test) { return std::to_string (test.param) + "ms"; });
