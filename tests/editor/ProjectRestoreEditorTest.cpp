// A saved project handed back while the editor is open: the panel and the sequencer page come to
// show what the user saw when the project was saved, in every order a host uses.

#include <gtest/gtest.h>

#include "EditorPanel.h"
#include "HostProject.h"
#include "MainComp.h"
#include "MessagePump.h"
#include "PuxCont.h"
#include "QuorixAudioProcessor.h"
#include "QuorixAudioProcessorEditor.h"
#include "SeqClass.h"
#include "SeqPanel.h"
#include "TestHome.h"

namespace
{
using Order = HostProject::Order;

/** The values the panel's controls and the sequencer's steps show. */
std::vector<int> shownBy (MainComp& main)
{
    std::vector<int> shown;

    for (auto* control : main.synthPanel->controls)
        shown.push_back (control->value);

    for (const auto& track : main.seqPage->tracks)
        for (int s = 0; s < SeqClass::stepCount; ++s)
            shown.push_back (track->getStepValue (s));

    return shown;
}

// The caller owns the editor that createEditor() returns, hence the unique_ptr. The processor must
// outlive it, so open the editor after the processor and close it before.
std::unique_ptr<QuorixAudioProcessorEditor> openEditor (QuorixAudioProcessor& processor)
{
    return std::unique_ptr<QuorixAudioProcessorEditor> (dynamic_cast<QuorixAudioProcessorEditor*> (processor.createEditor()));
}

struct Saved
{
    int program = 0;
    juce::MemoryBlock bankChunk, programChunk;
    std::vector<int> shown;
};

// Edits a processor's parameters without storing the program, then keeps only copies: the two
// chunks and the shown values outlive the processor, which dies on return.
Saved saveWithUnstoredEdits (int program)
{
    useTemporaryHome();
    QuorixAudioProcessor processor;
    processor.changeProgramName (program, "Saved Sound");

    // Spreads the values so that neighbouring parameters differ: i = 0, 1, 2 and 3 give 0.12,
    // 0.49, 0.86 and 0.26. The modulus keeps each value from 0.01 to 0.97, inside the normalised
    // range setValue() takes.
    for (int i = 0; i < QuorixAudioProcessor::numHostParameters; ++i)
        processor.getParameters()[i]->setValue ((float) ((i * 37 + 11) % 97 + 1) / 100.0f);

    Saved saved;
    saved.program = program;
    // The temporary editor lives until the end of this statement, long enough for shownBy() to
    // copy the numbers out of it.
    saved.shown = shownBy (*openEditor (processor)->mainComp);
    processor.getStateInformation (saved.bankChunk);
    processor.getCurrentProgramStateInformation (saved.programChunk);
    return saved;
}

void restore (QuorixAudioProcessor& processor, const Saved& saved, Order order)
{
    const auto bank = [&] { processor.setStateInformation (saved.bankChunk.getData(), (int) saved.bankChunk.getSize()); };

    switch (order)
    {
        case Order::programThenBankChunk: processor.setCurrentProgram (saved.program); bank(); break;
        case Order::bankChunkThenProgram: bank(); processor.setCurrentProgram (saved.program); break;
        case Order::bankChunkOnly:        bank(); break;
        case Order::programChunkOnly:
            processor.setCurrentProgramStateInformation (saved.programChunk.getData(), (int) saved.programChunk.getSize());
            break;
    }
}
}

TEST (ProjectRestoreEditorTest, TheOpenEditorShowsTheSavedSoundInEveryHostOrder)
{
    struct Case { Order order; int savedProgram; };
    const Case cases[] = { { Order::programThenBankChunk, 5 }, { Order::bankChunkThenProgram, 5 },
                           { Order::bankChunkOnly, 0 }, { Order::programChunkOnly, 5 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (HostProject::describe (c.order));
        const auto saved = saveWithUnstoredEdits (c.savedProgram);

        useTemporaryHome();
        QuorixAudioProcessor processor;
        auto editor = openEditor (processor);
        auto& main = *editor->mainComp;
        pumpMessagesFor (50);
        // If the fresh editor already showed the saved values, the checks below would pass with no
        // restore at all.
        ASSERT_NE (shownBy (main), saved.shown);

        restore (processor, saved, c.order);

        // The editor may catch up over several messages, so the wait comes first; the comparison
        // after it prints both lists if the wait runs out.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return shownBy (main) == saved.shown; }));
        EXPECT_EQ (shownBy (main), saved.shown);
        // The editor goes before the processor it was made from, and main is dangling from here.
        editor.reset();
    }
}
