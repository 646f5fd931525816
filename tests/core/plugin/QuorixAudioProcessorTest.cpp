/*
 * Drives the processor as a host would and compares the bytes it stores, the events it queues for
 * its editor and the calls its listener receives. Most tests empty the event queue with takeEvents
 * first, so that what they read next comes from the step under test. Values and gestures from the
 * editor or synthesizer go through relays and reach the host only when the message loop runs, so
 * those tests pump messages before they look at the log. Chunk tests save from one processor and
 * restore into another, and also hand in damaged chunks.
 */
#include <gtest/gtest.h>

#include "core/model/DSI_Program.h"
#include "core/plugin/QuorixAudioProcessor.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/synth/RecordFixtures.h"

namespace
{
using Bytes = juce::Array<juce::uint8>;
Bytes patterned (int seed) { return RecordFixtures::patterned (seed, 5, 0x7F); }

// Copies the whole block into the array type the other checks use, so that bytes can be compared
// and printed by index.
Bytes bytesOf (const juce::MemoryBlock& block)
{
    return Bytes (static_cast<const juce::uint8*> (block.getData()), (int) block.getSize());
}

/** Records what the host would be told, in order. */
struct HostLog : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        // to_string writes six decimals, so 0.5 becomes "0.500000". Expected entries are built
        // with the same function and would not match otherwise.
        entries.push_back ("value " + std::to_string (index) + " " + std::to_string (value));
    }
    // General change notices are left out, so the log holds just values and gestures and their
    // order can be compared entry by entry.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        entries.push_back ("begin " + std::to_string (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        entries.push_back ("end " + std::to_string (index));
    }

    std::vector<std::string> entries;
};

// Each test starts with a new processor in an empty temporary home. Tests that need a second
// processor call useTemporaryHome again, so it does not share the first one's files.
struct QuorixAudioProcessorTest : ::testing::Test
{
    QuorixAudioProcessorTest() { useTemporaryHome(); processor = std::make_unique<QuorixAudioProcessor>(); }

    // Relays deliver through the message loop, which does not run by itself in a test. Without
    // pumping, the host's log would stay empty.
    void pumpMessages() { pumpMessagesFor (30); }
    int editByte (int i) { return processor->state.bankSet.workingBank->getEditBufferByte (i); }

    std::unique_ptr<QuorixAudioProcessor> processor;
};
}

TEST_F (QuorixAudioProcessorTest, Identity)
{
    EXPECT_EQ (processor->getName(), juce::String ("Mopho VST"));
    EXPECT_EQ (processor->getParameters().size(), 185);
    EXPECT_EQ (processor->getNumPrograms(), 128);
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_TRUE (processor->producesMidi());
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor->getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 2);
}

TEST_F (QuorixAudioProcessorTest, HostValuesRoundInSinglePrecisionWithTiesToEven)
{
    struct Case { int maximum; float value; int byte; };
    // The halves show the rule: 51.5 goes up to 52 and 63.5 up to 64, but 62.5 goes down to 62 and
    // 0.5 down to 0. Just above a half, 0.51 gives 1. A value of 1 must give the maximum exactly.
    const Case cases[] = { { 103, 0.5f, 52 }, { 127, 0.5f, 64 }, { 125, 0.5f, 62 }, { 120, 1.0f, 120 },
                           { 164, 1.0f, 164 }, { 250, 1.0f, 250 }, { 126, 1.0f, 126 }, { 127, 0.0f, 0 },
                           { 1, 0.5f, 0 }, { 1, 0.51f, 1 } };

    for (const auto& c : cases)
        EXPECT_EQ (QuorixAudioProcessor::byteForHostValue (c.maximum, c.value), c.byte) << c.maximum << " x " << c.value;
}

TEST_F (QuorixAudioProcessorTest, SetParameterStoresChangedBytesOnly)
{
    processor->state.takeEvents();
    processor->setParameterValue (2, 0.5f);
    EXPECT_EQ (editByte (2), 52);
    // The event is the code 0x10000000 plus the slot times 256 plus the byte: slot 2 and byte 52
    // give 0x10000234.
    EXPECT_EQ (processor->state.takeEvents(), (juce::Array<juce::uint32> { 0x10000000u + 2 * 256 + 52 }));

    // The same value again gives the same byte, so no second event is queued and the editor has
    // nothing to redraw.
    processor->setParameterValue (2, 0.5f);
    EXPECT_TRUE (processor->state.takeEvents().isEmpty());

    processor->setParameterValue (0, 1.0f);
    EXPECT_EQ (editByte (0), 120);

    // The whole buffer is kept for comparison, because an index out of range might otherwise write
    // to some other slot unseen.
    const auto before = processor->state.bankSet.workingBank->getEditBuffer();
    processor->setParameterValue (185, 1.0f);
    processor->setParameterValue (-1, 1.0f);
    EXPECT_EQ (processor->state.bankSet.workingBank->getEditBuffer(), before);
}

TEST_F (QuorixAudioProcessorTest, GetParameterIsTheByteOverTheMaximum)
{
    processor->state.bankSet.workingBank->setEditBufferByte (3, 64);
    // The processor's own reading and the parameter object the host holds must give the same
    // fraction of the maximum.
    EXPECT_FLOAT_EQ (processor->parameterValue (3), 64.0f / 127.0f);
    EXPECT_FLOAT_EQ (processor->getParameters()[3]->getValue(), 64.0f / 127.0f);
    EXPECT_EQ (processor->parameterValue (185), 0.0f);
}

TEST_F (QuorixAudioProcessorTest, ParameterNamesComeFromTheParameterTexts)
{
    EXPECT_EQ (processor->parameterName (0), ParDes::parameterName (0));
    EXPECT_EQ (processor->getParameters()[120]->getName (64), ParDes::parameterName (120));
    EXPECT_TRUE (processor->parameterName (185).isEmpty());
    // The text is made for a given host value and not for the stored byte: 0.5 of the maximum 126
    // is 63, shown with text 567.
    EXPECT_EQ (processor->parameterText (136, 0.5f), ParDes::valueText (567, 63));
}

// Selects one program twice, first with the dialog open and then closed, to show that the dialog
// decides whether the edit buffer is loaded.
TEST_F (QuorixAudioProcessorTest, ProgramsWithAndWithoutTheHostSlotDialog)
{
    processor->state.bankSet.workingBank->setProgramData (5, patterned (1));
    const auto editBefore = processor->state.bankSet.workingBank->getEditBuffer();
    processor->state.takeEvents();

    processor->state.editorPrefs.hostSlotDialogOpen = true;
    processor->setCurrentProgram (5);
    EXPECT_EQ (processor->getCurrentProgram(), 5);
    EXPECT_EQ (processor->state.bankSet.workingBank->getEditBuffer(), editBefore);
    EXPECT_EQ (processor->state.relays.pendingHostNotices, (Bytes { 180 }));
    // The edit buffer did not change, so no reload event may be queued. The dialog learns of the
    // new number through the notice instead.
    EXPECT_TRUE (processor->state.takeEvents().isEmpty());

    processor->state.editorPrefs.hostSlotDialogOpen = false;
    processor->setCurrentProgram (5);
    EXPECT_EQ (processor->state.bankSet.workingBank->getEditBuffer(), patterned (1));
    // Closed, the same call loads the program and queues exactly one reload event, in place of one
    // event for each byte.
    EXPECT_EQ (processor->state.takeEvents(), (juce::Array<juce::uint32> { 0x11000000u }));

    processor->setCurrentProgram (128);
    processor->setCurrentProgram (-1);
    EXPECT_EQ (processor->getCurrentProgram(), 5);
}

TEST_F (QuorixAudioProcessorTest, ProgramNamesAndRenaming)
{
    for (int p = 0; p < 128; ++p)
        EXPECT_EQ (processor->getProgramName (p), juce::String ("Untitled        "));

    processor->state.bankSet.workingBank->setEditBufferByte (20, 99);   // an unstored edit is replaced
    processor->changeProgramName (9, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ (processor->getProgramName (9), juce::String ("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ (processor->getCurrentProgram(), 9);
    // After a rename the edit buffer equals the stored program, so the edit made above is gone
    // from both.
    EXPECT_EQ (processor->state.bankSet.workingBank->getEditBuffer(), processor->state.bankSet.workingBank->getProgramData (9));

    // With the dialog open a rename is ignored altogether, since it would have to load the program
    // over the edit buffer the user is about to store.
    processor->state.editorPrefs.hostSlotDialogOpen = true;
    processor->changeProgramName (10, "Ignored");
    EXPECT_EQ (processor->getProgramName (10), juce::String ("Untitled        "));
}

// The step lies between 1190 and 1191: the full editor is 1191 wide and is used as soon as the
// display is that wide. Below that the size is about 85 percent, 1012 by 595, and a wider display
// does not enlarge it.
TEST_F (QuorixAudioProcessorTest, EditorSizeRule)
{
    EXPECT_EQ (QuorixAudioProcessor::editorSizeForDisplayWidth (1190), juce::Rectangle<int> (1012, 595));
    EXPECT_EQ (QuorixAudioProcessor::editorSizeForDisplayWidth (1191), juce::Rectangle<int> (1191, 700));
    EXPECT_EQ (QuorixAudioProcessor::editorSizeForDisplayWidth (1280), juce::Rectangle<int> (1191, 700));
}

//==================================================================================================
TEST_F (QuorixAudioProcessorTest, BankChunkLayout)
{
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);
    // 25 bytes of tag and 128 records of 256 bytes make 32793. The size is asserted first because
    // the checks below read at fixed offsets.
    ASSERT_EQ (chunk.getSize(), 32793u);

    const auto bytes = bytesOf (chunk);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes.getRawDataPointer(), 25), juce::String ("ZurodIvuvinBankVersion100"));
    // A new processor holds the initial record in each program. Comparing all 128 also proves the
    // offsets, since a shift by one byte would break them.
    for (int p = 0; p < 128; ++p)
        EXPECT_EQ (Bytes (bytes.getRawDataPointer() + 25 + 256 * p, 256), DSI_Program::initialRecord()) << p;
}

TEST_F (QuorixAudioProcessorTest, BankChunkRoundTripAndRejects)
{
    processor->state.bankSet.workingBank->setProgramData (3, patterned (7));
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);

    useTemporaryHome();
    QuorixAudioProcessor other;
    // Program 3 is made current before the restore, so that the test can see its restored record
    // arrive in the edit buffer as well.
    other.setCurrentProgram (3);
    other.state.takeEvents();

    auto wrongVersion = chunk;
    // The first 15 characters of the tag name the kind of chunk and the last ten its version. Only
    // the version is overwritten, and the chunk is still accepted.
    std::memcpy (static_cast<char*> (wrongVersion.getData()) + 15, "Whatever!!", 10);
    other.setStateInformation (wrongVersion.getData(), (int) wrongVersion.getSize());
    EXPECT_EQ (other.state.bankSet.workingBank->getProgramData (3), patterned (7));
    // The current program comes back with the bank, and the editor is told.
    EXPECT_EQ (other.state.bankSet.workingBank->getEditBuffer(), patterned (7));
    EXPECT_EQ (other.state.takeEvents(), (juce::Array<juce::uint32> { 0x11000000u }));

    QuorixAudioProcessor third;
    // One copy of the bank serves for the three refused calls that follow: none of them may change
    // a single program.
    const auto pristine = third.state.bankSet.workingBank->getBankData();
    auto wrongCase = chunk;
    // The tag is compared with regard to case, so a small first letter is enough for a refusal.
    static_cast<char*> (wrongCase.getData())[0] = 'z';
    third.setStateInformation (wrongCase.getData(), (int) wrongCase.getSize());
    // One byte short is refused as a whole. The complete records before the gap are not taken
    // over.
    third.setStateInformation (chunk.getData(), (int) chunk.getSize() - 1);
    // A null pointer with size zero must be turned away before the data is read.
    third.setStateInformation (nullptr, 0);
    EXPECT_EQ (third.state.bankSet.workingBank->getBankData(), pristine);
}

// Taking a program chunk stores the edit buffer in the current program. Handing the chunk back
// puts the record into whichever program is current then, both stored and in the edit buffer.
TEST_F (QuorixAudioProcessorTest, ProgramChunkStoresTheEditBufferAndRestoresIntoTheCurrentProgram)
{
    juce::MemoryBlock before;
    processor->getStateInformation (before);

    processor->setCurrentProgram (7);
    processor->setParameterValue (20, 1.0f);
    juce::MemoryBlock chunk;
    processor->getCurrentProgramStateInformation (chunk);
    // 29 bytes of tag and one record of 256. The chunk has no room for a program number, which is
    // why the receiver's current program decides where it goes.
    ASSERT_EQ (chunk.getSize(), 285u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()), 29),
               juce::String ("ZurodIvuvinSettingsVersion100"));
    EXPECT_EQ (Bytes (static_cast<const juce::uint8*> (chunk.getData()) + 29, 256),
               processor->state.bankSet.workingBank->getEditBuffer());
    EXPECT_EQ (processor->state.bankSet.workingBank->getProgramData (7)[20], 164);
    // The bank chunk taken before the edit still has the initial byte here, so the 164 stored in
    // program 7 came from the edit.
    EXPECT_EQ (Bytes (static_cast<const juce::uint8*> (before.getData()) + 25 + 7 * 256, 256)[20],
               DSI_Program::initialRecord()[20]);

    useTemporaryHome();
    QuorixAudioProcessor other;
    // Another program than the 7 it was saved from, to show that the record follows the receiver's
    // selection.
    other.setCurrentProgram (2);
    other.state.takeEvents();
    other.setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (other.state.bankSet.workingBank->getProgramData (2)[20], 164);
    EXPECT_EQ (other.state.bankSet.workingBank->getEditBufferByte (20), 164);
    EXPECT_EQ (other.state.takeEvents(), (juce::Array<juce::uint32> { 0x11000000u }));

    other.setCurrentProgramStateInformation (chunk.getData(), 284);
    auto wrongTag = chunk;
    // Changes the last letter before the version part, which has to match. Together with the chunk
    // cut to 284 bytes above, it must leave no reload event behind.
    static_cast<char*> (wrongTag.getData())[18] = 'x';
    other.setCurrentProgramStateInformation (wrongTag.getData(), (int) wrongTag.getSize());
    EXPECT_TRUE (other.state.takeEvents().isEmpty());
}

//==================================================================================================
TEST_F (QuorixAudioProcessorTest, RelayedValuesAndGesturesReachTheHostInOrder)
{
    HostLog log;
    processor->addListener (&log);

    // Messages are pumped after each step, so begin, value and end are delivered one at a time, as
    // in a slow drag.
    processor->state.beginGesture (136);
    pumpMessages();
    processor->state.changeParameter (136, 63, false, true, false);
    pumpMessages();
    processor->state.endGesture (136);
    pumpMessages();

    ASSERT_EQ (log.entries.size(), 3u);
    EXPECT_EQ (log.entries[0], "begin 136");
    // Slot 136 has a maximum of 126, so byte 63 reaches the host as 0.5.
    EXPECT_EQ (log.entries[1], "value 136 " + std::to_string (0.5f));
    EXPECT_EQ (log.entries[2], "end 136");
    EXPECT_EQ (editByte (136), 63);   // the host's answer stored it

    // Entries are put straight into the relay's list to include an index that is no parameter. The
    // -1 must not stop the valid 4 behind it from reaching the host.
    processor->state.relays.gestureBeginRelay->gestureBegin.addArray (juce::Array<int> { -1, 4 });
    processor->state.relays.gestureBeginRelay->sendChangeMessage();
    pumpMessages();
    EXPECT_EQ (log.entries.back(), "begin 4");
    processor->removeListener (&log);
}

// An editor can vanish during a drag, and a host left with an open gesture would go on waiting for
// its end. endOpenGestures sends the ends still owed, and each gesture may be ended only once.
TEST_F (QuorixAudioProcessorTest, AnEditorClosedInTheMiddleOfAGestureEndsItForTheHost)
{
    HostLog log;
    processor->addListener (&log);

    processor->state.beginGesture (20);
    processor->state.beginGesture (136);
    pumpMessages();
    processor->state.changeParameter (20, 63, false, true, false);
    pumpMessages();

    processor->endOpenGestures();

    // The drag's own end, should it still arrive, finds nothing open.
    processor->state.endGesture (20);
    pumpMessages();

    // The gestures end in the order they began, and slot 20 has one end although its own
    // endGesture came later. Byte 63 of 164 is the value in between.
    const std::vector<std::string> expected { "begin 20", "begin 136", "value 20 " + std::to_string (63.0f / 164.0f),
                                              "end 20", "end 136" };
    EXPECT_EQ (log.entries, expected);

    // Closing with nothing open tells the host nothing.
    processor->endOpenGestures();
    EXPECT_EQ (log.entries.size(), expected.size());
    processor->removeListener (&log);
}

// A knob turned on the synthesizer while the editor closes: its gesture is no drag of the
// editor's, so it keeps running and its later values reach the host inside it.
TEST_F (QuorixAudioProcessorTest, AnEditorClosingLeavesTheSynthesizersGesturesRunning)
{
    HostLog log;
    processor->addListener (&log);
    // Builds the log entry for a byte of slot 20 in the same way as the log does, with that slot's
    // maximum of 164.
    const auto valueOf20 = [] (int value) { return "value 20 " + std::to_string ((float) value / 164.0f); };

    processor->state.beginGesture (136);   // a drag on the editor
    processor->state.beginSynthGesture (20);
    processor->state.changeParameter (20, 40, false, true, false);
    pumpMessages();

    // Ends the drag on 136 only. The gesture on 20 was begun by the synthesizer and must stay
    // open.
    processor->endOpenGestures();

    // The gesture is still running, so beginning it again adds no second begin to the log. It only
    // carries on with the next value.
    processor->state.beginSynthGesture (20);
    processor->state.changeParameter (20, 41, false, true, false);
    // No call here ends the synthesizer's gesture: it ends by itself some time after its last
    // value. The test therefore waits for the entry and does not rely on a fixed pumping time.
    ASSERT_TRUE (pumpMessagesUntil ([&log] { return log.entries.back() == "end 20"; }));

    const std::vector<std::string> expected { "begin 136", "begin 20", valueOf20 (40), "end 136", valueOf20 (41), "end 20" };
    EXPECT_EQ (log.entries, expected);
    processor->removeListener (&log);
}

// Three changes are queued before messages run once. Each must arrive, and the second value for
// slot 20 must not replace the first or overtake the one for slot 21.
TEST_F (QuorixAudioProcessorTest, SeveralRelayedValuesAreDrainedInOrder)
{
    HostLog log;
    processor->addListener (&log);

    processor->state.changeParameter (20, 10, false, true, false);
    processor->state.changeParameter (21, 20, false, true, false);
    processor->state.changeParameter (20, 30, false, true, false);
    pumpMessages();

    ASSERT_EQ (log.entries.size(), 3u);
    EXPECT_EQ (log.entries[2], "value 20 " + std::to_string (30.0f / 164.0f));
    // The last value wins in the edit buffer: delivered out of order, slot 20 would end at 10.
    EXPECT_EQ (editByte (20), 30);
    EXPECT_EQ (editByte (21), 20);
    // A value left in the list would be sent to the host again at the next delivery.
    EXPECT_TRUE (processor->state.relays.parameterRelay->values.isEmpty());
    processor->removeListener (&log);
}
