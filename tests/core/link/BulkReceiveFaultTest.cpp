// A synthesizer that disappears in the middle of a bank receive: it goes silent, the output to
// it is closed, or its input to the plug-in is. The transfer then waits without asking again or
// finishing, the editor's cancel ends it, and a dump that turns up afterwards is handled as an
// ordinary program dump.

#include <gtest/gtest.h>

#include "core/ports/MIDI_IN_Control.h"
#include "core/ports/MIDI_OUT_Control.h"
#include "tests/support/synth/SynthRig.h"

namespace
{
using Bytes = std::vector<juce::uint8>;
using Events = juce::Array<juce::uint32>;

juce::Array<juce::uint8> toArray (const Bytes& bytes) { return { bytes.data(), (int) bytes.size() }; }

constexpr int receivedBeforeLoss = 5;

struct Loss
{
    const char* name;
    void (*disappear) (SynthRig&);
};

const Loss losses[] = {
    { "the synthesizer goes silent", [] (SynthRig& rig) { rig.synth.setAnswering (SimulatedMophoX4::Answering::silently); } },
    { "the output to it is closed", [] (SynthRig& rig) { rig.controller().ports.midiOut->openPort (0); } },
    { "its input to the plug-in is closed", [] (SynthRig& rig) { rig.controller().ports.midiIn->openPort (0); } },
};

int countRequests (const SimulatedMophoX4& synth)
{
    int requests = 0;

    for (const auto& message : synth.receivedSysEx())
        requests += message.size() == 7 && message[3] == 0x05 ? 1 : 0;

    return requests;
}

/** What the editor's progress page does when it starts a receive of all user banks. */
void startReceiveAll (MidiCntrState& state)
{
    state.link.transferShown = true;
    state.link.transferKind = 7;
    state.link.bulkReceive = true;
    state.sendRequest (5, 0, 0);
}

/** What the editor does when the user closes the progress page. */
void cancelTransfer (MidiCntrState& state)
{
    state.link.transferShown = false;
    state.link.bulkReceive = false;
    state.link.transferKind = -1;
}
}

TEST (BulkReceiveFaultTest, ATransferWhoseSynthesizerDisappearsWaitsIsCancelledAndALateDumpIsAnOrdinaryOne)
{
    for (const auto& loss : losses)
    {
        SCOPED_TRACE (loss.name);
        SynthRig rig;
        auto& state = rig.controller();
        const auto untouched = state.bankSet.bankList[0]->getBankData();

        // The synthesizer answers a few programs, one request each, then it is gone.
        rig.synth.setAnswering (SimulatedMophoX4::Answering::late);
        startReceiveAll (state);

        for (int p = 0; p < receivedBeforeLoss; ++p)
        {
            ASSERT_EQ (1, rig.synth.releaseHeldAnswers());
            rig.drain();
        }

        loss.disappear (rig);
        rig.synth.setAnswering (SimulatedMophoX4::Answering::silently);
        rig.drain();
        rig.takeEvents();
        const int requestsBefore = countRequests (rig.synth);

        // Waiting: nothing more is asked for, nothing finishes, the progress page stays up.
        for (int i = 0; i < 3; ++i)
            rig.drain();

        EXPECT_EQ (requestsBefore, countRequests (rig.synth));
        EXPECT_TRUE (rig.takeEvents().isEmpty());
        EXPECT_TRUE (state.link.transferShown && state.link.bulkReceive);
        EXPECT_EQ (7, state.link.transferKind);

        for (int p = 0; p < receivedBeforeLoss; ++p)
            EXPECT_EQ (toArray (rig.synth.program (0, p)), state.bankSet.bankList[0]->getProgramData (p)) << p;

        for (int p = receivedBeforeLoss; p < 128; ++p)
            EXPECT_EQ (juce::Array<juce::uint8> (untouched.getRawDataPointer() + 256 * p, 256), state.bankSet.bankList[0]->getProgramData (p)) << p;

        // Cancelled, then the synthesizer comes back and its dump arrives after all.
        cancelTransfer (state);
        const auto editBefore = state.bankSet.workingBank->getEditBuffer();
        rig.controller().ports.midiIn->openPort (SynthRig::synthInput + 1);
        rig.controller().ports.midiOut->openPort (SynthRig::synthOutput + 1);

        const auto record = SimulatedMophoX4::makeRecord (2, 77);
        rig.synth.sendShort (SimulatedMophoX4::programDump (0, receivedBeforeLoss, record));
        rig.drain();

        EXPECT_EQ (toArray (record), state.bankSet.bankList[0]->getProgramData (receivedBeforeLoss));
        EXPECT_EQ (toArray (record), state.bankSet.workingBank->getEditBuffer());
        EXPECT_NE (editBefore, state.bankSet.workingBank->getEditBuffer());
        EXPECT_EQ (0, state.link.midiBank);
        EXPECT_EQ (receivedBeforeLoss, state.link.midiProgram);
        EXPECT_EQ ((Events { MidiCode::eventBankChanged, MidiCode::eventReloaded }), rig.takeEvents());
        EXPECT_EQ (requestsBefore, countRequests (rig.synth)) << "an ordinary dump asks for nothing";
        EXPECT_FALSE (state.link.transferShown || state.link.bulkReceive);
    }
}
