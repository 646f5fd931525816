/*
 * Exercises three parts directly: the settings list and its number parsing, the ports' choice of
 * delay, and the relays that carry parameter changes and gestures to the host. The first two run
 * as parameterised tests over tables of rows. The ports write their latency values back into the
 * settings they were given, so that test reads both objects.
 */
#include <gtest/gtest.h>

#include "core/files/ControllerSettings.h"
#include "core/host/HostRelays.h"
#include "core/ports/SynthPorts.h"
#include "tests/support/common/TestHome.h"

// The controller's parts on their own, without a controller around them.

namespace
{
struct EntryRow { const char* text; int value; };

// The test framework finds this by argument type and prints the text instead of the row's raw
// bytes.
void PrintTo (const EntryRow& row, std::ostream* out) { *out << '"' << row.text << '"'; }

struct SettingsEntryAsInt : ::testing::TestWithParam<EntryRow>
{
    // Runs before the test body, so the temporary home is in place when the settings are created.
    SettingsEntryAsInt() { useTemporaryHome(); }
};
}

TEST_P (SettingsEntryAsInt, ReadsTheLeadingDigitsAndNothingElse)
{
    ControllerSettings settings;
    settings.settings.add (GetParam().text);
    EXPECT_EQ (settings.asInt (0), GetParam().value);
    EXPECT_EQ (settings.asInt (1), 0) << "a missing entry reads as 0";
}

// Parsing stops at the first character that does not fit, so a leading space gives 0. At most nine
// digits are read: "1234567890123" gives 123456789.
INSTANTIATE_TEST_SUITE_P (Entries, SettingsEntryAsInt, ::testing::Values (
    EntryRow { "42", 42 }, EntryRow { "-7", -7 }, EntryRow { "12abc", 12 }, EntryRow { "abc", 0 },
    EntryRow { "", 0 }, EntryRow { "-", 0 }, EntryRow { "1234567890123", 123456789 },
    EntryRow { " 5", 0 }));

//==================================================================================================
namespace
{
struct DelayRow { int rate; int mode; int delayMs; };

void PrintTo (const DelayRow& row, std::ostream* out) { *out << row.rate << " Hz, mode " << row.mode; }

struct PortsDelay : ::testing::TestWithParam<DelayRow>
{
    PortsDelay() { useTemporaryHome(); }
};
}

TEST_P (PortsDelay, TakesTheDelayOfTheRateUnlessTheModeTurnsItOff)
{
    ControllerSettings settings;
    // Fills the list first, so that the entries read back below, up to index 18, exist.
    for (int i = 0; i < 60; ++i)
        settings.settings.add ("0");

    SynthPorts ports { settings };

    // The seven values all differ, so the result shows which one was picked. The first six belong
    // to the rates from 44100 to 192000, and the seventh is found in entry 18.
    ports.setLatency (GetParam().mode, { 1, 2, 3, 4, 5, 6, 7 });
    ports.setSampleRateIndex (GetParam().rate);

    EXPECT_EQ (ports.currentDelayMs(), GetParam().delayMs);
    EXPECT_EQ (ports.sampleRate.load(), (double) GetParam().rate);
    EXPECT_EQ (settings.asInt (17), GetParam().mode) << "the mode is kept in the settings";
    EXPECT_EQ (settings.asInt (13), 3);
    EXPECT_EQ (settings.asInt (18), 7);
}

// A rate without a delay of its own, 22050, takes the first one. Mode 99 still leaves the delay
// on, while 100 and 402 turn it off.
INSTANTIATE_TEST_SUITE_P (Rates, PortsDelay, ::testing::Values (
    DelayRow { 44100, 0, 1 }, DelayRow { 48000, 0, 2 }, DelayRow { 88200, 0, 3 }, DelayRow { 96000, 0, 4 },
    DelayRow { 176400, 0, 5 }, DelayRow { 192000, 0, 6 }, DelayRow { 22050, 0, 1 },
    DelayRow { 48000, 99, 2 }, DelayRow { 48000, 100, 0 }, DelayRow { 44100, 402, 0 }));

//==================================================================================================
TEST (HostRelaysTest, ScalesValuesToTheSlotsRangeAndDropsSlotsOutsideIt)
{
    struct : juce::Timer { void timerCallback() override {} } gestureTimer;
    // Four slots with a maximum of 200, except slot 2 with 0. A value of 50 becomes 50 / 200 =
    // 0.25, and slot 2 gives 0 where a division would have no valid result.
    HostRelays relays { 4, [] (int index) { return index == 2 ? 0 : 200; }, gestureTimer };

    for (const int index : { 0, 2, 3, -1, 4 })
        relays.relayParameter (index, 50);

    EXPECT_EQ (relays.parameterRelay->indices, (juce::Array<int> { 0, 2, 3 }));
    EXPECT_EQ (relays.parameterRelay->values, (juce::Array<float> { 0.25f, 0.0f, 0.25f }));

    // The begin and the end name different slots on purpose, so a mix-up of the two relays would
    // show.
    relays.beginGesture (3);
    relays.endGesture (1);
    EXPECT_EQ (relays.gestureBeginRelay->gestureBegin, (juce::Array<int> { 3 }));
    EXPECT_EQ (relays.gestureEndRelay->gestureEnd, (juce::Array<int> { 1 }));
    relays.stop();
}
