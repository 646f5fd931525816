// The processor's chunks as a project is saved and opened again: the bank chunk holds what the
// user hears, and handing it back brings the current program back in whatever order the host
// uses.

#include <gtest/gtest.h>

#include "core/plugin/QuorixAudioProcessor.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/plugin/ProcessorProject.h"
#include "tests/support/plugin/HostProject.h"
#include "tests/support/synth/RecordFixtures.h"

namespace
{
using Bytes = juce::Array<juce::uint8>;

Bytes recordInBankChunk (const juce::MemoryBlock& chunk, int program)
{
    return Bytes (static_cast<const juce::uint8*> (chunk.getData()) + 25 + 256 * program, 256);
}

std::vector<float> valuesOf (QuorixAudioProcessor& processor)
{
    std::vector<float> values;

    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

struct Saved
{
    ProcessorProject project;
    Bytes editBuffer;
    std::vector<float> values;
    juce::String name;   // the edits reach the name's first character, parameter 184
};

/** A processor whose program `program` is named and then edited on every parameter, saved with
    neither edit stored in a host program. */
Saved saveWithUnstoredEdits (int program)
{
    useTemporaryHome();
    QuorixAudioProcessor processor;
    ProcessorProject::editWithoutStoring (processor, program);

    Saved saved;
    saved.editBuffer = processor.state.bankSet.workingBank->getEditBuffer();
    saved.values = valuesOf (processor);
    saved.project = ProcessorProject::save (processor, program);
    saved.name = processor.getProgramName (program);
    return saved;
}
}

TEST (ProjectRestoreTest, EveryHostOrderBringsTheSavedEditsBackAndTellsTheEditor)
{
    for (const auto& c : HostProject::orderCases())
    {
        SCOPED_TRACE (HostProject::describe (c.order));
        const auto saved = saveWithUnstoredEdits (c.savedProgram);
        EXPECT_EQ (recordInBankChunk (saved.project.bankChunk, c.savedProgram), saved.editBuffer) << "the bank chunk holds the edits";

        useTemporaryHome();
        QuorixAudioProcessor processor;
        ASSERT_NE (processor.state.bankSet.workingBank->getEditBuffer(), saved.editBuffer);
        processor.state.takeEvents();

        saved.project.restoreInto (processor, c.order);

        EXPECT_EQ (processor.state.bankSet.workingBank->getEditBuffer(), saved.editBuffer);
        EXPECT_EQ (valuesOf (processor), saved.values);
        EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), saved.name);

        const auto events = processor.state.takeEvents();
        ASSERT_FALSE (events.isEmpty());
        EXPECT_EQ (events.getLast(), MidiCode::eventReloaded) << "the editor is told last";
    }
}

TEST (ProjectRestoreTest, TheBankChunkHoldsTheEditBufferInPlaceOfTheCurrentProgramAndStoresNothing)
{
    useTemporaryHome();
    QuorixAudioProcessor processor;
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    processor.setCurrentProgram (7);
    processor.setParameterValue (20, 1.0f);
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    ASSERT_EQ (chunk.getSize(), 32793u);
    EXPECT_EQ (recordInBankChunk (chunk, 7), processor.state.bankSet.workingBank->getEditBuffer());
    EXPECT_EQ (recordInBankChunk (chunk, 7)[20], 164);

    for (int p = 0; p < 128; ++p)
    {
        if (p != 7)
        {
            EXPECT_EQ (recordInBankChunk (chunk, p), recordInBankChunk (before, p)) << "program " << p;
        }

        // Every save, autosave and undo step of the host takes this chunk: it commits no edit.
        EXPECT_EQ (processor.state.bankSet.workingBank->getProgramData (p), recordInBankChunk (before, p)) << "program " << p;
    }
}

// Saved (or snapshotted for undo) with an edit, then the program selected again: the stored
// sound comes back, and the chunk still brings the edit back in a new instance.
TEST (ProjectRestoreTest, ASavedEditStaysAnEditUntilTheUserStoresIt)
{
    for (const auto& c : HostProject::orderCases())
    {
        if (c.order == HostProject::Order::programChunkOnly)
            continue;   // taking the program chunk stores the edit, as it always has

        SCOPED_TRACE (HostProject::describe (c.order));
        useTemporaryHome();
        QuorixAudioProcessor processor;
        ProcessorProject::editWithoutStoring (processor, c.savedProgram);
        const auto stored = processor.state.bankSet.workingBank->getProgramData (c.savedProgram);
        const auto edited = processor.state.bankSet.workingBank->getEditBuffer();
        ASSERT_NE (stored, edited);

        ProcessorProject project;
        project.program = c.savedProgram;

        for (int save = 0; save < 3; ++save)
        {
            project.bankChunk.reset();
            processor.getStateInformation (project.bankChunk);
        }

        EXPECT_EQ (recordInBankChunk (project.bankChunk, c.savedProgram), edited);
        processor.setCurrentProgram ((c.savedProgram + 1) % 128);
        processor.setCurrentProgram (c.savedProgram);
        EXPECT_EQ (processor.state.bankSet.workingBank->getEditBuffer(), stored);

        useTemporaryHome();
        QuorixAudioProcessor reopened;
        project.restoreInto (reopened, c.order);
        EXPECT_EQ (reopened.state.bankSet.workingBank->getEditBuffer(), edited);
    }
}

// While the host-slot dialog is open, the edit buffer is what the user is about to store: a
// bank chunk handed back then restores the programs and, as a program select would, only
// updates the dialog.
TEST (ProjectRestoreTest, ABankChunkWhileTheHostSlotDialogIsOpenUpdatesOnlyTheDialog)
{
    useTemporaryHome();
    QuorixAudioProcessor source;
    source.state.bankSet.workingBank->setProgramData (5, RecordFixtures::patterned (3, 5, 0x7F));
    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);

    useTemporaryHome();
    QuorixAudioProcessor processor;
    processor.setCurrentProgram (5);
    processor.setParameterValue (20, 1.0f);
    const auto edited = processor.state.bankSet.workingBank->getEditBuffer();
    processor.state.editorPrefs.hostSlotDialogOpen = true;
    processor.state.takeEvents();

    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (processor.state.bankSet.workingBank->getProgramData (5), RecordFixtures::patterned (3, 5, 0x7F));
    EXPECT_EQ (processor.state.bankSet.workingBank->getEditBuffer(), edited);
    EXPECT_EQ (processor.state.relays.pendingHostNotices, (Bytes { QuorixAudioProcessor::hostSlotNotice }));
    EXPECT_TRUE (processor.state.takeEvents().isEmpty());
}

TEST (ProjectRestoreTest, ARefusedBankChunkLeavesTheEditBufferAndTellsNobody)
{
    useTemporaryHome();
    QuorixAudioProcessor processor;
    processor.setParameterValue (20, 1.0f);
    const auto edited = processor.state.bankSet.workingBank->getEditBuffer();
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    processor.state.takeEvents();

    auto wrongTag = chunk;
    static_cast<char*> (wrongTag.getData())[3] = 'O';
    processor.setStateInformation (wrongTag.getData(), (int) wrongTag.getSize());
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize() - 1);

    EXPECT_EQ (processor.state.bankSet.workingBank->getEditBuffer(), edited);
    EXPECT_TRUE (processor.state.takeEvents().isEmpty());
}
