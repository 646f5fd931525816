/*
 * Runs the main component on a controller wired to a simulated synthesizer. Building the component
 * registers it as a listener and sends a probe. Events posted to the controller wait in its queue
 * until the component's asynchronous update turns them into status text, so a test either pumps
 * messages or calls handleAsyncUpdate itself. The layout tests resize the component and compare
 * the bar, the edge strips, the scale and the size kept in the settings.
 */
#include "MainComp.h"
#include "MessagePump.h"
#include "PictureProbe.h"
#include "SynthRig.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
/** A controller wired to the simulated synthesizer, and the main component on it. */
class MainCompTest : public ::testing::Test
{
protected:
    MidiCntrState& state() { return rig.controller(); }

    std::unique_ptr<MainComp> makeMain()
    {
        return std::make_unique<MainComp> (state());
    }

    // Reads the listener list under the controller's lock. The const_cast is there because the
    // list holds non-const pointers; nothing is changed through it.
    bool isListener (const MainComp& main)
    {
        const juce::ScopedLock sl (state().lock);
        return state().listeners.contains (const_cast<MainComp*> (&main));
    }

    // Outlives the component: a test keeps its component in a local, which is destroyed before the
    // fixture's members, so it can still take itself off the listener list.
    SynthRig rig;
};

//==================================================================================================
// Construction

TEST_F (MainCompTest, ConstructionBuildsTheBarRegistersAndMarksTheEditorReady)
{
    // These values differ from what construction must leave behind. Without them the checks for
    // false and 255 below could pass on values that were there already.
    state().transferShown = true;
    state().bulkReceive = true;
    state().rxNrpnMsb = 3;
    state().rxNrpnLsb = 4;
    state().channel = 7;

    auto main = makeMain();

    EXPECT_TRUE (isListener (*main));
    EXPECT_TRUE (state().editorReady);
    EXPECT_TRUE (state().firstOpenDone);
    EXPECT_FALSE (state().transferShown);
    EXPECT_FALSE (state().bulkReceive);
    EXPECT_EQ (state().rxNrpnMsb, 255);
    EXPECT_EQ (state().rxNrpnLsb, 255);
    EXPECT_EQ (main->viewMode, MainComp::synthView);
    EXPECT_EQ (main->getBounds(), juce::Rectangle<int> (0, 0, 1191, 700));
    EXPECT_EQ (main->appBar->getBounds(), juce::Rectangle<int> (0, 0, 1191, 23));
    EXPECT_EQ (main->appBar->channelLabel->text, "Chan: 7");
    EXPECT_TRUE (main->leftPicture.isValid());
    EXPECT_TRUE (main->rightPicture.isValid());

    main.reset();
    EXPECT_TRUE (state().listeners.isEmpty());
    EXPECT_TRUE (state().editorReady) << "stays set for the life of the instance";
}

TEST_F (MainCompTest, TheProbesOffLineEventWaitsForTheNextEventThenBothShowInOrder)
{
    // Cleared before the component exists, so that whatever is received afterwards comes from its
    // construction.
    rig.synth.clearReceived();
    auto main = makeMain();

    // The probe went out, and its event waits: the bar shows nothing yet.
    ASSERT_FALSE (rig.synth.receivedSysEx().empty());
    EXPECT_EQ (rig.synth.receivedSysEx().back(), (std::vector<juce::uint8> { 0xF0, 0x01, 0x29, 0x0E, 0xF7 }));
    EXPECT_TRUE (main->appBar->statusText.isEmpty());
    EXPECT_TRUE (state().events.contains (MidiCntrState::eventOffline));

    juce::StringArray shown;
    // The condition also notes each status text that differs from the last one noted, so an
    // off-line text that stayed up between two checks would appear as an entry of its own.
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        if (shown.isEmpty() || shown[shown.size() - 1] != main->appBar->statusText)
            shown.add (main->appBar->statusText);

        return main->appBar->statusText == MainComp::onlineText();
    }));

    // Drops the empty text noted before the first update.
    shown.removeEmptyStrings();
    EXPECT_EQ (shown, juce::StringArray ({ "DSI:  MOPHO X4 ON-LINE" }))
        << "the off-line and on-line events are handled in one update";
    EXPECT_TRUE (state().events.isEmpty());
}

TEST_F (MainCompTest, EventsAreHandledInPostingOrder)
{
    // Set before the component is built, because construction already sends the probe.
    rig.synth.setAnswering (SimulatedMophoX4::Answering::silently);
    auto main = makeMain();

    state().postEvent (MidiCntrState::eventOnline);
    state().postEvent (MidiCntrState::eventOffline);
    // Called directly, so both events are handled by the time it returns; the text left is that of
    // the event posted last.
    main->handleAsyncUpdate();
    EXPECT_EQ (main->appBar->statusText, "OFF-LINE");

    state().postEvent (MidiCntrState::eventOffline);
    state().postEvent (MidiCntrState::eventOnline);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return main->appBar->statusText == "DSI:  MOPHO X4 ON-LINE"; }));
    EXPECT_TRUE (state().events.isEmpty());
}

TEST_F (MainCompTest, ManyPostsFromAnotherThreadCostOneUpdateAndLoseNothing)
{
    rig.synth.setAnswering (SimulatedMophoX4::Answering::silently);
    auto main = makeMain();
    // Handles what construction posted before the other thread starts posting.
    main->handleAsyncUpdate();

    juce::Thread::launch ([this]
    {
        // Even numbers post off-line and odd ones on-line. The last, 199, is odd, so the text must
        // end as on-line.
        for (int i = 0; i < 200; ++i)
            state().postEvent (i % 2 == 0 ? MidiCntrState::eventOffline : MidiCntrState::eventOnline);
    });

    EXPECT_TRUE (pumpMessagesUntil ([&]
    {
        // The queue is shared with the posting thread, so it is read under the lock.
        const juce::ScopedLock sl (state().lock);
        return state().events.isEmpty() && main->appBar->statusText == "DSI:  MOPHO X4 ON-LINE";
    }));
}

//==================================================================================================
// Layout

struct LayoutRow
{
    int width;
    int height;
    float scale;
    juce::Rectangle<int> leftStrip;
    juce::Rectangle<int> rightStrip;
};

// Lets the test framework print a row as its size; without it the row would appear as raw bytes.
std::ostream& operator<< (std::ostream& out, const LayoutRow& row)
{
    return out << row.width << " x " << row.height;
}

class MainCompLayout : public MainCompTest,
                       public ::testing::WithParamInterface<LayoutRow> {};

TEST_P (MainCompLayout, ScaleFollowsTheWidthAndTheBarStays23High)
{
    const auto& row = GetParam();
    auto main = makeMain();
    // The first row has the very size the component is built with, and setting an unchanged size
    // causes no resized call. Going through 600 x 300 makes each row a real change.
    main->setSize (600, 300);
    main->setSize (row.width, row.height);

    EXPECT_FLOAT_EQ (state().scale, row.scale);
    EXPECT_EQ (main->appBar->getBounds(), juce::Rectangle<int> (0, 0, row.width, 23));
    EXPECT_EQ (main->leftStripBounds(), row.leftStrip);
    EXPECT_EQ (main->rightStripBounds(), row.rightStrip);
    EXPECT_EQ (state().settings[6], juce::String (row.width));
    EXPECT_EQ (state().settings[7], juce::String (row.height));
}

// The scale is the width divided by 1191; the height plays no part. Strip values are the design's
// times the scale with the fraction cut off: at width 1012 the scale is about 0.8497, so 28 gives
// 23.79 and becomes 23, 1163 becomes 988 and 700 becomes 594.
INSTANTIATE_TEST_SUITE_P (Sizes, MainCompLayout, ::testing::Values (
    LayoutRow { 1191, 700, 1.0f, { 0, 0, 28, 700 }, { 1163, 0, 28, 700 } },
    LayoutRow { 452, 150, 0.37951303f, { 0, 0, 10, 265 }, { 441, 0, 10, 265 } },
    LayoutRow { 1012, 595, 1012.0f / 1191.0f, { 0, 0, 23, 594 }, { 988, 0, 23, 594 } },
    LayoutRow { 1429, 1046, 1429.0f / 1191.0f, { 0, 0, 33, 839 }, { 1395, 0, 33, 839 } }));

TEST_F (MainCompTest, ResizingBeforeTheEditorWasEverReadyNeitherLaysOutNorTouchesSettings)
{
    auto main = makeMain();
    // Construction has set this flag, so it is cleared only afterwards. The marker entries and the
    // scale of 0.5 would reveal a write made by the resize.
    state().editorReady = false;
    state().settings.set (6, "x");
    state().settings.set (7, "y");
    state().scale = 0.5f;

    main->setSize (800, 500);

    EXPECT_EQ (state().settings[6], "x");
    EXPECT_EQ (state().settings[7], "y");
    EXPECT_FLOAT_EQ (state().scale, 0.5f);
    EXPECT_EQ (main->appBar->getWidth(), 1191);
}

TEST_F (MainCompTest, TheEdgeStripsAreDrawnOverEverything)
{
    auto main = makeMain();
    // At the built size the left strip covers x 0 to 27 and the right one 1163 to 1190, so x 5 and
    // 1185 lie inside them and 600 between them. The y values 10 and 20 are within the bar's
    // height of 23.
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
