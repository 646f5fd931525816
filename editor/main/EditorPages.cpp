/*
 * Creates the editor's lasting pages as children of the main component, arranges them for the
 * current view, and passes program, parameter and MIDI changes on to them. build() has to run
 * before anything else here is used, and release() leaves the pointers empty again. The main
 * component listens to the pages; messageFrom turns the sender of a change message into a kind and
 * its values, on which the main component can act. What is in view depends on viewMode and
 * bankPageShown, which are changed first and then applied by a new layout.
 */
#include "EditorPages.h"

#include "MainComp.h"
#include "core/controller/MidiCntrState.h"
#include "core/model/DSI_Program.h"
#include "core/model/ParDes.h"

namespace
{
// Parameters 120 to 183 are the 64 sequencer steps, four tracks of 16. Panel controls numbered 95
// and up are also shown on the sequencer page.
constexpr int firstStepParameter = 120;
constexpr int lastStepParameter = 183;
constexpr int stepsPerTrack = 16;
constexpr int firstSequencerParameter = 95;
// The synthesizer panel as a miniature beside the sequencer page: 456 / 1191 of its size.
constexpr float miniatureScale = 0.38287154f;
}

EditorPages::EditorPages (MainComp& owner, MidiCntrState& controller)
    : root (owner), state (controller)
{
}

void EditorPages::build()
{
    buildBankPage();
    buildPanels();
    buildSequencerPage();
    buildKeyboard();
    buildAppBar();

    // Set directly and not through setViewMode, which would ask for a layout while the pages are
    // still being built.
    viewMode = synthView;
    synthPanel->sequencerButton->addChangeListener (&root);
    synthPanel->lcd->addChangeListener (&root);
    seqPage->programButton->addChangeListener (&root);
}

void EditorPages::buildBankPage()
{
    bankPage = std::make_unique<BankComp> (state);
    // addChildComponent leaves a page hidden; it is shown later, when its view is chosen.
    root.addChildComponent (bankPage.get());
    bankPage->addChangeListener (&root);
    bankPage->okButton.addChangeListener (&root);
}

void EditorPages::buildPanels()
{
    synthPanel = std::make_unique<EditorPanel> (state);
    root.addChildComponent (synthPanel.get());
    synthPanel->addChangeListener (&root);
    synthPanel->setVisible (true);

    // The zoom panel is a second complete set of the synthesizer panel's controls. It gets no
    // listener here, and messageFrom does not know it as a sender.
    zoomPanel = std::make_unique<EditorPanel> (state);
    root.addChildComponent (zoomPanel.get());
}

void EditorPages::buildSequencerPage()
{
    seqPage = std::make_unique<SeqPanel> (state);
    root.addChildComponent (seqPage.get());
    seqPage->addChangeListener (&root);
}

void EditorPages::buildKeyboard()
{
    keyboard = std::make_unique<KeyBrd> (state);
    root.addChildComponent (keyboard.get());
    keyboard->addChangeListener (&root);
    // Keeps the keyboard above pages that are later brought to the front in the ordinary way.
    keyboard->setAlwaysOnTop (true);
    keyboard->setVisible (true);
}

void EditorPages::buildAppBar()
{
    appBar = std::make_unique<AppBar>();
    root.addAndMakeVisible (appBar.get());
    // Position and height stay as set here; layoutBars reads the position back and replaces only
    // the width with the window's.
    appBar->setBounds (0, 0, designWidth, barHeight);
    appBar->addChangeListener (&root);
    appBar->channelLabel->addChangeListener (&root);

    for (auto* button : appBar->buttons)
        button->addChangeListener (&root);

    setChannelLabel (state.ports.channel);
}

// Deleting a component also takes it out of its parent, so the main component needs no separate
// removal. Most functions here use the pointers without a test and must not be called afterwards.
void EditorPages::release()
{
    appBar.reset();
    synthPanel.reset();
    seqPage.reset();
    bankPage.reset();
    keyboard.reset();
    zoomPanel.reset();
}

// A change message carries nothing but its sender, so the details are read from the sender's own
// fields at this moment. A sender that is not recognised gives an empty Message. The bank page
// counts only while it is shown, so a message arriving after it has closed is ignored.
EditorPages::Message EditorPages::messageFrom (juce::ChangeBroadcaster* source) const
{
    for (auto* button : appBar->buttons)
        if (source == button)
            return { Message::command, button->buttonId };

    if (source == appBar->channelLabel.get())
        return { Message::channelLabel };

    if (source == seqPage->programButton.get())
        return { Message::command, seqPage->programButton->buttonId };

    if (source == synthPanel->sequencerButton.get())
        return { Message::command, synthPanel->sequencerButton->buttonId };

    if (source == synthPanel->lcd.get())
        return { Message::display, synthPanel->lcd->clickedRegion };

    if (source == seqPage.get())
        return { Message::sequencerPage, seqPage->changeKind, seqPage->track };

    if (source == synthPanel.get())
        return { Message::synthPanel, synthPanel->zoomRequest };

    // The bank page's OK button runs the BANK command, which closes the page.
    if (bankPageShown && source == &bankPage->okButton)
        return { Message::command, AppBar::bankCommand };

    if (bankPageShown && source == bankPage.get())
        return { Message::bankPage, bankPage->changeKind, bankPage->grid.bank, bankPage->grid.program };

    if (source == keyboard.get())
        return { Message::keyboard };

    return {};
}

//==================================================================================================
// Layout

void EditorPages::layoutBars (int width)
{
    // The bar keeps its design pixels at every size; only its width follows the window.
    appBar->setBounds (appBar->getX(), appBar->getY(), width, barHeight);
    placeKeyboardClosed();
}

int EditorPages::keyboardTop() const
{
    return keyboard->getY();
}

void EditorPages::placeKeyboardClosed()
{
    keyboard->setScale (state.editorPrefs.scale);
}

void EditorPages::bringKeyboardInFront()
{
    keyboard->bringInFront();
}

void EditorPages::placeZoom (const PageArea& area)
{
    // The bounds are first set in design pixels, below the bar, and then fitted to the window by
    // the page area.
    zoomPanel->setBounds (0, barHeight, designWidth, area.designHeightWithin());
    area.apply (*zoomPanel);
}

void EditorPages::layoutViews (const PageArea& area)
{
    if (bankPageShown)
        layoutBankPage (area);
    else if (viewMode == synthView)
        layoutSynthView (area);

    // Not part of the chain above, so the sequencer view would be laid out even with the bank page
    // open. setBankPageVisible avoids that by going back to the synthesizer view first.
    if (viewMode == sequencerView)
        layoutSequencerView (area);
}

void EditorPages::layoutBankPage (const PageArea& area)
{
    // The panel's top strip stays in sight, dimmed, behind the upper part of the bank page.
    synthPanel->setBounds (area.bounds.withHeight (area.scale.toPixels (164)));
    synthPanel->setScale (area.scale.scale);
    bankPage->layout (designWidth, area.designHeightWithin() - 1);
    area.apply (*bankPage);
    // JUCE ignores setAlwaysOnTop when the flag already has that value. Turning it off and on
    // again moves the page to the front once more, even past other siblings that stay on top.
    bankPage->setAlwaysOnTop (false);
    bankPage->setAlwaysOnTop (true);
}

void EditorPages::layoutSynthView (const PageArea& area)
{
    seqPage->setVisible (false);
    synthPanel->setBounds (area.bounds);
    synthPanel->setScale (area.scale.scale);
    // Only the miniature beside the sequencer page floats above the others; left floating, the
    // full panel would cover the zoomed section for good.
    synthPanel->setAlwaysOnTop (false);
    synthPanel->setVisible (true);
}

void EditorPages::layoutSequencerView (const PageArea& area)
{
    const float s = area.scale.scale;
    seqPage->setBounds (area.bounds);

    // The track editor and the overview take their scale through different functions, so the page
    // must already be in the right state when it is laid out.
    if (seqPage->trackView)
        seqPage->setEditScale (s);
    else
        seqPage->setScale (s);

    seqPage->setVisible (true);
    synthPanel->setBounds (area.toPixels ({ 700, 200, 456, 264 }));

    // While a track is being edited the miniature stays hidden; going on would make it visible
    // again on every layout.
    if (seqPage->trackView)
        return;

    // The factors multiply: at a window scale of 2 the panel is drawn at about 0.766, and 1191
    // times that is 912, twice the miniature's design width of 456.
    synthPanel->setScale (s * miniatureScale);
    synthPanel->setAlwaysOnTop (true);
    synthPanel->setVisible (true);
}

//==================================================================================================
// What is in view

void EditorPages::setViewMode (int mode)
{
    viewMode = mode;
    root.layoutPages();
}

// Whether the page is being opened or closed, the editor first returns to the synthesizer view. An
// open track editor is closed while the sequencer view is still current, and only then does the
// mode change. The new bankPageShown is set after that, so the layouts in between still use the
// old one.
void EditorPages::setBankPageVisible (bool show)
{
    placeKeyboardClosed();

    if (viewMode != synthView)
    {
        if (seqPage->trackView)
            seqPage->closeTrackEditor();

        root.layoutPages();
        synthPanel->setVisible (true);
        viewMode = synthView;
        root.layoutPages();
    }

    bankPageShown = show;

    if (show)
    {
        // Switch, bank and row are taken from the controller at each opening, so changes made
        // while the page was closed show up. The grid is filled before the row is selected, since
        // the row number refers to the linked bank. The list always starts as a bank, even if a
        // category was listed before.
        bankPage->useLoadedDataSwitch.on = state.useLoadedData;
        bankPage->useLoadedDataSwitch.repaint();
        bankPage->grid.fill (PuxGrid::bankMode, state.link.midiBank);
        bankPage->grid.selectedRow = state.link.midiProgram;
        bankPage->grid.setFirstVisibleRow (state.link.midiProgram);
    }
    else
    {
        // layoutViews leaves a hidden bank page alone, so it is parked here as a small square
        // under the bar and gets its real size at the next opening.
        bankPage->setBounds (0, barHeight, 10, 10);
    }

    bankPage->setVisible (bankPageShown);
    root.layoutPages();
}

void EditorPages::handleSeqPageCode (int changeKind, int track)
{
    if (changeKind == SeqPanel::backToOverview)
    {
        // The layout comes first: it brings the miniature back from its place outside the window
        // before it is shown.
        root.layoutPages();
        synthPanel->setVisible (true);
    }
    else if (changeKind == SeqPanel::openTrackRequest)
    {
        // Moved out of sight to the left as well as hidden, before the track editor opens. Codes
        // other than these two are ignored.
        synthPanel->setTopLeftPosition (-2000, barHeight);
        synthPanel->setVisible (false);
        seqPage->openTrackEditor (track);
    }
}

void EditorPages::showZoomSection (int zoomRequest)
{
    // A request is 100 plus the section number, so 103 opens section 3 and anything below 100 asks
    // for no zoom.
    if (zoomRequest < 100)
        return;

    const int section = zoomRequest - 100;
    zoomPanel->showSection (section, designWidth);

    for (int i = 0; i < EditorPanel::controlCount; ++i)
    {
        if (synthPanel->controls[i]->section != section)
            continue;

        // The old value is wiped with -1 before the current one is passed in. Both panels number
        // their controls alike, so one index serves for both.
        zoomPanel->controls[i]->value = -1;
        zoomPanel->showParameterValueInZoom (i, synthPanel->controls[i]->value);
    }

    // layoutViews does not place the zoom panel, so it is fitted to the present page area here.
    placeZoom (root.pageArea());
    // In front of the miniature panel too, which floats beside the sequencer page.
    zoomPanel->setAlwaysOnTop (true);
    zoomPanel->toFront (false);
    zoomPanel->setVisible (true);
}

//==================================================================================================
// What the pages show

int EditorPages::editBufferCategory (const MidiCntrState& controller)
{
    const auto buffer = controller.bankSet.workingBank->getEditBuffer();
    // A buffer too short to hold the category byte counts as category 0.
    return buffer.size() > DSI_Program::categoryOffset ? buffer[DSI_Program::categoryOffset] : 0;
}

void EditorPages::refreshAll()
{
    showProgramOnDisplay();
    synthPanel->refreshAll();
    zoomPanel->refreshAll();
    seqPage->refreshFromProgram();
}

void EditorPages::showProgramOnDisplay()
{
    const int category = editBufferCategory (state);
    // Bank and program come from the link, but name and category from the edit buffer, so the
    // display follows edits that are not yet in any bank.
    synthPanel->lcd->setProgram (state.link.midiBank, state.link.midiProgram, category,
                                 state.bankSet.workingBank->getEditBufferName(), ParDes::categoryName (category));
}

void EditorPages::showCategoryOnDisplay()
{
    const int category = editBufferCategory (state);
    synthPanel->lcd->setCategory (category, ParDes::categoryName (category));
}

// The synthesizer panel is updated first, because the sequencer page is handed that panel's
// control. The zoom panel follows even while hidden. An index that is neither a panel control nor
// a step is ignored.
void EditorPages::showParameterChange (int index, int value)
{
    if (index < EditorPanel::controlCount)
    {
        synthPanel->showParameterValue (index, value);
        zoomPanel->showParameterValueInZoom (index, value);

        if (index >= firstSequencerParameter)
            seqPage->updateControl (*synthPanel->controls[index], value);
    }
    else if (index >= firstStepParameter && index <= lastStepParameter)
    {
        showSequencerStep (index, value);
    }
}

void EditorPages::showSequencerStep (int index, int value)
{
    // Parameter 155 is step 35, which is track 2, step 3, both counted from 0; the last one, 183,
    // is track 3, step 15.
    const int step = index - firstStepParameter;
    seqPage->tracks[(size_t) (step / stepsPerTrack)]->setStepValue (step % stepsPerTrack, value);
}

void EditorPages::showNoteOn (int note, int velocity)
{
    // Keys are counted from the lowest note on show: with lowestNote at 36, note 60 is key 24.
    // showNoteOff subtracts the same amount to find the key again.
    keyboard->pianoPad->showKeyDown (note - state.editorPrefs.lowestNote, velocity);
}

void EditorPages::showNoteOff (int note)
{
    keyboard->pianoPad->showKeyUp (note - state.editorPrefs.lowestNote);
}

void EditorPages::showController (int number, int value)
{
    // Controller 1 is the modulation wheel in MIDI; the keyboard follows no other controller here.
    if (number == 1)
        keyboard->modWheel->setValue (value, false);
}

void EditorPages::showPitchBend (int valueMsb)
{
    keyboard->pitchWheel->setValue (valueMsb, false);
}

void EditorPages::showStatus (const juce::String& text)
{
    appBar->setMessage (text);
}

juce::String EditorPages::statusText() const
{
    return appBar->statusText;
}

void EditorPages::refillBankGrid()
{
    // Filled with its own mode and value again, so a category list stays a category list and the
    // linked bank is not forced onto it.
    bankPage->grid.fill (bankPage->grid.mode, bankPage->grid.value);
}

void EditorPages::setChannelLabel (int channelNumber)
{
    appBar->channelLabel->setText ("Chan: " + juce::String (channelNumber));
}

bool EditorPages::bankGridListsBank() const
{
    return bankPage->grid.mode == PuxGrid::bankMode;
}

//==================================================================================================
// Where the menus open

juce::Component* EditorPages::barButton (int commandId) const
{
    return appBar->buttonFor (commandId);
}

juce::Component* EditorPages::channelLabelComponent() const
{
    return appBar->channelLabel.get();
}

juce::Component& EditorPages::bankFileButton() const
{
    // The button is a member of the bank page, so the reference holds only from build() to
    // release().
    return bankPage->fileButton;
}

juce::Component& EditorPages::bankMidiButton() const
{
    return bankPage->midiButton;
}

juce::Component& EditorPages::bankPresetsButton() const
{
    return bankPage->presetsButton;
}
