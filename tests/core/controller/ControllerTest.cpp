/*
 * Drives the controller through its public calls and checks what reaches its tables, banks, event
 * queue and relays. A change posts a numeric code to the queue and notifies the listeners;
 * takeEvents returns the waiting codes and empties the queue, so several tests call it first to
 * discard what is already there. Parameter changes and gestures meant for the host are read from
 * the relays' lists, which keep growing during a test. Gestures begun by the synthesizer end
 * through a one-second timer, so those tests must run the message loop or call the timer's
 * callback themselves.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "core/controller/MidiCntrState.h"
#include "core/model/DSI_Program.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/synth/RecordFixtures.h"

namespace
{
using Bytes = juce::Array<juce::uint8>;
Bytes patterned (int seed) { return RecordFixtures::patterned (seed, 3, 0x7F); }

// Counts its calls and, when given a list, appends its tag to it. Listeners that share one list
// reveal the order in which they were called. The list is not owned and must outlive the listener.
struct RecordingListener : MidiCntrStateListener
{
    explicit RecordingListener (std::vector<char>* order = nullptr, char tag = 0) : callOrder (order), name (tag) {}

    void midiCntrStateChanged (MidiCntrState*) override
    {
        ++calls;
        if (callOrder != nullptr)
            callOrder->push_back (name);
    }

    int calls = 0;
    std::vector<char>* callOrder;
    char name;
};

struct ControllerFixture : ::testing::Test
{
    // The controller is created in the body and not as an initialiser, because the temporary home
    // has to be set before its constructor runs.
    ControllerFixture() { useTemporaryHome(); state = std::make_unique<MidiCntrState>(); }

    void pumpMessages() { pumpMessagesFor (20); }

    // Held by pointer so that a test can destroy the controller and build another one midway.
    std::unique_ptr<MidiCntrState> state;
};
}

//==================================================================================================
TEST_F (ControllerFixture, MaximaMinimaAndDisplayCodes)
{
    struct Case { int slot, maximum; };
    const Case cases[] = {
        { 0, 120 }, { 1, 100 }, { 2, 103 }, { 3, 127 }, { 4, 1 }, { 5, 127 }, { 12, 1 }, { 13, 3 }, { 14, 5 },
        { 15, 12 }, { 20, 164 }, { 25, 254 }, { 42, 166 }, { 43, 4 }, { 44, 127 }, { 45, 47 }, { 46, 1 },
        { 57, 166 }, { 61, 1 }, { 62, 47 }, { 63, 254 }, { 71, 22 }, { 72, 254 }, { 73, 47 }, { 82, 47 },
        { 83, 254 }, { 84, 47 }, { 91, 254 }, { 92, 47 }, { 93, 4 }, { 94, 5 }, { 95, 1 }, { 98, 2 },
        { 101, 250 }, { 102, 12 }, { 103, 14 }, { 105, 5 }, { 107, 47 }, { 108, 48 }, { 110, 48 },
        { 117, 127 }, { 120, 127 }, { 135, 127 }, { 136, 126 }, { 183, 126 }, { 184, 126 }, { 185, 127 }, { 199, 127 }
    };

    for (const auto& c : cases)
        EXPECT_EQ (state->tables.maximum[c.slot], c.maximum) << "slot " << c.slot;

    // Slot 101 is the one slot with a minimum other than 0, and the display code 567 covers slots
    // 120 to 184, both ends included.
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_EQ (state->tables.minimum[i], i == 101 ? 30 : 0) << "slot " << i;
        EXPECT_EQ (state->tables.displayCode[i], (i >= 120 && i <= 184) ? 567 : 0) << "slot " << i;
    }
}

TEST_F (ControllerFixture, NrpnNumbersBothWays)
{
    struct Case { int slot, nrpn; };
    // Several slots share a number: 99 and 105 both give 94, 100 and 106 both give 101, and 96 and
    // 111 both give 111. The table therefore has no plain inverse.
    const Case slotToNrpn[] = {
        { 0, 0 }, { 4, 4 }, { 5, 114 }, { 6, 5 }, { 10, 9 }, { 11, 115 }, { 12, 10 }, { 14, 12 }, { 15, 93 },
        { 16, 13 }, { 17, 14 }, { 18, 116 }, { 19, 110 }, { 20, 15 }, { 32, 27 }, { 33, 30 }, { 39, 36 },
        { 40, 28 }, { 41, 29 }, { 42, 37 }, { 69, 64 }, { 70, 98 }, { 71, 65 }, { 82, 76 }, { 83, 81 },
        { 92, 90 }, { 93, 95 }, { 94, 96 }, { 95, 99 }, { 96, 111 }, { 98, 113 }, { 99, 94 }, { 100, 101 },
        { 101, 91 }, { 102, 92 }, { 103, 97 }, { 104, 100 }, { 105, 94 }, { 106, 101 }, { 107, 77 },
        { 110, 80 }, { 111, 111 }, { 199, 199 }
    };

    for (const auto& c : slotToNrpn)
        EXPECT_EQ (state->tables.nrpnOfIndex[c.slot], c.nrpn) << "slot " << c.slot;

    struct Lookup { int nrpn, slot; };
    // The way back has to settle on one slot for a shared number: 94 and 101 lead to the higher
    // slot, 105 and 106, but 111 leads to the lower one, 96. Number 400 ends at slot 200.
    const Lookup nrpnToSlot[] = { { 94, 105 }, { 101, 106 }, { 114, 5 }, { 102, 102 }, { 250, 255 }, { 400, 200 },
                                { 0, 0 }, { 111, 96 }, { 200, 200 }, { 383, 383 } };

    for (const auto& c : nrpnToSlot)
        EXPECT_EQ (state->indexForNrpn (c.nrpn), c.slot) << "nrpn " << c.nrpn;
}

//==================================================================================================
TEST_F (ControllerFixture, EventCodesAndNoteOffs)
{
    RecordingListener listener;
    state->addListener (&listener);
    // Discards codes already waiting, so the positions checked below start at 0.
    state->takeEvents();

    state->changeParameter (5, 100, false, false, true);
    state->postNoteOff (3, 60);
    // The code has room for the channel's low four bits, so channel 16 is stored as 0 and gives
    // 0x80 where channel 3 gives 0x83.
    state->postNoteOff (16, 60);
    // Note 128 lies above the MIDI range and posts nothing, which leaves three events and three
    // listener calls.
    state->postNoteOff (1, 128);

    const auto events = state->takeEvents();
    ASSERT_EQ (events.size(), 3);
    // The slot is held above the low eight bits and the value within them: 5 * 256 + 100 = 0x564,
    // so the whole code is 0x10000564.
    EXPECT_EQ (events[0], 0x10000000u + 5 * 256 + 100);
    EXPECT_EQ (events[1], (0x83u << 20) + 60);
    EXPECT_EQ (events[2], (0x80u << 20) + 60);
    EXPECT_EQ (listener.calls, 3);
    state->removeListener (&listener);
}

TEST_F (ControllerFixture, QueueStaysBoundedWithoutAListenerAndKeepsTheLastCode)
{
    // With nobody listening, old codes may be dropped but the newest must survive. The last one
    // posted carries 99999 & 0xFFFF = 34463.
    for (juce::uint32 i = 0; i < 100000; ++i)
        state->postEvent (0x17000000u + (i & 0xFFFF));

    const auto events = state->takeEvents();
    EXPECT_LE (events.size(), 1024);
    ASSERT_FALSE (events.isEmpty());
    EXPECT_EQ (events.getLast(), 0x17000000u + (99999u & 0xFFFF));

    RecordingListener listener;
    state->addListener (&listener);
    // Once a listener is registered the limit of 1024 no longer applies: all 2000 codes are kept,
    // although they are identical.
    for (int i = 0; i < 2000; ++i)
        state->postEvent (0x11000000u);
    EXPECT_EQ (state->takeEvents().size(), 2000);
    state->removeListener (&listener);
}

TEST_F (ControllerFixture, ListenersAreCalledLastRegisteredFirstAndOnlyOnce)
{
    std::vector<char> order;
    RecordingListener a (&order, 'A'), b (&order, 'B');
    state->addListener (&a);
    state->addListener (&b);
    // Adding a listener again neither doubles it nor moves it. Had it moved, A would be the last
    // registered and would be called before B.
    state->addListener (&a);

    state->postEvent (0x11000000u);
    EXPECT_EQ (order, (std::vector<char> { 'B', 'A' }));

    state->removeListener (&b);
    // One removal is enough although this listener was added twice, so the next event leaves the
    // list at two entries.
    state->removeListener (&a);
    state->postEvent (0x11000000u);
    EXPECT_EQ (order.size(), 2u);
}

//==================================================================================================
TEST_F (ControllerFixture, BanksAtStartUpWithoutAUserBankFile)
{
    // Index is the bank, value is the factory set it starts with. There are three sets for four
    // banks in each group, so the fourth bank, 3 or 7, repeats set 0.
    const int factoryOf[] = { 0, 1, 2, 0, 0, 1, 2, 0 };
    const char* names[] = { "Program Bank U1", "Program Bank U2", "Program Bank U3", "Program Bank U4",
                            "Program Bank F1", "Program Bank F2", "Program Bank F3", "Program Bank F4" };
    Bank_Program factory;

    for (int b = 0; b < 8; ++b)
    {
        // Loads the set into a separate bank object, so the expected data does not come from the
        // controller under test.
        factory.loadFactoryBank (factoryOf[b]);
        EXPECT_EQ (state->bankSet.bankList[b]->getBankData(), factory.getBankData()) << "bank " << b;
        EXPECT_EQ (state->bankSet.bankList[b]->bankName, juce::String (names[b]));
    }

    EXPECT_EQ (state->bankSet.workingBank->bankName, juce::String ("Program Bank"));
    EXPECT_EQ (state->bankSet.workingBank->getEditBuffer(), DSI_Program::initialRecord());
}

TEST_F (ControllerFixture, StoreProgramToABankOrTheEditBuffer)
{
    RecordingListener listener;
    state->addListener (&listener);
    state->takeEvents();

    // Storing to a bank posts two codes, 0x19000000 and then 0x11000000. With the first argument
    // false the record goes to the edit buffer, the bank and program numbers play no part in the
    // result, and the second code is posted alone.
    state->storeProgram (true, 2, 17, patterned (1));
    EXPECT_EQ (state->bankSet.bankList[2]->getProgramData (17), patterned (1));
    EXPECT_EQ (state->takeEvents(), (juce::Array<juce::uint32> { 0x19000000u, 0x11000000u }));

    state->storeProgram (false, 0, 0, patterned (2));
    EXPECT_EQ (state->bankSet.workingBank->getEditBuffer(), patterned (2));
    EXPECT_EQ (state->takeEvents(), (juce::Array<juce::uint32> { 0x11000000u }));

    // Bank 7 is the last one. Its unchanged data shows that index 8 is refused and not pulled back
    // to the nearest bank.
    const auto before = state->bankSet.bankList[7]->getBankData();
    state->storeProgram (true, 8, 0, patterned (3));
    state->storeProgram (true, -1, 0, patterned (3));
    EXPECT_TRUE (state->takeEvents().isEmpty());
    EXPECT_EQ (state->bankSet.bankList[7]->getBankData(), before);
    state->removeListener (&listener);
}

TEST_F (ControllerFixture, LoadHostProgramCopiesTheCurrentHostProgram)
{
    // The program is written to the working bank and made current first, since loadHostProgram
    // takes no arguments and copies the program that currentProgram points to.
    state->bankSet.workingBank->setProgramData (7, patterned (5));
    state->bankSet.currentProgram = 7;
    state->loadHostProgram();
    EXPECT_EQ (state->bankSet.workingBank->getEditBuffer(), patterned (5));
    // The queue was not emptied at the start of this test, so the last code is the one that
    // counts.
    EXPECT_EQ (state->takeEvents().getLast(), 0x11000000u);
}

TEST_F (ControllerFixture, ChannelFromSettingsEntry)
{
    // Entry 42 of the settings holds the channel as text, and without a saved setting it is "1".
    EXPECT_EQ (state->ports.channel, 1);
    EXPECT_EQ (state->controllerSettings.settings[42], juce::String ("1"));
    EXPECT_EQ (state->controllerSettings.settings.size(), 82);
}

//==================================================================================================
TEST_F (ControllerFixture, RelayedParameterChangesDoNotTouchTheEditBuffer)
{
    const auto before = state->bankSet.workingBank->getEditBuffer();
    // With these flags the change goes to the host relay and leaves the edit buffer alone. Slot
    // 200 does not appear in the relay.
    state->changeParameter (150, 63, false, true, false);
    state->changeParameter (200, 10, false, true, false);

    EXPECT_EQ (state->bankSet.workingBank->getEditBuffer(), before);
    EXPECT_EQ (state->relays.parameterRelay->indices, (juce::Array<int> { 150 }));
    ASSERT_EQ (state->relays.parameterRelay->values.size(), 1);
    // The host gets the value divided by the slot's maximum, here 63 / 126 = 0.5.
    EXPECT_FLOAT_EQ (state->relays.parameterRelay->values[0], 63.0f / 126.0f);

    // The other flag combination writes the value into the edit buffer, at the byte with the
    // slot's number.
    state->changeParameter (117, 12, false, false, true);
    EXPECT_EQ (state->bankSet.workingBank->getEditBufferByte (117), 12);
}

TEST_F (ControllerFixture, SynthGesturesEndTogetherWhenTheTimerFires)
{
    // Repeats for a slot whose gesture is already open send no further begin to the host, so five
    // calls give two begins.
    for (int i = 0; i < 3; ++i)
        state->beginSynthGesture (20);
    state->beginSynthGesture (21);
    state->beginSynthGesture (20);

    EXPECT_EQ (state->relays.gestureBeginRelay->gestureBegin, (juce::Array<int> { 20, 21 }));
    EXPECT_TRUE (state->relays.synthGestures.isWaiting());
    EXPECT_EQ (state->relays.synthGestures.waitMs(), 1000);
    EXPECT_TRUE (state->relays.gestureEndRelay->gestureEnd.isEmpty());

    // The timer fires through the message loop, so the gestures can end only while messages are
    // pumped. One firing ends both of them.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! state->relays.gestureEndRelay->gestureEnd.isEmpty(); }));
    EXPECT_EQ (state->relays.gestureEndRelay->gestureEnd, (juce::Array<int> { 20, 21 }));
    EXPECT_FALSE (state->relays.synthGestures.isWaiting());

    // After its end a slot can open again, so 20 appears a second time in the list of begins.
    state->beginSynthGesture (20);
    EXPECT_EQ (state->relays.gestureBeginRelay->gestureBegin, (juce::Array<int> { 20, 21, 20 }));
}

TEST_F (ControllerFixture, SynthGesturesAreListedInOrderAndAnEarlyTimerCallKeepsThemOpen)
{
    state->beginSynthGesture (21);
    state->beginSynthGesture (20);
    state->beginSynthGesture (21);

    const auto& gestures = state->relays.synthGestures;
    // The list keeps the order of first use, 21 before 20, and not the order of the slots. The
    // flag beside it answers for a single slot whether its gesture is open.
    EXPECT_EQ (gestures.synthGestureIndices, (std::vector<int> { 21, 20 }));
    EXPECT_TRUE (gestures.synthGestureOpen[20]);
    EXPECT_TRUE (gestures.synthGestureOpen[21]);
    EXPECT_FALSE (gestures.synthGestureOpen[22]);

    // Well within the quiet second: nothing ends yet.
    state->timerCallback();
    EXPECT_TRUE (state->relays.gestureEndRelay->gestureEnd.isEmpty());
    EXPECT_EQ (gestures.synthGestureIndices.size(), 2u);
}

TEST_F (ControllerFixture, TheControllersOwnTimerIsTheOneThatEndsTheSynthGestures)
{
    static_assert (std::is_base_of_v<juce::Timer, MidiCntrState>, "the controller is a timer");
    // Taken as a plain timer so that the test can stop it and call its callback directly.
    juce::Timer& timer = *state;

    EXPECT_FALSE (timer.isTimerRunning());
    state->beginSynthGesture (20);
    EXPECT_TRUE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), 1000);

    // Stopped, nothing else ends the gesture: there is no second timer.
    timer.stopTimer();
    // Waits longer than the 1000 ms interval, so any other timer with that interval would have
    // fired by now.
    pumpMessagesFor (1300);
    EXPECT_TRUE (state->relays.gestureEndRelay->gestureEnd.isEmpty());
    EXPECT_TRUE (state->relays.synthGestures.isOpen (20));

    // The quiet second is over: the timer's callback ends it.
    timer.timerCallback();
    // A direct call ends the gesture here because more than a second has passed since it began.
    // The same call made early leaves gestures open.
    EXPECT_EQ (state->relays.gestureEndRelay->gestureEnd, (juce::Array<int> { 20 }));
    EXPECT_FALSE (state->relays.synthGestures.isOpen (20));
    EXPECT_FALSE (timer.isTimerRunning());
}

TEST_F (ControllerFixture, AControllerDestroyedWhileItsGestureTimerRunsIsNeverCalledBack)
{
    state->beginSynthGesture (20);
    ASSERT_TRUE (state->isTimerRunning());

    // A callback into the destroyed controller would land here (the sanitizer build reports it).
    state.reset();
    // The wait outlasts the timer's interval, so a timer that survived its controller would fire
    // within it.
    pumpMessagesFor (1300);

    // A fresh controller must not inherit a running timer or an open gesture from the one before.
    state = std::make_unique<MidiCntrState>();
    EXPECT_FALSE (state->isTimerRunning());
    EXPECT_FALSE (state->relays.synthGestures.isOpen (20));
}

TEST_F (ControllerFixture, GesturesFromTheEditorReachTheirRelays)
{
    // Gestures from the editor begin and end at once, with no timer between them, so both lists
    // are filled without pumping messages.
    state->beginGesture (7);
    state->endGesture (7);
    EXPECT_EQ (state->relays.gestureBeginRelay->gestureBegin, (juce::Array<int> { 7 }));
    EXPECT_EQ (state->relays.gestureEndRelay->gestureEnd, (juce::Array<int> { 7 }));
}

TEST_F (ControllerFixture, RebuildingTheTablesRestoresMaximaAndTheNrpnMap)
{
    // Puts wrong values into both tables first, so the checks below can pass only if the rebuild
    // really writes them.
    state->tables.maximum.set (0, 1);
    state->tables.indexOfNrpn.set (50, 50);

    state->initParameterTables();
    state->initNrpnIndexMap();
    EXPECT_EQ (state->tables.maximum[0], 120);
    // Number 50 belongs to slot 55, so the identity entry written above has been replaced.
    EXPECT_EQ (state->tables.indexOfNrpn[50], 55);
    EXPECT_EQ (state->indexForNrpn (250), 255);
}

TEST (ControllerSysEx, HeaderIsManufacturerAndDevice)
{
    // 0xF0 is the MIDI status byte that opens a system exclusive message, and the ID bytes follow
    // it.
    EXPECT_EQ (MidiCntrState::makeSysExHeader(), (juce::Array<juce::uint8> { 0xF0, 0x01, 0x29 }));
}

TEST_F (ControllerFixture, SynthGestureTimerEndsAfterASecondOnTheMessageLoop)
{
    state->beginSynthGesture (30);
    const auto start = juce::Time::getMillisecondCounter();

    // The ten-second limit keeps a gesture that never ends from hanging the test. Subtracting the
    // unsigned counter values stays correct even if the counter wraps around.
    while (state->relays.gestureEndRelay->gestureEnd.isEmpty() && juce::Time::getMillisecondCounter() - start < 10000)
        pumpMessagesFor (50);

    EXPECT_EQ (state->relays.gestureEndRelay->gestureEnd, (juce::Array<int> { 30 }));
    // The clock is read just after the gesture begins, so slightly less than a second may be
    // measured. The bound of 950 ms allows for that.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 950u);
}

TEST_F (ControllerFixture, SelectProgramLoadsTheSlotAndIgnoresSlotsOutsideTheBanks)
{
    state->bankSet.bankList[2]->setProgramData (5, patterned (8));
    // Discards the codes posted so far, so that the selection's own code can be checked alone.
    state->takeEvents();

    state->selectProgram (2, 5, false);
    EXPECT_EQ (state->bankSet.workingBank->getEditBuffer(), patterned (8));
    // The selection is remembered in the link as well as copied to the edit buffer, and both have
    // to agree.
    EXPECT_EQ (state->link.midiBank, 2);
    EXPECT_EQ (state->link.midiProgram, 5);
    EXPECT_EQ (state->takeEvents(), (juce::Array<juce::uint32> { 0x11000000u }));

    struct Slot { int bank, program; };
    // One step past each end of the bank and program ranges. A refused slot must change neither
    // the edit buffer nor the remembered selection, so slot 2:5 stays in force throughout.
    for (const auto& slot : { Slot { 8, 0 }, Slot { -1, 0 }, Slot { 0, 128 }, Slot { 0, -1 } })
    {
        state->selectProgram (slot.bank, slot.program, true);
        EXPECT_EQ (state->bankSet.workingBank->getEditBuffer(), patterned (8)) << slot.bank << ":" << slot.program;
        EXPECT_EQ (state->link.midiBank, 2);
        EXPECT_EQ (state->link.midiProgram, 5);
    }

    // Checked after the loop, so a code posted by any of the four refused selections would show
    // here.
    EXPECT_TRUE (state->takeEvents().isEmpty());
}
