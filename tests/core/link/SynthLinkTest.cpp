/*
 * Drives the plug-in's controller state against a simulated synthesizer and compares both ends:
 * the bytes that reached the synthesizer, and the banks, edit buffer, link fields and event queue
 * on the plug-in's side. Most cases share a fixture that owns one rig, and a case that needs other
 * settings or a fresh start replaces it. The usual order is to clear what was recorded, act, call
 * settle before reading sent parameter changes or drain before reading the effect of incoming
 * messages, then compare. The end-to-end case uses a whole processor instead, with a listener in
 * the host's place, and follows a knob turn to the host and back.
 */
#include <gtest/gtest.h>

#include "core/plugin/QuorixAudioProcessor.h"
#include "core/ports/MIDI_IN_Control.h"
#include "core/ports/MIDI_OUT_Control.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/synth/SynthRig.h"

#include <chrono>
#include <thread>

namespace
{
using Bytes = std::vector<juce::uint8>;
using Controllers = std::vector<std::pair<int, int>>;

juce::Array<juce::uint8> toArray (const Bytes& bytes) { return { bytes.data(), (int) bytes.size() }; }

// Mirrors how the event queue encodes a transfer's position: the bank takes the bits above the low
// eight, so bank 2, program 127 is the base code plus 639. Program numbers stay below 256, so two
// slots never share a code.
constexpr juce::uint32 progress (int bank, int program)
{
    return MidiCode::eventTransferProgress + (juce::uint32) (bank * 256 + program);
}

/** Keeps the event queue at its full length, as the editor does while it is open. */
class QuietListener : public MidiCntrStateListener
{
public:
    void midiCntrStateChanged (MidiCntrState*) override {}
};

/** The controller wired to the simulated synthesizer. */
class SynthLinkTest : public ::testing::Test
{
protected:
    // Looks the state up through the rig on each call, so it stays right after a test replaces the
    // rig. A reference kept across such a replacement would dangle.
    MidiCntrState& state() { return *rig->state; }

    // Puts the link into a running transfer, then asks for the first program only; each dump that
    // arrives causes the next request. The fields are set before the request so that they are in
    // place whenever the answer is handled, since a dump outside a transfer selects its slot and
    // loads the edit buffer. Kind 7 runs through all four banks, while kind 0 stops at the end of
    // the given bank.
    void startReceive (int kind, int bank)
    {
        state().link.transferShown = true;
        state().link.transferKind = kind;
        state().link.bulkReceive = true;
        state().sendRequest (5, bank, 0);
    }

    Bytes programDump (int bank, int program, int seed) const
    {
        return SimulatedMophoX4::programDump (bank, program, SimulatedMophoX4::makeRecord (3, seed));
    }

    // A pointer, so that a test can build a rig with other settings. On assignment the new rig is
    // constructed before the old one is destroyed, so for a moment both exist.
    std::unique_ptr<SynthRig> rig = std::make_unique<SynthRig>();
};
}

// A full form is four controllers: 99 and 98 select the parameter, 6 and 38 carry the value's
// upper and lower seven bits. After the first change only the parts that differ are sent, and a
// repeated value sends nothing.
TEST_F (SynthLinkTest, NrpnFormsAreTrimmedToWhatTheSynthesizerDoesNotHaveYet)
{
    rig->synth.clearReceived();

    state().setParameterFromHost (0, 64);
    ASSERT_TRUE (rig->settle());
    EXPECT_EQ ((Controllers { { 99, 0 }, { 98, 0 }, { 6, 0 }, { 38, 64 } }), rig->synth.receivedControllers());

    rig->synth.clearReceived();
    state().setParameterFromHost (0, 65);
    ASSERT_TRUE (rig->settle());
    EXPECT_EQ ((Controllers { { 38, 65 } }), rig->synth.receivedControllers());

    rig->synth.clearReceived();
    state().setParameterFromHost (0, 65);
    ASSERT_TRUE (rig->settle());
    EXPECT_TRUE (rig->synth.receivedControllers().empty());

    // 200 is 1 * 128 + 72, so both value bytes go out while the selection is still left out.
    // sendNrpn writes to the wire only: the synthesizer ends with 200 and the working bank keeps
    // 65.
    state().sendNrpn (0, 200, 0, 0.0);
    ASSERT_TRUE (rig->settle());
    EXPECT_EQ ((Controllers { { 6, 1 }, { 38, 72 } }), rig->synth.receivedControllers());
    EXPECT_EQ (200, rig->synth.editBuffer()[0]);
    EXPECT_EQ (65, state().bankSet.workingBank->getEditBufferByte (0));
}

TEST_F (SynthLinkTest, AClockSelectMakesTheNextChangeSendTheWholeForm)
{
    // Selects parameter 20 on the wire first. Without the clock select in between, the later
    // change to 101 would need no more than its 38.
    state().setParameterFromHost (20, 100);
    ASSERT_TRUE (rig->settle());
    rig->synth.clearReceived();

    state().sendClockSelect (3);
    ASSERT_TRUE (rig->settle());
    // The clock is NRPN 388, which is 3 * 128 + 4, hence 99 with 3 and 98 with 4.
    EXPECT_EQ ((Controllers { { 99, 3 }, { 98, 4 }, { 6, 0 }, { 38, 3 } }), rig->synth.receivedControllers());
    EXPECT_EQ (3, rig->synth.global (3));

    rig->synth.clearReceived();
    state().setParameterFromHost (20, 101);
    ASSERT_TRUE (rig->settle());
    // Parameter 20 has NRPN number 15, so the two numberings must not be mixed up. The selection
    // has to be sent again because the clock select moved it; a lone 38 would have changed the
    // clock instead.
    EXPECT_EQ ((Controllers { { 99, 0 }, { 98, 15 }, { 6, 0 }, { 38, 101 } }), rig->synth.receivedControllers());
    EXPECT_EQ (101, rig->synth.editBuffer()[20]);
}

TEST_F (SynthLinkTest, ParameterChangesFromTwoThreadsNeverCutIntoEachOther)
{
    // The two threads use selections that differ in both bytes: the host's parameter is NRPN 15,
    // the other's run from 300 to 349, which is 99 with 2 and 98 with 44 to 93. Values pass 127 on
    // both sides, so controller 6 keeps changing too and is not trimmed away for good.
    std::thread host ([this] {
        for (int i = 0; i < 2000; ++i)
            state().setParameterFromHost (20, i % 160);
    });

    for (int i = 0; i < 2000; ++i)
        state().sendNrpn (300 + i % 50, i % 250, 0, 0.0);

    host.join();
    ASSERT_TRUE (rig->settle());

    // Whatever the trimming left out, every 98 follows a 99 and every 6 is followed by its 38.
    const auto controllers = rig->synth.receivedControllers();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE (controllers.empty());

    for (size_t i = 0; i < controllers.size(); ++i)
    {
        if (controllers[i].first == 99)
        {
            ASSERT_EQ (98, controllers[i + 1].first) << i;
        }

        if (controllers[i].first == 6)
        {
            ASSERT_EQ (38, controllers[i + 1].first) << i;
        }
    }
}

// Both instances move the one parameter selection that the synthesizer keeps. A form trimmed
// against a single instance's own history would put its value into the parameter the other one
// selected last, and one trimmed before the delay could be outdated when it leaves.
TEST_F (SynthLinkTest, WithADelayedHostAndTwoInstancesOnOnePortTheSynthesizerEndsWithEveryValue)
{
    // Host automation waits out a 10 ms delay while the category menu sends at once, and a
    // second instance sends to the same port: what the synthesizer makes of the wire, read in
    // the order it arrives, must be every parameter's last value.
    const juce::Array<int> tenMs { 10, 10, 10, 10, 10, 10, 10 };
    MidiCntrState other;
    state().setLatency (0, tenMs);
    other.setLatency (0, tenMs);
    // If the second instance had no open output, parameter 44 would never reach the wire and
    // nothing would compete for the port.
    ASSERT_TRUE (other.ports.midiOut->isOpen);
    constexpr int category = 117;
    int lastCategory = 0, last20 = 0, last44 = 0, last101 = 0;

    for (int r = 0; r < 400; ++r)
    {
        last20 = (r * 5) % 128;
        last44 = (r * 3 + 1) % 128;
        last101 = (r * 11) % 128;
        state().setParameterFromHost (20, last20);
        other.setParameterFromHost (44, last44);
        state().setParameterFromHost (101, last101);

        if (r % 7 == 3)
        {
            // Changes in one round out of seven, the last time at r = 395, where 56 % 16 gives 8.
            // The remaining rounds then send only other parameters, so a category value lost or
            // overwritten near the end is not repaired by a later one.
            lastCategory = (r / 7) % 16;
            state().changeParameter (category, lastCategory, true, false, true);
        }

        // A hundred sleeps of at least 1 ms stretch the loop over ten times the delay, so that
        // delayed values come due while new ones are still being set.
        if (r % 4 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    ASSERT_TRUE (rig->settle());
    const auto edit = rig->synth.editBuffer();
    EXPECT_EQ (edit[category], lastCategory);
    EXPECT_EQ (edit[20], last20);
    EXPECT_EQ (edit[44], last44);
    EXPECT_EQ (edit[101], last101);
    EXPECT_EQ (state().bankSet.workingBank->getEditBufferByte (category), lastCategory);
}

TEST_F (SynthLinkTest, BankSelectAndProgramChangeFromTheSynthesizerReloadTheEditBuffer)
{
    struct Case { bool thru; bool controllerBetween; int expectedBank; };
    // A controller between the two halves of the bank select matters only when setting 47 is on:
    // the bank then stays at 0 and just the program change takes effect.
    const Case cases[] = { { false, false, 2 }, { false, true, 2 }, { true, false, 2 }, { true, true, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.thru) + juce::String ((int) c.controllerBetween));
        // The setting is handed over at construction, so each case needs a rig of its own.
        rig = std::make_unique<SynthRig> (std::initializer_list<std::pair<int, const char*>> { { 47, c.thru ? "1" : "0" } });
        rig->synth.clearReceived();
        rig->takeEvents();

        rig->synth.sendShort ({ 0xB0, 0, 0 });

        if (c.controllerBetween)
            rig->synth.sendShort ({ 0xB0, 7, 90 });

        rig->synth.sendShort ({ 0xB0, 32, 2 });
        rig->synth.sendShort ({ 0xC0, 5 });
        rig->drain();

        EXPECT_EQ (c.expectedBank, state().link.midiBank);
        EXPECT_EQ (5, state().link.midiProgram);
        // The edit buffer is filled from the plug-in's own copy of the bank. The synthesizer is
        // not asked for the program, which the empty list of received messages confirms below.
        EXPECT_EQ (state().bankSet.bankList[c.expectedBank]->getProgramData (5), state().bankSet.workingBank->getEditBuffer());

        // Moving to bank 2 and then to program 5 leaves two events; when the bank stays at 0, one
        // is left.
        const int reloads = c.expectedBank == 2 ? 2 : 1;
        EXPECT_EQ (reloads, rig->takeEvents().size());
        EXPECT_TRUE (rig->synth.received().empty());
    }
}

TEST_F (SynthLinkTest, ABankSelectBeyondTheBanksChangesNothing)
{
    const auto before = state().bankSet.workingBank->getEditBuffer();
    rig->synth.sendShort ({ 0xB0, 0, 0 });
    // Bank 9 lies beyond the four banks, which are numbered 0 to 3.
    rig->synth.sendShort ({ 0xB0, 32, 9 });
    rig->drain();

    EXPECT_EQ (0, state().link.midiBank);
    EXPECT_EQ (before, state().bankSet.workingBank->getEditBuffer());
    EXPECT_TRUE (rig->takeEvents().isEmpty());
}

TEST_F (SynthLinkTest, ReceiveAllBringsEveryProgramAndEndsWithProgressBankChangedFinished)
{
    // The second round delivers each dump in three pieces, which must be joined before it counts
    // as an answer.
    for (const int pieces : { 1, 3 })
    {
        SCOPED_TRACE (pieces);
        rig = std::make_unique<SynthRig>();
        rig->synth.setDumpPieces (pieces);
        QuietListener listener;
        state().addListener (&listener);
        rig->takeEvents();

        startReceive (7, 0);
        rig->drain();

        const auto requests = rig->synth.receivedSysEx();
        ASSERT_EQ (512u, requests.size());

        // Requests run through the programs of one bank before the next begins: request 300 asks
        // for bank 2, program 44.
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ ((Bytes { 0xF0, 0x01, 0x29, 0x05, (juce::uint8) (i / 128), (juce::uint8) (i % 128), 0xF7 }), requests[(size_t) i]);

        for (int b = 0; b < 4; ++b)
            for (int p = 0; p < 128; ++p)
                ASSERT_EQ (toArray (rig->synth.program (b, p)), state().bankSet.bankList[b]->getProgramData (p)) << b << ":" << p;

        const auto events = rig->takeEvents();
        // 512 progress events, one per program, followed by the two that close the transfer.
        ASSERT_EQ (514, events.size());
        EXPECT_EQ (progress (0, 0), events[0]);
        EXPECT_EQ (progress (3, 127), events[511]);
        EXPECT_EQ (MidiCode::eventBankChanged, events[512]);
        EXPECT_EQ (MidiCode::eventTransferFinished, events[513]);
        EXPECT_EQ (0, state().link.midiBank);   // a bulk receive selects nothing
        // The listener dies at the end of the round while the rig lives on until it is replaced,
        // so it must be deregistered first.
        state().removeListener (&listener);
    }
}

TEST_F (SynthLinkTest, OneBankReceiveStopsAfterItsLastProgram)
{
    startReceive (0, 2);
    rig->drain();

    const auto requests = rig->synth.receivedSysEx();
    ASSERT_EQ (128u, requests.size());
    EXPECT_EQ ((Bytes { 0xF0, 0x01, 0x29, 0x05, 2, 127, 0xF7 }), requests.back());
    EXPECT_EQ (toArray (rig->synth.program (2, 127)), state().bankSet.bankList[2]->getProgramData (127));
    // The program after the bank's last one still differs from the synthesizer's, so the transfer
    // did not run on into bank 3.
    EXPECT_NE (toArray (rig->synth.program (3, 0)), state().bankSet.bankList[3]->getProgramData (0));

    const auto events = rig->takeEvents();
    ASSERT_EQ (130, events.size());
    // One progress event per program puts the last program at index 127, ahead of the two closing
    // events.
    EXPECT_EQ (progress (2, 127), events[127]);
    EXPECT_EQ (MidiCode::eventTransferFinished, events.getLast());
}

TEST_F (SynthLinkTest, ASilentSynthesizerLeavesTheTransferWaitingWithoutAskingAgain)
{
    rig->synth.setAnswering (SimulatedMophoX4::Answering::late);
    startReceive (0, 1);
    rig->drain();
    // Gives a timer, had one been set to repeat the request, the chance to fire.
    pumpMessagesFor (50);

    EXPECT_EQ (1u, rig->synth.receivedSysEx().size());
    EXPECT_TRUE (rig->takeEvents().isEmpty());

    // Late answers still advance the transfer, one request per answer.
    for (int p = 0; p < 3; ++p)
    {
        EXPECT_EQ (1, rig->synth.releaseHeldAnswers());
        rig->drain();
        // The first request plus one per answer: two after the first answer, four after the third,
        // the last of them still unanswered.
        EXPECT_EQ ((size_t) p + 2, rig->synth.receivedSysEx().size());
    }

    EXPECT_EQ ((juce::Array<juce::uint32> { progress (1, 0), progress (1, 1), progress (1, 2) }), rig->takeEvents());
}

TEST_F (SynthLinkTest, AGlobalDumpBringsTheSynthesizerOnLine)
{
    rig->takeEvents();
    state().probeConnection();

    EXPECT_EQ ((Bytes { 0xF0, 0x01, 0x29, 0x0E, 0xF7 }), rig->synth.receivedSysEx().back());
    // The probe only asks. The link counts as online once the global dump has been handled, not
    // when the request leaves.
    EXPECT_FALSE (state().link.online);
    rig->drain();

    EXPECT_TRUE (state().link.online);
    ASSERT_EQ (SimulatedMophoX4::globalCount, state().link.globals.size());

    for (int g = 0; g < SimulatedMophoX4::globalCount; ++g)
        EXPECT_EQ (rig->synth.global (g), state().link.globals[g]);

    EXPECT_EQ ((juce::Array<juce::uint32> { MidiCode::eventOffline, MidiCode::eventOnline }), rig->takeEvents());

    // A shorter dump overwrites the first entries and keeps the rest.
    state().handleSysEx (toArray ({ 0xF0, 0x01, 0x29, 0x0F, 0x03, 0x01, 0x0A, 0x00, 0xF7 }));
    // Each global arrives as two nibbles, the lower one first: 0x03 and 0x01 make 0x13, and 0x0A
    // and 0x00 make 0x0A.
    EXPECT_EQ (0x13, state().link.globals[0]);
    EXPECT_EQ (0x0A, state().link.globals[1]);
    EXPECT_EQ (rig->synth.global (2), state().link.globals[2]);
}

TEST_F (SynthLinkTest, AGlobalDumpDuringAPortScanSavesThePortsAtOnce)
{
    state().editorPrefs.scanMode = true;
    state().editorPrefs.scanInPort = 3;
    state().editorPrefs.scanOutPort = 2;
    state().probeConnection();
    rig->drain();

    // Read while the controller is still alive, so the values cannot come from a save at shutdown.
    // Entries 1 and 2 hold the input and output ports.
    const auto saved = SettingsFileStore::parse (ControllerSettings::file().loadFileAsString());
    ASSERT_EQ (82, saved.size());
    EXPECT_EQ (juce::String ("3"), saved[1]);
    EXPECT_EQ (juce::String ("2"), saved[2]);
    EXPECT_TRUE (state().link.online);
}

TEST_F (SynthLinkTest, DumpsOfAnotherDeviceCommandLengthOrSlotAreIgnored)
{
    // A valid dump for bank 1, program 5. Each variant departs from it in one respect, so that one
    // that slipped through would mostly show as a change in that slot.
    auto dump = programDump (1, 5, 77);
    const auto wrongDevice = [&] { auto d = dump; d[2] = 0x2A; return d; }();
    const auto wrongCommand = [&] { auto d = dump; d[3] = 0x04; return d; }();
    const auto wrongBank = programDump (9, 5, 77);
    // Drops the last data byte along with the closing F7, then closes the message again: well
    // formed, but one byte short.
    const auto tooShort = [&] { Bytes d (dump.begin(), dump.end() - 2); d.push_back (0xF7); return d; }();
    // 0x80 is 128, one past the last program.
    const auto beyondPrograms = [&] { auto d = dump; d[5] = 0x80; return d; }();

    for (const auto& bad : { wrongDevice, wrongCommand, wrongBank, beyondPrograms, tooShort })
        state().handleSysEx (toArray (bad));

    rig->synth.sendShort (Bytes (dump.begin(), dump.end() - 1));   // never completed
    rig->drain();

    // Bank 1 must still equal a freshly loaded factory bank, which covers all its slots and not
    // just the one addressed.
    Bank_Program factory;
    factory.loadFactoryBank (1);
    EXPECT_EQ (factory.getBankData(), state().bankSet.bankList[1]->getBankData());
    EXPECT_TRUE (rig->takeEvents().isEmpty());
    EXPECT_EQ (0, state().link.midiProgram);
}

TEST_F (SynthLinkTest, AProgramDumpLandsInItsSlotAndTheEditBufferAnEditBufferDumpOnlyThere)
{
    rig->takeEvents();
    const auto record = SimulatedMophoX4::makeRecord (3, 77);

    rig->synth.sendShort (SimulatedMophoX4::programDump (1, 5, record));

    // Through the message loop, as the controller's change callback runs it.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return state().link.midiProgram == 5; }));
    EXPECT_EQ (1, state().link.midiBank);
    EXPECT_EQ (toArray (record), state().bankSet.bankList[1]->getProgramData (5));
    EXPECT_EQ (toArray (record), state().bankSet.workingBank->getEditBuffer());
    EXPECT_EQ ((juce::Array<juce::uint32> { MidiCode::eventBankChanged, MidiCode::eventReloaded }), rig->takeEvents());

    const auto other = SimulatedMophoX4::makeRecord (2, 3);
    const auto bankBefore = state().bankSet.bankList[1]->getBankData();
    // Handed straight to the handler, so the result can be checked without running the message
    // loop. Only the edit buffer changes, and the single event reflects that.
    state().handleSysEx (toArray (SimulatedMophoX4::editBufferDump (other)));

    EXPECT_EQ (toArray (other), state().bankSet.workingBank->getEditBuffer());
    EXPECT_EQ (bankBefore, state().bankSet.bankList[1]->getBankData());
    EXPECT_EQ ((juce::Array<juce::uint32> { MidiCode::eventReloaded }), rig->takeEvents());
}

TEST_F (SynthLinkTest, RequestsHaveTheirFormsAndUnknownKindsSendNothing)
{
    // Keeps answers from arriving and setting off anything besides the four calls.
    rig->synth.setAnswering (SimulatedMophoX4::Answering::silently);
    state().sendRequest (5, 3, 127);
    state().sendRequest (6, 0, 0);
    state().sendRequest (14, 0, 0);
    state().sendRequest (100, 0, 0);

    // The kind becomes the command byte, 14 being 0x0E. Only kind 5 carries a bank and a program,
    // and kind 100 leaves no message.
    const std::vector<Bytes> expected { { 0xF0, 0x01, 0x29, 0x05, 3, 127, 0xF7 }, { 0xF0, 0x01, 0x29, 0x06, 0xF7 },
                                        { 0xF0, 0x01, 0x29, 0x0E, 0xF7 } };
    EXPECT_EQ (expected, rig->synth.receivedSysEx());
}

TEST_F (SynthLinkTest, KeyboardAndScreenNotesReachTheSynthesizerAndTheHost)
{
    rig = std::make_unique<SynthRig> (std::initializer_list<std::pair<int, const char*>> { { 46, "1" } });
    rig->takeEvents();

    rig->keyboard ({ 0x90, 60, 100 });
    rig->keyboard ({ 0xB0, 1, 20 });
    // Controller 99 is held back from both the synthesizer and the host: it would move the
    // parameter selection that trimmed forms rely on.
    rig->keyboard ({ 0xB0, 99, 3 });
    EXPECT_EQ ((std::vector<Bytes> { { 0x90, 60, 100 }, { 0xB0, 1, 20 } }), rig->synth.received());
    rig->drain();

    EXPECT_EQ ((juce::Array<juce::uint32> { MidiCode::packMidi (0x90, 1, 60 * 128 + 100),
                                            MidiCode::packMidi (0xB0, 1, 1 * 128 + 20) }),
               rig->takeEvents());

    EXPECT_EQ (2, state().hostRouting.hostMidi.size());

    rig->synth.clearReceived();
    // Channels count from 1, so channel 2 gives status 0x91. The velocity of 300 is limited to
    // 127, whereas note 128 is dropped altogether. The bend of 8192 is 64 * 128, sent low byte
    // first as 0x00, 0x40.
    state().playNoteOn (2, 64, 300);
    state().playNoteOff (2, 64);
    state().playPitchBend (2, 8192);
    state().playNoteOn (2, 128, 100);
    EXPECT_EQ ((std::vector<Bytes> { { 0x91, 64, 127 }, { 0x81, 64, 0 }, { 0xE1, 0x00, 0x40 } }), rig->synth.received());

    state().ports.midiOut->openPort (0);
    state().playNoteOn (1, 60, 100);
    // Two messages from the keyboard, three played on screen, and the last note, which reaches the
    // host even though the output is closed.
    EXPECT_EQ (6, state().hostRouting.hostMidi.size());
}

TEST_F (SynthLinkTest, AStrayDataEntryOrAGlobalNrpnChangesNoParameter)
{
    const auto before = state().relays.parameterRelay->values.size();

    // A value with no selection before it belongs to no parameter and must not fall to parameter
    // 0.
    rig->synth.sendShort ({ 0xB0, 38, 5 });   // no NRPN selected since start
    rig->synth.sendNrpn (388, 2);             // the synthesizer's clock setting
    rig->drain();

    EXPECT_EQ (before, state().relays.parameterRelay->values.size());
}

//==================================================================================================
namespace
{
// Stands in for the host and records, in order, the changes and gesture edges that the processor
// reports.
class HostEdits : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back ({ index, value });
    }

    // Pure virtual in the base class, so it has to be defined even though nothing is recorded.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begins.push_back (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ends.push_back (index); }

    std::vector<std::pair<int, float>> changes;
    std::vector<int> begins, ends;
};
}

TEST (SynthLinkEndToEndTest, AKnobTurnedOnTheSynthesizerBecomesOneHostGestureAndIsSentBackOnce)
{
    SynthRig rig ({}, false);
    QuorixAudioProcessor processor;
    rig.external = &processor.state;
    HostEdits edits;
    processor.addListener (&edits);
    rig.synth.clearReceived();

    for (const int value : { 100, 101, 102 })
        rig.synth.turnKnob (20, value);

    // Waits for both results, because the host being told of a value and the edit buffer holding
    // it are separate steps.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return edits.changes.size() >= 3 && processor.state.bankSet.workingBank->getEditBufferByte (20) == 102; }));

    // Three values share one gesture, which is still open since less than a second has passed.
    EXPECT_EQ (std::vector<int> { 20 }, edits.begins);
    EXPECT_TRUE (edits.ends.empty());
    ASSERT_EQ (3u, edits.changes.size());
    // The host gets values scaled to the parameter's range, whose top is 164 here.
    EXPECT_FLOAT_EQ (100.0f / 164.0f, edits.changes[0].second);
    EXPECT_EQ (20, edits.changes[2].first);

    // The values go back as the host's answer stores them, each once at most and in order: one
    // that waited for the wire gives way to a newer one, and the last always arrives.
    ASSERT_TRUE (rig.settle());
    const auto back = rig.synth.receivedControllers();
    ASSERT_GE (back.size(), 4u) << ::testing::PrintToString (back);
    EXPECT_EQ (Controllers (back.begin(), back.begin() + 3), (Controllers { { 99, 0 }, { 98, 15 }, { 6, 0 } }));
    EXPECT_EQ (back.back(), (std::pair<int, int> { 38, 102 }));

    // Starts after the selection and the upper value byte, which stays 0 and is sent once.
    // Strictly rising values rule out repeats and reordering: 100, 102 passes, while 101, 101
    // fails. The bound leaves out the last entry, which has no successor.
    for (size_t i = 3; i + 1 < back.size(); ++i)
    {
        EXPECT_EQ (back[i].first, 38);
        EXPECT_LT (back[i].second, back[i + 1].second) << ::testing::PrintToString (back);
    }

    // A second after the last value every open gesture ends.
    EXPECT_TRUE (processor.state.relays.synthGestures.isWaiting());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! edits.ends.empty(); }));
    EXPECT_EQ (std::vector<int> { 20 }, edits.ends);
    EXPECT_FALSE (processor.state.relays.synthGestures.isWaiting());

    // The listener is destroyed before the processor, being declared after it, so it must be taken
    // off first.
    processor.removeListener (&edits);
}

TEST_F (SynthLinkTest, TheEditorsDumpsAndModulationLeaveThroughTheLinkAndTheHostHearsNone)
{
    rig->synth.setAnswering (SimulatedMophoX4::Answering::silently);
    rig->takeEvents();
    const auto record = SimulatedMophoX4::makeRecord (3, 9);
    // sendEditBufferDump takes its data from the working bank, while sendProgramDump is given the
    // record as an argument.
    state().bankSet.workingBank->setEditBuffer (toArray (record));

    state().sendProgramDump (2, 17, toArray (record));
    state().sendEditBufferDump();
    state().sendModulation (3, 64);

    const std::vector<Bytes> dumps { SimulatedMophoX4::programDump (2, 17, record),
                                     SimulatedMophoX4::editBufferDump (record) };
    EXPECT_EQ (dumps, rig->synth.receivedSysEx());
    auto everything = dumps;
    // Channel 3 gives status 0xB2, and controller 1 is modulation. The full list keeps the order
    // of arrival, so the comparison also shows that the modulation did not overtake the dumps.
    everything.push_back ({ 0xB2, 1, 64 });
    EXPECT_EQ (everything, rig->synth.received());
    EXPECT_EQ (0, state().hostRouting.hostMidi.size());
}
