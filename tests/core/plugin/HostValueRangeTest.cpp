// Host values outside 0..1 and bytes above a slot's maximum, through the processor and its
// parameter objects: what is stored, what reaches the synthesizer and what the host reads back.

#include <gtest/gtest.h>

#include "core/plugin/QuorixAudioProcessor.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/plugin/HostileHostValues.h"
#include "tests/support/synth/NrpnWire.h"
#include "tests/support/synth/SynthRig.h"

#include <cmath>

namespace
{
using Bytes = juce::Array<juce::uint8>;
using HostileHostValues::Outcome;

constexpr int sentinelSlot = 3;   // maximum 127, NRPN 3

Bytes bytesOf (const juce::MemoryBlock& block)
{
    return Bytes (static_cast<const juce::uint8*> (block.getData()), (int) block.getSize());
}

/** A record whose parameter bytes all lie above their slot's maximum: just above for some, far
    above for others (255 is above every maximum). */
Bytes recordAboveEveryMaximum (const MidiCntrState& state)
{
    Bytes record;

    // Two slots in three get a byte one to five above their maximum: slot 1 with a maximum of 120
    // would get 120 + 1 + 1 = 122. Every third slot, and those past the host parameters, get 255.
    // The cap at 255 keeps the sum within a byte.
    for (int i = 0; i < 256; ++i)
        record.add ((juce::uint8) (i < QuorixAudioProcessor::numHostParameters && i % 3 != 0
                                       ? juce::jmin (255, state.tables.maximum[i] + 1 + i % 5)
                                       : 255));

    return record;
}

juce::MemoryBlock programChunkOf (const Bytes& record)
{
    juce::MemoryBlock chunk;
    // The header is 29 characters, appended without the terminating zero, and the 256 bytes of the
    // record follow directly.
    chunk.append ("ZurodIvuvinSettingsVersion100", 29);
    chunk.append (record.getRawDataPointer(), (size_t) record.size());
    return chunk;
}
}

TEST (HostValueRangeTest, TheByteForAHostValueNeverLeavesTheSlotsRange)
{
    struct Case { int maximum; float value; int byte; };
    // Values are scaled by the maximum and rounded, so 0.5 of 103 is 51.5 and gives 52. Converting
    // a float as large as 1.0e30 to an int is undefined in C++, so the limit has to apply before
    // the conversion. Not-a-number gives 0 here, because this function knows of no earlier byte it
    // could keep.
    const Case cases[] = { { 103, 2.0f, 103 }, { 120, -0.5f, 0 }, { 164, 1.0e30f, 164 }, { 250, -1.0e30f, 0 },
                           { 127, std::numeric_limits<float>::quiet_NaN(), 0 },
                           { 127, std::numeric_limits<float>::infinity(), 127 },
                           { 127, std::numeric_limits<float>::denorm_min(), 0 }, { 126, -0.0f, 0 },
                           { 120, 1.0f, 120 }, { 103, 0.5f, 52 } };

    for (const auto& c : cases)
        EXPECT_EQ (QuorixAudioProcessor::byteForHostValue (c.maximum, c.value), c.byte) << c.maximum << " x " << c.value;
}

// Each case starts from a byte inside the range; a marker value on another slot, waited for on
// the synthesizer, closes the case's stretch of the wire.
TEST (HostValueRangeTest, HostValuesAreLimitedToTheRangeAndNonNumbersIgnored)
{
    SynthRig rig ({}, false);
    QuorixAudioProcessor processor;
    auto& state = processor.state;
    auto& synth = rig.synth;
    auto& sentinel = *processor.getParameters()[sentinelSlot];
    int marker = 0;

    const auto closeStretch = [&] {
        // The marker alternates between 10 and 20, so each call waits for a real change. With a
        // fixed value the wait would end at once on the marker of the call before. The marker is
        // sent last, so when it shows up, what was sent before it has arrived too.
        marker = marker == 10 ? 20 : 10;
        sentinel.setValue ((float) marker / 127.0f);
        return waitUntil ([&] { return synth.editBuffer()[sentinelSlot] == marker; });
    };

    for (const auto& slot : HostileHostValues::slots)
    {
        auto& parameter = *processor.getParameters()[slot.index];
        const int start = HostileHostValues::startByte (slot);

        for (const auto& c : HostileHostValues::cases)
        {
            SCOPED_TRACE (juce::String ("slot ") + juce::String (slot.index) + ", value " + c.what);
            parameter.setValue ((float) start / (float) slot.maximum);
            ASSERT_EQ (state.bankSet.workingBank->getEditBufferByte (slot.index), start);
            ASSERT_TRUE (closeStretch());
            // Counted only after the marker has arrived, so the start value and its marker lie
            // before this point and the case's own values after it.
            const auto valuesBefore = NrpnWire::values (synth.received()).size();
            // Empties the queue of the events from the start value and the marker, leaving only
            // what the tested value posts.
            state.takeEvents();

            parameter.setValue (c.value);
            const int expected = HostileHostValues::expectedByte (slot, c.outcome);
            // Taken before the stretch is closed, since the marker is a parameter change as well
            // and would add an event of its own.
            const auto events = state.takeEvents();
            ASSERT_TRUE (closeStretch());

            EXPECT_EQ (state.bankSet.workingBank->getEditBufferByte (slot.index), expected);
            EXPECT_FLOAT_EQ (parameter.getValue(), (float) expected / (float) slot.maximum);

            // The expected event is 0x10000000 with the slot in the second lowest byte and the
            // value in the lowest: slot 13 at value 3 would be 13 * 256 + 3, giving 0x10000D03.
            if (c.outcome == Outcome::ignored)
                EXPECT_TRUE (events.isEmpty());
            else
                EXPECT_EQ (events, (juce::Array<juce::uint32> { 0x10000000u + (juce::uint32) (slot.index * 256 + expected) }));

            // The stretch of the wire: this slot's value (none when ignored), then the marker.
            const auto wire = NrpnWire::values (synth.received());
            // The last value is the marker and is left out. It is sure to be there, because
            // closeStretch was asserted just before.
            std::vector<std::pair<int, int>> sent (wire.begin() + (std::ptrdiff_t) valuesBefore, wire.end() - 1);
            // The wire carries the slot's NRPN number, which is why the pair uses slot.nrpn and
            // not the slot's index.
            const auto expectedSent = c.outcome == Outcome::ignored ? std::vector<std::pair<int, int>>()
                                                                    : std::vector<std::pair<int, int>> { { slot.nrpn, expected } };
            EXPECT_EQ (sent, expectedSent);
            EXPECT_EQ ((int) synth.editBuffer()[(size_t) slot.index], expected);
        }
    }
}

TEST (HostValueRangeTest, BytesAboveTheMaximumReadAsTheTopAndStayUntilTheParameterIsSet)
{
    useTemporaryHome();
    QuorixAudioProcessor processor;
    auto& state = processor.state;
    const auto record = recordAboveEveryMaximum (state);
    const auto chunk = programChunkOf (record);
    processor.setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize());
    // Loading a program does not limit its bytes; the record arrives unchanged.
    ASSERT_EQ (state.bankSet.workingBank->getEditBuffer(), record);

    for (int i = 0; i < QuorixAudioProcessor::numHostParameters; ++i)
    {
        const auto& parameter = *processor.getParameters()[i];
        // The host is given a value limited to 1.0, where the plain quotient would be larger: a
        // byte of 122 over a maximum of 120 is about 1.017.
        EXPECT_EQ (parameter.getValue(), 1.0f) << "slot " << i;
        EXPECT_EQ (processor.getParameters()[i]->getCurrentValueAsText(), ParDes::valueText (state.tables.displayCode[i], record[i]))
            << "slot " << i << ": the text is the byte's own";
    }

    // Reading changed nothing, and both chunks carry the bytes as they are.
    EXPECT_EQ (state.bankSet.workingBank->getEditBuffer(), record);
    juce::MemoryBlock bank, program;
    processor.getStateInformation (bank);
    processor.getCurrentProgramStateInformation (program);
    EXPECT_EQ (bytesOf (program), bytesOf (chunk));

    useTemporaryHome();
    QuorixAudioProcessor other;
    other.setStateInformation (bank.getData(), (int) bank.getSize());
    // The record was loaded into the first processor's edit buffer, yet it comes back as the data
    // of program 0, so the bank chunk carries the edited state.
    EXPECT_EQ (other.state.bankSet.workingBank->getProgramData (0), record);
    juce::MemoryBlock bankAgain;
    other.getStateInformation (bankAgain);
    // Saving again gives the same bytes, so neither loading nor saving pulled a value down to its
    // maximum.
    EXPECT_EQ (bytesOf (bankAgain), bytesOf (bank));

    // Setting a parameter replaces its byte, and only its byte.
    processor.getParameters()[114]->setValue (0.5f);
    // The expected record differs from the loaded one in slot 114 alone, so the comparison also
    // fails if setting one parameter limited the others.
    auto changed = record;
    changed.set (114, 64);
    EXPECT_EQ (state.bankSet.workingBank->getEditBuffer(), changed);
}

TEST (HostValueRangeTest, AValueFromTheSynthesizerAboveTheMaximumReachesTheHostAsTheTop)
{
    useTemporaryHome();
    QuorixAudioProcessor processor;

    struct Told : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { values.emplace_back (index, value); }
        // Pure virtual in JUCE's listener, so it needs a body even though the test has no use for
        // it.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::vector<std::pair<int, float>> values;
    } told;

    processor.addListener (&told);
    // 5 over a maximum of 3 must reach the host as 1.0. The second change is within its range and
    // is passed on as 63 / 126 = 0.5, which shows that only values above the maximum are cut.
    processor.state.changeParameter (13, 5, false, true, false);    // maximum 3
    processor.state.changeParameter (136, 63, false, true, false);  // maximum 126
    // The host is told from the message loop, so messages are pumped until both changes have
    // arrived. Stopping here on failure also keeps the indexing below within the list.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return told.values.size() == 2; }));
    // The processor holds a plain pointer to the listener and is destroyed after it, so the
    // listener is taken off first.
    processor.removeListener (&told);

    EXPECT_EQ (told.values[0], std::make_pair (13, 1.0f));
    EXPECT_EQ (told.values[1], std::make_pair (136, 0.5f));
}
