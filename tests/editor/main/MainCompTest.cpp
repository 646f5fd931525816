/*
 * Drives a main component against a controller and a simulated synthesizer, checking what each
 * event, menu choice, page change or resize leaves on screen, in the controller's state and on the
 * wire. The fixture owns the rig; most tests prepare the shared controller state, build the
 * component through one helper that lets its opening traffic pass, then act on it. Preparation has
 * to come first, because the constructor reads that state when it decides on the about page and
 * the port scan. Events either go straight to the handler or are posted and delivered by pumping
 * messages, and anything sent asynchronously is waited for the same way. The layout tests repeat
 * one check over a table of window sizes.
 */
#include "core/model/ParDes.h"
#include "editor/main/MainComp.h"
#include "tests/support/common/MessagePump.h"
#include "tests/support/editor/PictureProbe.h"
#include "tests/support/synth/SynthRig.h"

#include <gtest/gtest.h>

#include <ostream>
#include <thread>

namespace
{
/** A controller wired to the simulated synthesizer, and the main component on it. */
class MainCompTest : public ::testing::Test
{
protected:
    MainCompTest()
    {
        // An editor has been open before: no about page in the way. The tests of the first
        // opening clear this again.
        state().controllerSettings.firstOpenDone = true;
    }

    MidiCntrState& state() { return rig.controller(); }

    /** The main component, once what it sent when it was made (its connection probe) has left:
        what a test then clears from the synthesizer stays cleared. */
    std::unique_ptr<MainComp> makeMain()
    {
        // The state has to be fully prepared before this call, since construction already acts on
        // it. A test that needs a later change, such as clearing the ready mark, makes it after
        // the helper returns.
        auto main = std::make_unique<MainComp> (state());
        // EXPECT, because a googletest ASSERT returns without a value and cannot stand in a
        // function that returns one. Settling does not deliver the posted events: a test can still
        // find the probe's event waiting afterwards.
        EXPECT_TRUE (rig.settle());
        return main;
    }

    // A null pointer counts as not modal, so a page that is already gone can be passed in. The
    // false argument asks whether the component is anywhere among the modal ones, not just whether
    // it is the foremost.
    bool isModal (juce::Component* component)
    {
        return component != nullptr && component->isCurrentlyModal (false);
    }

    // The listener list is read under the controller's lock. The const_cast is there only to match
    // the list's pointer type; the pointer is compared and the component is not changed.
    bool isListener (const MainComp& main)
    {
        const juce::ScopedLock sl (state().lock);
        return state().listeners.contains (const_cast<MainComp*> (&main));
    }

    // As a fixture member the rig outlives the components, which are locals of the test bodies.
    // They can therefore still reach the controller while they are destroyed.
    SynthRig rig;
};

//==================================================================================================
// Construction

TEST_F (MainCompTest, ConstructionBuildsTheBarRegistersAndMarksTheEditorReady)
{
    // Leaves traces of earlier use in the link, so that the checks after construction prove a
    // reset and not just default values. The two messages carry controllers 99 and 98, the upper
    // and lower half of an NRPN number; with 3 and 4 they give 3 * 128 + 4 = 388.
    state().link.transferShown = true;
    state().link.bulkReceive = true;
    state().link.handleSynthCode (MidiCode::packMidi (0xB0, 1, 99 * 128 + 3));
    state().link.handleSynthCode (MidiCode::packMidi (0xB0, 1, 98 * 128 + 4));
    ASSERT_EQ (state().link.nrpnReceived().nrpn(), 3 * 128 + 4);
    state().ports.channel = 7;

    auto main = makeMain();

    EXPECT_TRUE (isListener (*main));
    EXPECT_TRUE (state().editorPrefs.editorReady);
    EXPECT_TRUE (state().controllerSettings.firstOpenDone);
    EXPECT_FALSE (state().link.transferShown);
    EXPECT_FALSE (state().link.bulkReceive);
    // 255 cannot be a received half, as MIDI data bytes end at 127, so it marks both halves as not
    // received.
    EXPECT_EQ (state().link.nrpnReceived().rxNrpnMsb, 255);
    EXPECT_EQ (state().link.nrpnReceived().rxNrpnLsb, 255);
    EXPECT_EQ (main->pages.viewMode, EditorPages::synthView);
    EXPECT_EQ (main->getBounds(), juce::Rectangle<int> (0, 0, 1191, 700));
    EXPECT_EQ (main->pages.appBar->getBounds(), juce::Rectangle<int> (0, 0, 1191, 23));
    EXPECT_EQ (main->pages.appBar->channelLabel->text, "Chan: 7");
    EXPECT_TRUE (main->leftPicture.isValid());
    EXPECT_TRUE (main->rightPicture.isValid());

    // Destroyed here and not at the end of the test, so that the lines after it can see what the
    // destructor takes back and what it leaves.
    main.reset();
    EXPECT_TRUE (state().listeners.isEmpty());
    EXPECT_TRUE (state().editorPrefs.editorReady) << "stays set for the life of the instance";
}

// The mark for the first opening is set during construction, so the second component, built on the
// same controller, finds it and opens no page.
TEST_F (MainCompTest, OnlyTheFirstOpeningShowsTheAboutPageAndItClosesItself)
{
    state().controllerSettings.firstOpenDone = false;
    auto first = makeMain();

    ASSERT_NE (first->dialogs.aboutPage, nullptr);
    EXPECT_TRUE (first->dialogs.aboutShown);
    EXPECT_TRUE (first->dialogs.aboutPage->autoClosePending);
    EXPECT_TRUE (first->dialogs.aboutPage->isTimerRunning());
    EXPECT_EQ (first->dialogs.aboutPage->getTimerInterval(), 2000);
    EXPECT_EQ (first->dialogs.aboutPage->getBounds(), juce::Rectangle<int> (0, 0, 1191, 700));
    EXPECT_TRUE (first->dialogs.aboutPage->isAlwaysOnTop());
    EXPECT_TRUE (isModal (first->dialogs.aboutPage.get()));
    EXPECT_TRUE (state().controllerSettings.firstOpenDone);

    // The automatic close, as its timer would bring it.
    first->dialogs.aboutPage->timerCallback();
    // The timer callback was called by hand to save the two seconds; the page's removal is then
    // awaited by pumping. ASSERT stops the test here if the page stays, since the next checks
    // depend on its being gone.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return first->dialogs.aboutPage == nullptr; }));
    EXPECT_FALSE (first->dialogs.aboutShown);
    // JUCE keeps modal components in one list for the whole process, so one left behind would also
    // block input in later tests.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    first.reset();

    auto second = makeMain();
    EXPECT_EQ (second->dialogs.aboutPage, nullptr);
    EXPECT_FALSE (second->dialogs.aboutShown);
}

// The same menu item works as a switch: chosen while the page is open, it closes it at once, with
// no pumping. Opened this way the page has no timer, unlike on the first opening.
TEST_F (MainCompTest, AboutFromTheFileMenuStaysUntilClickedOrChosenAgain)
{
    auto main = makeMain();

    main->menus.fileMenuChosen (3);
    ASSERT_NE (main->dialogs.aboutPage, nullptr);
    EXPECT_FALSE (main->dialogs.aboutPage->isTimerRunning());
    EXPECT_FALSE (main->dialogs.aboutPage->autoClosePending);

    main->menus.fileMenuChosen (3);
    EXPECT_EQ (main->dialogs.aboutPage, nullptr);

    main->menus.fileMenuChosen (3);
    ASSERT_NE (main->dialogs.aboutPage, nullptr);
    main->dialogs.aboutPage->sendChangeMessage();   // a click anywhere on it
    // sendChangeMessage is asynchronous in JUCE, so the page is still there until the message loop
    // has run.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return main->dialogs.aboutPage == nullptr; }));
}

TEST_F (MainCompTest, TheProbesOffLineEventWaitsForTheNextEventThenBothShowInOrder)
{
    // Cleared before construction, so whatever is recorded afterwards comes from the new
    // component. The check for an empty record must precede back(), which is undefined on an empty
    // vector.
    rig.synth.clearReceived();
    auto main = makeMain();

    // The probe went out, and its event waits: the bar shows nothing yet.
    ASSERT_FALSE (rig.synth.receivedSysEx().empty());
    EXPECT_EQ (rig.synth.receivedSysEx().back(), (std::vector<juce::uint8> { 0xF0, 0x01, 0x29, 0x0E, 0xF7 }));
    EXPECT_TRUE (main->pages.appBar->statusText.isEmpty());
    EXPECT_TRUE (state().events.contains (MidiCode::eventOffline));

    juce::StringArray shown;
    // The condition doubles as a recorder: at each poll it adds the status text if it differs from
    // the last one noted. The first entry is the empty text, removed below. Had the off-line event
    // been handled in an update of its own, OFF-LINE could have shown up in the list between the
    // two.
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        if (shown.isEmpty() || shown[shown.size() - 1] != main->pages.appBar->statusText)
            shown.add (main->pages.appBar->statusText);

        return main->pages.appBar->statusText == AppBar::onlineText();
    }));

    shown.removeEmptyStrings();
    EXPECT_EQ (shown, juce::StringArray ({ "DSI:  MOPHO X4 ON-LINE" }))
        << "the off-line and on-line events are handled in one update";
    EXPECT_TRUE (state().events.isEmpty());
}

// Whichever event was posted last decides the text, so the two opposite orders must end in
// opposite texts. The first pair is handled by a direct call, the second by the message loop.
TEST_F (MainCompTest, EventsAreHandledInPostingOrder)
{
    rig.synth.setAnswering (SimulatedMophoX4::Answering::silently);
    auto main = makeMain();

    state().postEvent (MidiCode::eventOnline);
    state().postEvent (MidiCode::eventOffline);
    main->handleAsyncUpdate();
    EXPECT_EQ (main->pages.appBar->statusText, "OFF-LINE");

    state().postEvent (MidiCode::eventOffline);
    state().postEvent (MidiCode::eventOnline);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return main->pages.appBar->statusText == "DSI:  MOPHO X4 ON-LINE"; }));
    EXPECT_TRUE (state().events.isEmpty());
}

// Posts 0 to 199 alternate, and the last, 199, is odd and therefore on-line. The final text is
// thus known however the posts are grouped into updates.
TEST_F (MainCompTest, ManyPostsFromAnotherThreadCostOneUpdateAndLoseNothing)
{
    rig.synth.setAnswering (SimulatedMophoX4::Answering::silently);
    auto main = makeMain();
    // Handles what construction left waiting, so the thread starts from an empty queue.
    main->handleAsyncUpdate();

    std::thread poster ([this]
    {
        for (int i = 0; i < 200; ++i)
            state().postEvent (i % 2 == 0 ? MidiCode::eventOffline : MidiCode::eventOnline);
    });

    // The lock is needed because the poster thread adds to the same event list while this
    // condition reads it.
    const auto allShown = [&]
    {
        const juce::ScopedLock sl (state().lock);
        return state().events.isEmpty() && main->pages.appBar->statusText == "DSI:  MOPHO X4 ON-LINE";
    };

    // Shown while the thread posts; then, once it has posted the last, that one too.
    EXPECT_TRUE (pumpMessagesUntil (allShown));
    // The first wait may succeed between two posts, when the queue happens to be empty after an
    // on-line event; only the wait after the join covers the last post. The first check is an
    // EXPECT so that the join is always reached: destroying a std::thread that is still joinable
    // ends the program.
    poster.join();
    EXPECT_TRUE (pumpMessagesUntil (allShown));
}

// Note messages carry note * 128 + velocity. The lowest key stands for note 36, so note 60 lights
// key 60 - 36 = 24, and note 36 on channel 16 lights key 0. Note 20 would give index -16 and must
// not reach the array.
TEST_F (MainCompTest, ReceivedNotesShowOnTheKeysWithoutSendingAnything)
{
    auto main = makeMain();
    auto& pad = *main->pages.keyboard->pianoPad;
    rig.synth.clearReceived();

    main->handleStateEvent (MidiCode::packMidi (0x90, 1, 60 * 128 + 100));
    EXPECT_EQ (pad.keyState[24], 100);

    main->handleStateEvent (MidiCode::packMidi (0x90, 16, 36 * 128 + 1));
    EXPECT_EQ (pad.keyState[0], 5) << "velocity 1 still shows the key down";

    main->handleStateEvent (MidiCode::packMidi (0x80, 1, 60));
    EXPECT_EQ (pad.keyState[24], 0);

    // Below the lowest note there is no key to show.
    main->handleStateEvent (MidiCode::packMidi (0x90, 1, 20 * 128 + 90));

    // That nothing was sent can only be judged after giving the message loop time to send it.
    // Without this wait the check would pass even if an echo were still queued.
    pumpMessagesFor (50);
    EXPECT_TRUE (rig.synth.received().empty());
}

// Controller messages carry controller * 128 + value, so 1 * 128 + 64 puts the modulation wheel at
// 64. For pitch bend the upper seven bits alone count: 100 * 128 + 5 shows as 100, and the centre,
// 64 * 128, as 64.
TEST_F (MainCompTest, ReceivedModulationAndPitchBendMoveOnlyTheirWheels)
{
    auto main = makeMain();
    auto& modWheel = *main->pages.keyboard->modWheel;
    auto& pitchWheel = *main->pages.keyboard->pitchWheel;
    rig.synth.clearReceived();

    main->handleStateEvent (MidiCode::packMidi (0xB0, 1, 7 * 128 + 90));
    EXPECT_EQ (modWheel.value, 0.0f) << "controller 7 is not the modulation wheel";
    EXPECT_EQ (pitchWheel.value, 64.0f);

    main->handleStateEvent (MidiCode::packMidi (0xB0, 1, 1 * 128 + 64));
    EXPECT_EQ (modWheel.value, 64.0f);

    main->handleStateEvent (MidiCode::packMidi (0xE0, 1, 100 * 128 + 5));
    EXPECT_EQ (pitchWheel.value, 100.0f);
    main->handleStateEvent (MidiCode::packMidi (0xE0, 1, 64 * 128 + 0));
    EXPECT_EQ (pitchWheel.value, 64.0f);

    // Program changes, pressure and poly pressure show nowhere.
    main->handleStateEvent (MidiCode::packMidi (0xC0, 1, 5));
    main->handleStateEvent (MidiCode::packMidi (0xD0, 1, 50));
    main->handleStateEvent (MidiCode::packMidi (0xA0, 1, 60 * 128 + 50));
    EXPECT_EQ (modWheel.value, 64.0f);
    EXPECT_EQ (pitchWheel.value, 64.0f);

    pumpMessagesFor (50);
    EXPECT_TRUE (rig.synth.received().empty());
}

// A parameter event packs the number above the low eight bits and the value into them: (30 << 8) +
// 99 is parameter 30 with value 99. The panel takes it in any case, the zoomed copy only if the
// parameter belongs to its section, so 30 reaches both and 41 only the panel.
TEST_F (MainCompTest, AParameterEventShowsOnThePanelAndOnTheZoomedSection)
{
    auto main = makeMain();
    main->showZoomSection (100);   // LOW PASS FILTER, which holds 20 to 31
    auto& panel = *main->pages.synthPanel;
    auto& zoom = *main->pages.zoomPanel;

    main->handleStateEvent (MidiCode::eventParameter + (30u << 8) + 99u);
    EXPECT_EQ (panel.controls[30]->value, 99);
    EXPECT_EQ (panel.envelopes[0]->sustain, 99.0f) << "the filter envelope's sustain follows";
    EXPECT_EQ (zoom.controls[30]->value, 99);

    // A control outside the zoomed section changes only on the panel.
    const int zoomedBefore = zoom.controls[41]->value;
    main->handleStateEvent (MidiCode::eventParameter + (41u << 8) + 17u);
    EXPECT_EQ (panel.controls[41]->value, 17);
    EXPECT_EQ (zoom.controls[41]->value, zoomedBefore);
}

TEST_F (MainCompTest, TheCategoryParameterUpdatesNoKnobAndNotTheProgramDisplay)
{
    auto main = makeMain();
    auto& lcd = *main->pages.synthPanel->lcd;
    const int categoryBefore = lcd.category;
    const auto textBefore = lcd.categoryText;

    // The value is three above the category on display, so a display that followed the event would
    // be caught. The category does change on a reload, which the next test covers.
    main->handleStateEvent (MidiCode::eventParameter + (117u << 8) + ((juce::uint32) categoryBefore + 3u));

    EXPECT_EQ (lcd.category, categoryBefore);
    EXPECT_EQ (lcd.categoryText, textBefore);
}

TEST_F (MainCompTest, AReloadShowsTheEditBufferEverywhere)
{
    auto main = makeMain();
    auto record = state().bankSet.workingBank->getEditBuffer();
    record.set (20, 77);
    record.set (117, 5);
    // The record is a local copy until it is written back here; the component learns of the change
    // only through the reload event.
    state().bankSet.workingBank->setEditBuffer (record);
    // Gives the stored program a name of its own, so that the display can be seen to take the name
    // from the edit buffer.
    state().bankSet.workingBank->setProgramName (0, "ignored");
    state().link.midiBank = 5;
    state().link.midiProgram = 16;
    main->showZoomSection (100);

    main->handleStateEvent (MidiCode::eventReloaded);

    auto& lcd = *main->pages.synthPanel->lcd;
    EXPECT_EQ (main->pages.synthPanel->controls[20]->value, 77);
    EXPECT_EQ (main->pages.zoomPanel->controls[20]->value, 77);
    // Bank and program are held from zero: bank 5 gives the sixth letter, F, and program 16 is
    // displayed as 017.
    EXPECT_EQ (lcd.locationText, "F2:017");
    EXPECT_EQ (lcd.category, 5);
    EXPECT_EQ (lcd.categoryText, ParDes::categoryName (5));
    EXPECT_EQ (lcd.name, state().bankSet.workingBank->getEditBufferName());
}

TEST_F (MainCompTest, AZoomRequestShowsTheSectionOverThePageWithThePanelsValues)
{
    auto main = makeMain();
    auto& panel = *main->pages.synthPanel;
    // The values are set on the panel alone, without a parameter event, so the zoomed section can
    // show 33 and 90 only by taking them over from the panel.
    panel.showParameterValue (0, 33);
    panel.showParameterValue (16, 90);

    // Here the section is given as a plain index, while showZoomSection expects it raised by 100.
    // That is why the bare 7 passed to it below is ignored and the panel stays hidden.
    panel.requestZoom (7);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return main->pages.zoomPanel->isVisible(); }));

    auto& zoom = *main->pages.zoomPanel;
    EXPECT_TRUE (zoom.isZoomPanel);
    EXPECT_EQ (zoom.shownSection, 7);
    EXPECT_EQ (zoom.getBounds(), juce::Rectangle<int> (0, 23, 1191, 657));
    EXPECT_EQ (zoom.controls[0]->value, 33);
    EXPECT_EQ (zoom.controls[16]->value, 90);

    // Requests below 100 are no zoom requests.
    zoom.setVisible (false);
    main->showZoomSection (7);
    EXPECT_FALSE (zoom.isVisible());
}

//==================================================================================================
// Port scan at start-up

class MainCompInvalidSettingsTest : public MainCompTest
{
protected:
    MainCompInvalidSettingsTest()
    {
        state().controllerSettings.settingsInvalid = true;
        rig.synth.setAnswering (SimulatedMophoX4::Answering::silently);
    }
};

TEST_F (MainCompInvalidSettingsTest, EveryOpeningLooksForThePortsWhileTheSettingsAreUnusable)
{
    auto main = makeMain();
    ASSERT_NE (main->dialogs.scanPage, nullptr);
    EXPECT_TRUE (state().editorPrefs.scanMode);
    EXPECT_TRUE (main->dialogs.scanPage->isTimerRunning());
    EXPECT_TRUE (main->dialogs.scanPage->isAlwaysOnTop());

    // The scan page asks to be closed when it is done.
    main->dialogs.scanPage->sendChangeMessage();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return main->dialogs.scanPage == nullptr; }));
    EXPECT_FALSE (state().editorPrefs.scanMode);
    // The old component must go before the next one is built. Assigning directly would construct
    // the second while the first was still registered with the controller.
    main.reset();

    main = makeMain();
    EXPECT_NE (main->dialogs.scanPage, nullptr);
}

// A scan mark found at construction belongs to an editor that is gone. It is cleared and no scan
// page opens, even though the settings are still invalid.
TEST_F (MainCompInvalidSettingsTest, AScanLeftMarkedByAnEarlierEditorIsOnlyForgotten)
{
    state().editorPrefs.scanMode = true;
    auto main = makeMain();

    EXPECT_EQ (main->dialogs.scanPage, nullptr);
    EXPECT_FALSE (state().editorPrefs.scanMode);
}

// Both pages open together here, and the automatic close of the about page takes the scan page and
// the scan mark with it.
TEST_F (MainCompInvalidSettingsTest, TheAboutPagesAutomaticCloseEndsTheScanOfTheFirstOpening)
{
    state().controllerSettings.firstOpenDone = false;
    auto main = makeMain();
    ASSERT_NE (main->dialogs.aboutPage, nullptr);
    ASSERT_NE (main->dialogs.scanPage, nullptr);

    main->dialogs.aboutPage->timerCallback();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return main->dialogs.aboutPage == nullptr; }));
    EXPECT_EQ (main->dialogs.scanPage, nullptr);
    EXPECT_FALSE (state().editorPrefs.scanMode);
}

// Uses a rig of its own instead of the fixture, and first asserts that a new controller counts its
// settings as usable. Without that the missing scan page would prove nothing.
TEST (MainCompSettings, UsableSettingsStartNoScan)
{
    SynthRig rig;
    rig.controller().controllerSettings.firstOpenDone = true;
    ASSERT_FALSE (rig.controller().controllerSettings.settingsInvalid);
    MainComp main (rig.controller());

    EXPECT_EQ (main.dialogs.scanPage, nullptr);
    EXPECT_FALSE (rig.controller().editorPrefs.scanMode);
}

//==================================================================================================
// Sequencer page

TEST_F (MainCompTest, TheSequencerViewShowsThePanelAsAWorkingMiniature)
{
    auto main = makeMain();
    auto& panel = *main->pages.synthPanel;
    auto& seq = *main->pages.seqPage;

    // The synchronous form calls the listeners before it returns, so the new layout can be checked
    // without pumping.
    panel.sequencerButton->sendSynchronousChangeMessage();

    EXPECT_EQ (main->pages.viewMode, EditorPages::sequencerView);
    EXPECT_TRUE (seq.isVisible());
    EXPECT_EQ (seq.getBounds(), juce::Rectangle<int> (0, 23, 1191, 657));
    EXPECT_FLOAT_EQ (seq.scale, 1.0f);
    // The miniature sits at 700, 200 on the page, and the 23 pixels of the bar make that 223. Its
    // scale is its width over the full width, 456 / 1191 = 0.38287.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (700, 223, 456, 264));
    EXPECT_FLOAT_EQ (panel.scale, 0.38287154f);
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (panel.isAlwaysOnTop());

    seq.programButton->sendSynchronousChangeMessage();

    EXPECT_EQ (main->pages.viewMode, EditorPages::synthView);
    EXPECT_FALSE (seq.isVisible());
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 23, 1191, 657));
    EXPECT_FLOAT_EQ (panel.scale, 1.0f);
}

TEST_F (MainCompTest, TheMiniatureFollowsThePagesScale)
{
    auto main = makeMain();
    main->runCommand (98);
    main->setSize (452, 266);

    // Below the command bar, which keeps its 23 pixels; the pages are drawn at the scale at which
    // they fit between the bar and the drawer (top 258), centred.
    const float p = (258.0f - 23.0f) / 657.0f;
    // The page is 1191 * p = 426 wide, which leaves 26 pixels of the 452, 13 on each side.
    const int left = (452 - 426) / 2;
    EXPECT_EQ (main->pageArea().bounds, juce::Rectangle<int> (left, 23, 426, 235));
    // With p = 235 / 657 = 0.3577 and each product cut to a whole number, the miniature lies at 13
    // + 250 = 263 and 23 + 71 = 94 and measures 163 by 94. Its scale is the product of the page's
    // scale and its own.
    EXPECT_EQ (main->pages.synthPanel->getBounds(),
               juce::Rectangle<int> (left + (int) (700.0f * p), 23 + (int) (200.0f * p), (int) (456.0f * p), (int) (264.0f * p)));
    EXPECT_FLOAT_EQ (main->pages.synthPanel->scale, p * 0.38287154f);
    EXPECT_EQ (main->pages.seqPage->getBounds(), juce::Rectangle<int> (left, 23, 426, main->pages.keyboard->getY() - 23));
}

// In the track view the panel is both hidden and moved far to the left. Closing the track has to
// undo both, so visibility and bounds are checked at the end.
TEST_F (MainCompTest, OpeningATrackPutsThePanelAwayAndOkBringsTheMiniatureBack)
{
    auto main = makeMain();
    auto& panel = *main->pages.synthPanel;
    auto& seq = *main->pages.seqPage;
    main->runCommand (98);

    seq.changeKind = SeqPanel::openTrackRequest;
    seq.track = 2;
    seq.sendSynchronousChangeMessage();

    EXPECT_TRUE (seq.trackView);
    EXPECT_EQ (seq.openTrack, 2);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (panel.getPosition(), juce::Point<int> (-2000, 23));

    // A resize in the track view keeps the panel away.
    main->setSize (1000, 600);
    main->setSize (1191, 700);
    EXPECT_FALSE (panel.isVisible());

    seq.okButton->sendSynchronousChangeMessage();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.isVisible(); }));
    EXPECT_FALSE (seq.trackView);
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (700, 223, 456, 264));
}

// Steps start at parameter 120, sixteen to a track: 130 is track 0, step 10; 136 is track 1, step
// 0; 183 is 120 + 63, so track 3, step 15. 184 is the first number past the last step. The tempo,
// parameter 101, shows on both pages, and its 140 fits because the value has eight bits.
TEST_F (MainCompTest, SequencerParametersAndStepsShowOnTheSequencerPage)
{
    auto main = makeMain();
    auto& seq = *main->pages.seqPage;

    main->handleStateEvent (MidiCode::eventParameter + (130u << 8) + 127u);
    EXPECT_EQ (seq.tracks[0]->getStepValue (10), 127);

    main->handleStateEvent (MidiCode::eventParameter + (183u << 8) + 45u);
    EXPECT_EQ (seq.tracks[3]->getStepValue (15), 45);

    main->handleStateEvent (MidiCode::eventParameter + (136u << 8) + 9u);
    EXPECT_EQ (seq.tracks[1]->getStepValue (0), 9);

    main->handleStateEvent (MidiCode::eventParameter + (101u << 8) + 140u);
    EXPECT_EQ (seq.pageControls[SeqPanel::tempoSlot]->value, 140);
    EXPECT_EQ (main->pages.synthPanel->controls[101]->value, 140);

    // Parameters past the steps show nowhere.
    main->handleStateEvent (MidiCode::eventParameter + (184u << 8) + 1u);
    EXPECT_EQ (seq.tracks[3]->getStepValue (15), 45);
}

TEST_F (MainCompTest, AReloadRefillsTheSequencerPage)
{
    auto main = makeMain();
    auto record = state().bankSet.workingBank->getEditBuffer();
    // Track 2, step 3, by the same numbering: 120 + 32 + 3 = 155.
    record.set (120 + 16 * 2 + 3, 66);
    record.set (102, 7);
    state().bankSet.workingBank->setEditBuffer (record);

    main->handleStateEvent (MidiCode::eventReloaded);

    EXPECT_EQ (main->pages.seqPage->tracks[2]->getStepValue (3), 66);
    EXPECT_EQ (main->pages.seqPage->pageControls[SeqPanel::clockDivideSlot]->value, 7);
}

// The sequencer view keeps the panel always on top. If that outlasted the return to the
// synthesizer view, the panel would cover the zoomed section.
TEST_F (MainCompTest, AZoomAfterAVisitToTheSequencerPageStillShowsInFrontOfThePanel)
{
    auto main = makeMain();
    main->runCommand (98);
    main->runCommand (97);

    main->showZoomSection (103);

    // JUCE draws children in list order, so the higher index is in front.
    const auto& children = main->getChildren();
    EXPECT_GT (children.indexOf (main->pages.zoomPanel.get()), children.indexOf (main->pages.synthPanel.get()));
    EXPECT_TRUE (main->pages.zoomPanel->isVisible());
}

TEST_F (MainCompTest, TheKeyboardDrawerComesInFrontOfTheOtherPagesWhenItReports)
{
    auto main = makeMain();
    main->runCommand (99);   // the bank page comes to the front
    main->runCommand (77);   // and the setup page over it
    const auto& children = main->getChildren();
    // Makes sure that the drawer really starts behind the setup page; otherwise its being last
    // afterwards would say nothing about the report.
    ASSERT_LT (children.indexOf (main->pages.keyboard.get()), children.indexOf (main->dialogs.setupPage.get()));

    main->pages.keyboard->sendSynchronousChangeMessage();

    EXPECT_EQ (children.getLast(), main->pages.keyboard.get());
}

//==================================================================================================
// Layout

struct LayoutRow
{
    int width;
    int height;
    // Window width over the design width of 1191; the height plays no part.
    float scale;
    // The design bounds 0, 680, 1191, 172 times the scale, cut to whole pixels: at width 700 the
    // top is 680 * 0.5877 = 399. The drawer reaches below the window's lower edge.
    juce::Rectangle<int> keyboard;
    // Runs from the bar to the drawer's top: at width 700 that is 399 - 23 = 376 high, and the
    // width 1191 * 376 / 657 rounds to 682, leaving 9 on each side.
    juce::Rectangle<int> pages;
    float pageScale;
    // The strips are 28 by 700 in the design and are scaled from the window's top edge, so they
    // overlap the bar. At width 452 that gives 10 by 265.
    juce::Rectangle<int> leftStrip;
    juce::Rectangle<int> rightStrip;
};

// Lets googletest name a failing row by its window size instead of dumping its bytes.
std::ostream& operator<< (std::ostream& out, const LayoutRow& row)
{
    return out << row.width << " x " << row.height;
}

class MainCompLayout : public MainCompTest,
                       public ::testing::WithParamInterface<LayoutRow> {};

TEST_P (MainCompLayout, TheBarKeepsItsPixelsTheDrawerFollowsTheWidthAndThePagesFitBetween)
{
    const auto& row = GetParam();
    auto main = makeMain();
    // A detour through a size that no row uses, so that the row at the design size also triggers a
    // layout.
    main->setSize (600, 300);
    main->setSize (row.width, row.height);

    EXPECT_FLOAT_EQ (state().editorPrefs.scale, row.scale);

    // The bar is not scaled: 23 pixels high at every size, as wide as the window.
    EXPECT_EQ (main->pages.appBar->getBounds(), juce::Rectangle<int> (0, 0, row.width, 23));
    EXPECT_TRUE (main->pages.appBar->getTransform().isIdentity());

    EXPECT_EQ (main->pages.keyboard->getBounds(), row.keyboard);
    EXPECT_EQ (main->pageArea().bounds, row.pages);
    EXPECT_FLOAT_EQ (main->pageArea().scale.scale, row.pageScale);
    EXPECT_EQ (main->pages.synthPanel->getBounds(), row.pages);
    EXPECT_FLOAT_EQ (main->pages.synthPanel->scale, row.pageScale);
    EXPECT_TRUE (main->pages.synthPanel->isVisible());
    EXPECT_FALSE (main->pages.zoomPanel->isVisible());
    EXPECT_TRUE (main->pages.keyboard->isAlwaysOnTop());
    EXPECT_TRUE (main->pages.keyboard->isVisible());
    EXPECT_EQ (main->leftStripBounds(), row.leftStrip);
    EXPECT_EQ (main->rightStripBounds(), row.rightStrip);
    // The window size is kept among the settings as text, width in entry 6 and height in entry 7.
    EXPECT_EQ (state().controllerSettings.settings[6], juce::String (row.width));
    EXPECT_EQ (state().controllerSettings.settings[7], juce::String (row.height));
}

// Below the design size the pages are as high as the room between the bar and the drawer allows
// (657 design units in K - 23 pixels) and centred; from it up they take the window's scale.
INSTANTIATE_TEST_SUITE_P (Sizes, MainCompLayout, ::testing::Values (
    LayoutRow { 1191, 700, 1.0f, { 0, 680, 1191, 172 }, { 0, 23, 1191, 657 }, 1.0f, { 0, 0, 28, 700 }, { 1163, 0, 28, 700 } },
    LayoutRow { 452, 266, 0.37951303f, { 0, 258, 452, 65 }, { 13, 23, 426, 235 }, 235.0f / 657.0f, { 0, 0, 10, 265 }, { 441, 0, 10, 265 } },
    LayoutRow { 700, 411, 700.0f / 1191.0f, { 0, 399, 700, 101 }, { 9, 23, 682, 376 }, 376.0f / 657.0f, { 0, 0, 16, 411 }, { 683, 0, 16, 411 } },
    LayoutRow { 1012, 595, 1012.0f / 1191.0f, { 0, 577, 1012, 146 }, { 4, 23, 1004, 554 }, 554.0f / 657.0f, { 0, 0, 23, 594 }, { 988, 0, 23, 594 } },
    LayoutRow { 1429, 840, 1429.0f / 1191.0f, { 0, 815, 1429, 206 }, { 0, 23, 1429, 792 }, 1429.0f / 1191.0f, { 0, 0, 33, 839 }, { 1395, 0, 33, 839 } }));

TEST_F (MainCompTest, ResizingBeforeTheEditorWasEverReadyNeitherLaysOutNorTouchesSettings)
{
    auto main = makeMain();
    // Cleared after construction, because the constructor sets it. The marker texts and the scale
    // of 0.5 are values that a layout at 800 by 500 would not produce, so any write would be
    // noticed.
    state().editorPrefs.editorReady = false;
    state().controllerSettings.settings.set (6, "x");
    state().controllerSettings.settings.set (7, "y");
    state().editorPrefs.scale = 0.5f;

    main->setSize (800, 500);

    EXPECT_EQ (state().controllerSettings.settings[6], "x");
    EXPECT_EQ (state().controllerSettings.settings[7], "y");
    EXPECT_FLOAT_EQ (state().editorPrefs.scale, 0.5f);
    EXPECT_TRUE (main->pages.appBar->getTransform().isIdentity());
    EXPECT_EQ (main->pages.keyboard->getY(), 680);
}

TEST_F (MainCompTest, TheEdgeStripsAreDrawnOverEverything)
{
    auto main = makeMain();
    const auto image = PictureProbe::render (*main);

    // The bar is grey under the strips; the strips' own pictures are darker and not grey there.
    const auto insideLeft = image.getPixelAt (5, 10);
    const auto insideRight = image.getPixelAt (1185, 10);
    const auto barOnly = image.getPixelAt (600, 20);

    EXPECT_EQ (barOnly.getARGB(), 0xff404040u);
    EXPECT_NE (insideLeft.getARGB(), 0xff404040u);
    EXPECT_NE (insideRight.getARGB(), 0xff404040u);
}
}
