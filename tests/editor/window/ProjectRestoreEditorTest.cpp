// A saved project handed back while the editor is open: the panel and the sequencer page come to
// show what the user saw when the project was saved, in every order a host uses.

#include <gtest/gtest.h>

#include "core/plugin/QuorixAudioProcessor.h"
#include "editor/controls/PuxCont.h"
#include "editor/main/MainComp.h"
#include "editor/panel/EditorPanel.h"
#include "editor/sequencer/SeqClass.h"
#include "editor/sequencer/SeqPanel.h"
#include "editor/window/QuorixAudioProcessorEditor.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/plugin/ProcessorProject.h"
#include "tests/support/plugin/HostProject.h"

namespace
{

/** The values the panel's controls and the sequencer's steps show. */
std::vector<int> shownBy (MainComp& main)
{
    std::vector<int> shown;

    for (auto* control : main.pages.synthPanel->controls)
        shown.push_back (control->value);

    for (const auto& track : main.pages.seqPage->tracks)
        for (int s = 0; s < SeqClass::stepCount; ++s)
            shown.push_back (track->getStepValue (s));

    return shown;
}

std::unique_ptr<QuorixAudioProcessorEditor> openEditor (QuorixAudioProcessor& processor)
{
    return std::unique_ptr<QuorixAudioProcessorEditor> (dynamic_cast<QuorixAudioProcessorEditor*> (processor.createEditor()));
}

struct Saved
{
    ProcessorProject project;
    std::vector<int> shown;
};

Saved saveWithUnstoredEdits (int program)
{
    useTemporaryHome();
    QuorixAudioProcessor processor;
    ProcessorProject::editWithoutStoring (processor, program);

    Saved saved;
    saved.shown = shownBy (*openEditor (processor)->mainComp);
    saved.project = ProcessorProject::save (processor, program);
    return saved;
}
}

TEST (ProjectRestoreEditorTest, TheOpenEditorShowsTheSavedSoundInEveryHostOrder)
{
    for (const auto& c : HostProject::orderCases())
    {
        SCOPED_TRACE (HostProject::describe (c.order));
        const auto saved = saveWithUnstoredEdits (c.savedProgram);

        useTemporaryHome();
        QuorixAudioProcessor processor;
        auto editor = openEditor (processor);
        auto& main = *editor->mainComp;
        pumpMessagesFor (50);
        ASSERT_NE (shownBy (main), saved.shown);

        saved.project.restoreInto (processor, c.order);

        EXPECT_TRUE (pumpMessagesUntil ([&] { return shownBy (main) == saved.shown; }));
        EXPECT_EQ (shownBy (main), saved.shown);
        editor.reset();
    }
}
