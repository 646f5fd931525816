#include "QuorixAudioProcessorEditor.h"

#include "core/plugin/QuorixAudioProcessor.h"
#include "editor/controls/GuardedMenu.h"
#include "editor/desktop/HostKeyboard.h"
#include "editor/desktop/KeyboardFocusPolicy.h"
#include "editor/look/QuorixImages.h"
#include "editor/main/MainComp.h"

QuorixAudioProcessorEditor::QuorixAudioProcessorEditor (QuorixAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), processor (owner)
{
    // Before anything measures text: "Arial" must find the embedded face.
    lookAndFeel.makeDefault();
    tooltipWindow.setName ("tooltip");

    mainComp = std::make_unique<MainComp> (processor.state);
    addAndMakeVisible (mainComp.get());
    mainComp->setBounds (0, 0, 10, 10);
    mainComp->addChangeListener (this);

    resizeCorner = std::make_unique<juce::ResizableCornerComponent> (this, &constrainer);
    addAndMakeVisible (resizeCorner.get());

    setSize (processor.editorWidth, processor.editorHeight);

    processor.addChangeListener (this);

    // From now on the host's parameter texts read like the panel's.
    mainComp->pages.synthPanel->copyDisplayCodes (processor.state);

    KeyboardFocusPolicy::leaveKeysToHost (*this);
}

QuorixAudioProcessorEditor::~QuorixAudioProcessorEditor()
{
    processor.removeChangeListener (this);

    // The windows the editor opened go first, while everything they might reach still exists.
    GuardedMenu::closeMenusIn (*this);

    if (mainComp != nullptr)
        mainComp->files.fileMan.closeFileDialogs();

    mainComp.reset();
    resizeCorner.reset();
    processor.endOpenGestures();

    // Pictures nobody holds now are dropped here, on the message thread, and not later on
    // whichever thread the host unloads the plug-in from.
    QuorixImages::releaseUnused();
}

void QuorixAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void QuorixAudioProcessorEditor::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const auto allowed = EditorSizeConstrainer::largestWithin (width, height);

    // A size of other proportions (a host's offer) would cut the drawing off or leave a black
    // band: take the largest allowed one that the offer holds, which brings this back with it
    // (and the host is asked for it). The corner's drags arrive allowed already.
    if (allowed.getWidth() != width || allowed.getHeight() != height)
    {
        setSize (allowed.getWidth(), allowed.getHeight());
        return;
    }

    if (mainComp != nullptr)
        mainComp->setBounds (mainComp->getX(), mainComp->getY(), width, height);

    if (resizeCorner != nullptr)
        resizeCorner->setBounds (width - cornerSize, height - cornerSize, cornerSize, cornerSize);

    processor.editorWidth = width;
    processor.editorHeight = height;
}

void QuorixAudioProcessorEditor::parentHierarchyChanged()
{
    HostKeyboard::leaveToHost (*this);
}

void QuorixAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == mainComp.get())
        return;

    showHostProgramChanges();
}

void QuorixAudioProcessorEditor::showHostProgramChanges()
{
    for (const auto notice : takeHostNotices())
        if (notice == QuorixAudioProcessor::hostSlotNotice)
            showHostProgram (processor.state.bankSet.currentProgram);
}

juce::Array<juce::uint8> QuorixAudioProcessorEditor::takeHostNotices()
{
    // The host's program call appends under the same lock, and the audio thread holds it for
    // every block: it is held here only for two swaps. The queue gets fresh storage made before
    // the lock, so the next notice does not allocate under it either.
    juce::Array<juce::uint8> notices, fresh;
    fresh.ensureStorageAllocated (16);

    {
        const juce::ScopedLock sl (processor.getCallbackLock());
        notices.swapWith (processor.state.relays.pendingHostNotices);
        processor.state.relays.pendingHostNotices.swapWith (fresh);
    }

    return notices;
}

void QuorixAudioProcessorEditor::showHostProgram (int program)
{
    if (mainComp != nullptr)
        mainComp->dialogs.showHostProgram (program);
}
