// Every framework operation the processor answers, called by the processor's own names, and the
// old parameter and channel questions also as the framework and its adapters reach them: through
// the base class.

#include <gtest/gtest.h>

#include "core/files/BankSet.h"
#include "core/plugin/QuorixAudioProcessor.h"
#include "core/protocol/MidiCode.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/synth/RecordFixtures.h"

#include <functional>
#include <memory>
#include <ostream>

namespace
{
using Bytes = juce::Array<juce::uint8>;
using Events = juce::Array<juce::uint32>;

// A seed picks one repeatable record of 256 bytes, the length of one stored program. Rows that
// restore something use two seeds, so that the old content can be told from the new.
Bytes patterned (int seed) { return RecordFixtures::patterned (seed, 5, 0x7F); }

// JUCE marks these index-based parameter and channel calls as deprecated. The warning is silenced
// just for the wrapper and cutName below, so a deprecated call elsewhere in the file still shows
// up.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

/** The framework's old names, called through the base class as the framework calls them. */
struct ThroughFramework
{
    // Only a reference is kept, so the processor must outlive the wrapper. In the rows below the
    // fixture owns it and the wrapper is a local, which keeps that order.
    explicit ThroughFramework (juce::AudioProcessor& p) : base (p) {}

    int numParameters() { return base.getNumParameters(); }
    juce::String name (int i) { return base.getParameterName (i); }
    // Called on the base type, both overloads of the name are visible. On the processor's own type
    // an override of one would hide the other unless it is brought back, which is what cutName
    // checks.
    juce::String name (int i, int length) { return base.getParameterName (i, length); }
    float value (int i) { return base.getParameter (i); }
    juce::String text (int i) { return base.getParameterText (i); }
    void set (int i, float v) { base.setParameter (i, v); }
    bool automatable (int i) { return base.isParameterAutomatable (i); }
    bool meta (int i) { return base.isMetaParameter (i); }
    juce::String inputName (int c) { return base.getInputChannelName (c); }
    juce::String outputName (int c) { return base.getOutputChannelName (c); }
    bool inputPair (int c) { return base.isInputChannelStereoPair (c); }
    bool outputPair (int c) { return base.isOutputChannelStereoPair (c); }

    // The static type is the base class, so each call is looked up there and reaches the processor
    // by virtual dispatch, or runs the framework's own code where nothing overrides it.
    juce::AudioProcessor& base;
};

/** The framework's overload with a length, reached by the processor's own name beside its
    override without a length. */
juce::String cutName (QuorixAudioProcessor& p, int i, int length) { return p.getParameterName (i, length); }

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

/** Counts what would reach the host: values and gestures. */
struct HostCalls : juce::AudioProcessorListener
{
    // Values and both ends of a gesture raise the same counter, so a count of zero rules out all
    // three at once.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++calls; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++calls; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++calls; }

    int calls = 0;
};

// Each row gets its own processor in its own temporary home, so edits, selected programs and
// queued events of one row cannot reach another.
struct Fixture
{
    // The home has to be in place before the processor is constructed, so that the files it uses
    // belong to the test from the start.
    Fixture() { useTemporaryHome(); processor = std::make_unique<QuorixAudioProcessor>(); }

    QuorixAudioProcessor& p() { return *processor; }
    // The reference points into the processor's state and must not be used after destructorRow has
    // reset the processor.
    Bank_Program& working() { return *processor->state.bankSet.workingBank; }
    int byte (int i) { return working().getEditBufferByte (i); }

    // Held by pointer so that destructorRow can destroy the processor in the middle of a test and
    // look at what it left behind.
    std::unique_ptr<QuorixAudioProcessor> processor;
};

// One row of the table: the text names the test and appears in failure output, and the function
// does the checking on a fresh fixture.
struct OperationRow
{
    const char* operations;
    // A plain function returning void, so a failed ASSERT inside it leaves only that function.
    // Nothing follows the call in the test body, so the row ends there.
    std::function<void (Fixture&)> check;
};

// gtest finds this operator through the row's namespace and prints the operation names for a
// failing row instead of its raw bytes.
std::ostream& operator<< (std::ostream& out, const OperationRow& row) { return out << row.operations; }

class ProcessorOperations : public ::testing::TestWithParam<OperationRow> {};

TEST_P (ProcessorOperations, AnswerByTheProcessorsOwnNames)
{
    Fixture f;
    GetParam().check (f);
}

// Checks the destructor by its effect on disk: one program is changed in memory, the processor is
// destroyed, and the record is looked for at its exact place in the file.
void destructorRow (Fixture& f)
{
    // The controller's destructor writes the user banks to their file.
    f.p().state.bankSet.bankList[3]->setProgramData (7, patterned (4));
    // From here on p() and working() have nothing to refer to. The rest of the row reads only the
    // file.
    f.processor.reset();

    juce::MemoryBlock file;
    ASSERT_TRUE (BankSet::file().loadFileAsData (file));
    // The size is asserted before the pointer below is moved into the data, so a short file fails
    // here and is not read past its end.
    ASSERT_EQ ((int) file.getSize(), UserBankFileStore::fileSize);
    // A bank takes 128 records of 256 bytes, or 32768, and 14 bytes come before the first bank.
    // Bank 3, program 7 therefore starts at 14 + 98304 + 1792 = 100110.
    const auto* slot = static_cast<const juce::uint8*> (file.getData()) + 14 + 3 * 32768 + 7 * 256;
    EXPECT_EQ (Bytes (slot, 256), patterned (4));
}

// The processor must leave audio untouched. The block runs through the usual host order of
// prepare, process and release, and is then compared with a copy.
void processingRow (Fixture& f)
{
    f.p().prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();

    for (int i = 0; i < 64; ++i)
    {
        // The left channel climbs from 0.25 to 0.49609375 and the right stays at -0.5, so a
        // silenced, shifted or swapped channel would show. These values are exact in a float,
        // which allows the comparison without a tolerance.
        buffer.setSample (0, i, 0.25f + (float) i / 256.0f);
        buffer.setSample (1, i, -0.5f);
    }

    // The copy has its own samples, because the buffer is processed in place and would otherwise
    // be compared with itself.
    const juce::AudioBuffer<float> before (buffer);
    juce::MidiBuffer midi;
    f.p().processBlock (buffer, midi);
    f.p().releaseResources();

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (buffer.getSample (c, i), before.getSample (c, i)) << "channel " << c << " sample " << i;
}

void channelNamesRow (Fixture& f)
{
    ThroughFramework framework (f.p());

    for (int c = 0; c < 2; ++c)
    {
        // Channel names count from one while indices count from zero: channel 0 is called "1".
        const juce::String number (c + 1);
        EXPECT_EQ (f.p().getInputChannelName (c), number);
        EXPECT_EQ (f.p().getOutputChannelName (c), number);
        EXPECT_EQ (framework.inputName (c), number);
        EXPECT_EQ (framework.outputName (c), number);
    }
}

void stereoPairsRow (Fixture& f)
{
    ThroughFramework framework (f.p());

    // Indices 2 and 3 lie beyond the two channels on each side, and the answer is still true for
    // them.
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_TRUE (f.p().isInputChannelStereoPair (c)) << c;
        EXPECT_TRUE (f.p().isOutputChannelStereoPair (c)) << c;
        EXPECT_TRUE (framework.inputPair (c)) << c;
        EXPECT_TRUE (framework.outputPair (c)) << c;
    }
}

void silenceRow (Fixture& f)
{
    // The framework keeps its own declaration private and asks it no more: the processor answers
    // it by its own name.
    EXPECT_FALSE (f.p().silenceInProducesSilenceOut());
}

void editorRow (Fixture& f)
{
    EXPECT_TRUE (f.p().hasEditor());
    // The row owns the editor it asked for. It is destroyed at the end of the row, before the
    // fixture's processor, to which it holds a reference.
    std::unique_ptr<juce::AudioProcessorEditor> editor (f.p().createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (&editor->processor, &f.p());
}

void numParametersRow (Fixture& f)
{
    // The framework's adapter uses the parameter objects only while the two counts agree.
    EXPECT_EQ (f.p().getNumParameters(), 185);
    // This is the agreement itself: the list of parameter objects must be as long as the count the
    // processor reports by its old name.
    EXPECT_EQ (f.p().getParameters().size(), f.p().getNumParameters());
    EXPECT_EQ (ThroughFramework (f.p()).numParameters(), 185);
}

// Three ways to one name must agree in each slot: the processor's call, the framework's call and
// the parameter object.
void parameterNameRow (Fixture& f)
{
    ThroughFramework framework (f.p());

    for (int i = 0; i < 185; ++i)
    {
        EXPECT_EQ (f.p().getParameterName (i), ParDes::parameterName (i)) << i;
        EXPECT_EQ (framework.name (i), ParDes::parameterName (i)) << i;
        // The parameter object takes a maximum length, and 512 is large enough that the comparison
        // is with the full name.
        EXPECT_EQ (f.p().getParameters()[i]->getName (512), ParDes::parameterName (i)) << i;
    }

    EXPECT_EQ (f.p().getParameterName (0), juce::String ("OSC1 FREQ"));
    EXPECT_TRUE (f.p().getParameterName (99).isEmpty()) << "an unnamed slot";

    // One index below the range, the first one past it and one further out: each gives an empty
    // name.
    for (const int outside : { -1, 185, 199 })
    {
        EXPECT_TRUE (f.p().getParameterName (outside).isEmpty()) << outside;
        EXPECT_TRUE (framework.name (outside).isEmpty()) << outside;
    }

    // The overload with a length, brought back beside the override, still cuts the name.
    EXPECT_EQ (cutName (f.p(), 0, 4), juce::String ("OSC1"));
    EXPECT_EQ (framework.name (0, 4), juce::String ("OSC1"));
}

void getParameterRow (Fixture& f)
{
    ThroughFramework framework (f.p());
    // Bytes are written straight into the edit buffer, past setParameter, so the row tests reading
    // alone and can also place a byte above its maximum.
    f.working().setEditBufferByte (3, 64);
    f.working().setEditBufferByte (20, 41);
    f.working().setEditBufferByte (136, 127);   // above the slot's maximum, 126

    EXPECT_FLOAT_EQ (f.p().getParameter (3), 64.0f / 127.0f);
    // Slot 20 has a maximum of 164, so byte 41 reads as 0.25.
    EXPECT_FLOAT_EQ (f.p().getParameter (20), 41.0f / 164.0f);
    // 127 / 126 would be slightly more than 1. The answer is held at exactly 1, which keeps it
    // within the host's range.
    EXPECT_EQ (f.p().getParameter (136), 1.0f);
    EXPECT_EQ (f.p().getParameter (185), 0.0f);
    EXPECT_EQ (f.p().getParameter (-1), 0.0f);

    for (int i = 0; i < 185; ++i)
    {
        EXPECT_EQ (f.p().getParameter (i), f.p().getParameters()[i]->getValue()) << i;
        EXPECT_EQ (framework.value (i), f.p().getParameter (i)) << i;
    }
}

void parameterTextRow (Fixture& f)
{
    ThroughFramework framework (f.p());
    f.working().setEditBufferByte (0, 60);
    f.working().setEditBufferByte (136, 127);   // above the maximum: its own text, not the top's

    EXPECT_EQ (f.p().getParameterText (0), ParDes::valueText (0, 60));
    // The value texts have their own numbering: slot 136 uses text 567, while slot 0 uses text 0.
    EXPECT_EQ (f.p().getParameterText (136), ParDes::valueText (567, 127));
    EXPECT_EQ (framework.text (136), ParDes::valueText (567, 127));
    // Shows that the two checks above mean something: if 126 and 127 had the same text, holding
    // the byte to its maximum would go unnoticed.
    EXPECT_NE (ParDes::valueText (567, 127), ParDes::valueText (567, 126));
    EXPECT_TRUE (f.p().getParameterText (185).isEmpty());

    for (int i = 0; i < 185; ++i)
    {
        EXPECT_EQ (f.p().getParameterText (i), f.p().getParameters()[i]->getCurrentValueAsText()) << i;
        EXPECT_EQ (framework.text (i), f.p().getParameterText (i)) << i;
    }
}

// Follows a value from the host to its byte and event, then makes sure it is not echoed to the
// host that sent it.
void setParameterRow (Fixture& f)
{
    HostCalls host;
    f.p().addListener (&host);
    auto& state = f.p().state;
    // Empties the queue of whatever construction left in it, so that the next takeEvents holds
    // only the result of the calls below.
    state.takeEvents();

    f.p().setParameter (2, 0.5f);   // 51.5: a tie goes to the even neighbour
    EXPECT_EQ (f.byte (2), 52);
    // The event carries the slot above the low eight bits and the byte within them: 2 * 256 + 52 =
    // 564 on top of the event's code.
    EXPECT_EQ (state.takeEvents(), (Events { MidiCode::eventParameter + 2 * 256 + 52 }));

    f.p().setParameter (2, 0.5f);   // the same byte: nothing happens
    f.p().setParameter (185, 0.7f);
    f.p().setParameter (-1, 0.7f);
    EXPECT_TRUE (state.takeEvents().isEmpty());

    f.p().setParameter (0, 1.0f);
    EXPECT_EQ (f.byte (0), 120);

    // A byte above the maximum reads as 1, and a 1 coming back keeps it.
    f.working().setEditBufferByte (136, 127);
    // Scaling 1 by the maximum would give 126 and lower the stored 127. A host that merely hands
    // back what it read must not change the sound.
    f.p().setParameter (136, 1.0f);
    EXPECT_EQ (f.byte (136), 127);

    // The framework's way in is the same.
    ThroughFramework framework (f.p());
    framework.set (101, 0.25f);   // 62.5 gives 62
    EXPECT_EQ (f.byte (101), 62);
    framework.set (136, 1.0f);
    EXPECT_EQ (f.byte (136), 127);

    // Nothing goes back to the host.
    EXPECT_EQ (host.calls, 0);
    // Relayed values reach the host later, through the message loop, so the zero count alone would
    // not prove silence. The waiting list has to be empty as well.
    EXPECT_TRUE (state.relays.parameterRelay->values.isEmpty());
    // The listener is a local and the processor outlives this function, so it must be taken off
    // before it goes out of scope.
    f.p().removeListener (&host);
}

void automatableRow (Fixture& f)
{
    ThroughFramework framework (f.p());

    // The first slot, one in between and the last stand for the range.
    for (const int i : { 0, 117, 184 })
    {
        EXPECT_TRUE (f.p().isParameterAutomatable (i)) << i;
        EXPECT_FALSE (f.p().isMetaParameter (i)) << i;
        EXPECT_TRUE (framework.automatable (i)) << i;
        EXPECT_FALSE (framework.meta (i)) << i;
        EXPECT_TRUE (f.p().getParameters()[i]->isAutomatable()) << i;
        EXPECT_FALSE (f.p().getParameters()[i]->isMetaParameter()) << i;
    }
}

void programsRow (Fixture& f)
{
    EXPECT_EQ (f.p().getNumPrograms(), 128);
    f.working().setProgramData (5, patterned (1));
    f.p().state.takeEvents();

    // With the dialog open, a program select changes the current number and leaves a notice, but
    // the edit buffer keeps what the user is about to store.
    f.p().state.editorPrefs.hostSlotDialogOpen = true;
    const auto editBefore = f.working().getEditBuffer();
    f.p().setCurrentProgram (5);
    EXPECT_EQ (f.p().getCurrentProgram(), 5);
    EXPECT_EQ (f.working().getEditBuffer(), editBefore);
    EXPECT_EQ (f.p().state.relays.pendingHostNotices, (Bytes { 180 }));

    f.p().state.editorPrefs.hostSlotDialogOpen = false;
    // Program 5 is already current, yet selecting it again loads it: an equal number is no reason
    // to skip the load.
    f.p().setCurrentProgram (5);
    EXPECT_EQ (f.working().getEditBuffer(), patterned (1));
    EXPECT_EQ (f.p().state.takeEvents(), (Events { MidiCode::eventReloaded }));

    // 128 is the first number past the last program and is ignored, so 5 stays current.
    f.p().setCurrentProgram (128);
    EXPECT_EQ (f.p().getCurrentProgram(), 5);
}

void programNamesRow (Fixture& f)
{
    EXPECT_EQ (f.p().getProgramName (9), juce::String ("Untitled        "));
    // Twenty letters go in and sixteen are kept, the same width as the padded default name.
    // Renaming also makes the program current.
    f.p().changeProgramName (9, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ (f.p().getProgramName (9), juce::String ("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ (f.p().getCurrentProgram(), 9);

    // An index out of range is dropped before it can select anything.
    f.p().changeProgramName (128, "Nowhere");
    EXPECT_EQ (f.p().getCurrentProgram(), 9);
}

void chunksRow (Fixture& f)
{
    f.working().setProgramData (0, patterned (2));
    // Loads the record into the edit buffer. Both chunks are taken from there for the current
    // program, so without this step they would not hold pattern 2.
    f.p().setCurrentProgram (0);

    juce::MemoryBlock bank, program;
    f.p().getStateInformation (bank);
    f.p().getCurrentProgramStateInformation (program);
    EXPECT_TRUE (bank.toString().startsWith (QuorixAudioProcessor::bankChunkTag()));
    EXPECT_TRUE (program.toString().startsWith (QuorixAudioProcessor::programChunkTag()));

    // Overwrites the stored record after the chunks were taken, so that pattern 2 can come back
    // only from the chunk.
    f.working().setProgramData (0, patterned (3));
    f.p().setStateInformation (bank.getData(), (int) bank.getSize());
    EXPECT_EQ (f.working().getProgramData (0), patterned (2));

    // Here just the edit buffer is overwritten, because it is where the program chunk's effect is
    // read.
    f.working().setEditBuffer (patterned (3));
    f.p().setCurrentProgramStateInformation (program.getData(), (int) program.getSize());
    EXPECT_EQ (f.working().getEditBuffer(), patterned (2));
}

INSTANTIATE_TEST_SUITE_P (Table, ProcessorOperations, ::testing::Values (
    OperationRow { "destructor", destructorRow },
    OperationRow { "getName", [] (Fixture& f) { EXPECT_EQ (f.p().getName(), juce::String ("Mopho VST")); } },
    OperationRow { "prepareToPlay, processBlock, releaseResources", processingRow },
    OperationRow { "getInputChannelName, getOutputChannelName", channelNamesRow },
    OperationRow { "isInputChannelStereoPair, isOutputChannelStereoPair", stereoPairsRow },
    OperationRow { "silenceInProducesSilenceOut", silenceRow },
    OperationRow { "getTailLengthSeconds", [] (Fixture& f) { EXPECT_EQ (f.p().getTailLengthSeconds(), 0.0); } },
    OperationRow { "acceptsMidi, producesMidi", [] (Fixture& f) { EXPECT_TRUE (f.p().acceptsMidi()); EXPECT_TRUE (f.p().producesMidi()); } },
    OperationRow { "createEditor, hasEditor", editorRow },
    OperationRow { "getNumParameters", numParametersRow },
    OperationRow { "getParameterName", parameterNameRow },
    OperationRow { "getParameter", getParameterRow },
    OperationRow { "getParameterText", parameterTextRow },
    OperationRow { "setParameter", setParameterRow },
    OperationRow { "isParameterAutomatable, isMetaParameter", automatableRow },
    OperationRow { "getNumPrograms, getCurrentProgram, setCurrentProgram", programsRow },
    OperationRow { "getProgramName, changeProgramName", programNamesRow },
    OperationRow { "state and program chunks", chunksRow }),
    [] (const ::testing::TestParamInfo<OperationRow>& row)
    {
        // "getName" and the like, as gtest takes names: letters and digits only.
        juce::String name (row.param.operations);
        // Dropping commas and spaces joins a list into one word, as in "acceptsMidiproducesMidi".
        // The results must differ from row to row, since gtest refuses duplicate names in a suite.
        return name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
    });
}
