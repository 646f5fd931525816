/*
 * Checks how the port scan walks input and output pairs, confirms an answer, stores the pair found
 * and shows its result page. A test calls make first, then wires and configures the simulated
 * synthesizer if it needs one, then start, then tick or tickUntilDone. Each tick runs the scan's
 * callback and then drains the devices, so an answer produced on one tick is acted on by the scan
 * on the next. Results are read from the probe counts per output, the settings file, the open
 * device counts and the change messages recorded.
 */
#include "core/controller/MidiCntrState.h"
#include "core/ports/MIDI_IN_Control.h"
#include "core/ports/MIDI_OUT_Control.h"
#include "editor/setup/MIDI_scan.h"
#include "tests/support/common/ChangeRecorder.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/ports/VirtualMidiDevices.h"
#include "tests/support/editor/PictureProbe.h"
#include "tests/support/editor/SyntheticMouse.h"
#include "tests/support/synth/SimulatedMophoX4.h"
#include "tests/support/xserver/XErrorGuard.h"

#include <gtest/gtest.h>

namespace
{
// A sent message counts as a probe only when it equals these bytes exactly, so other traffic to an
// output leaves the counts alone.
const std::vector<juce::uint8> probe { 0xF0, 0x01, 0x29, 0x0E, 0xF7 };

// Reads the file afresh on each call, so a test sees what was really saved and not just the
// settings held in memory.
juce::StringArray settingsFileEntries()
{
    return SettingsFileStore::parse (SettingsFileStore::readText (ControllerSettings::file()));
}

/** A controller on `inputs` x `outputs` virtual devices, its settings naming the first pair,
    and a synthesizer that the test may wire to any pair. The scan's own timer is never let run:
    the test ticks it by hand and hands the controller what its input collected. */
class MidiScanTest : public ::testing::Test
{
protected:
    // The order matters: the devices and the settings file must exist before the controller is
    // built, and the recorder comes last because it listens to the scan. Tests that loop over rows
    // call this again after TearDown; the synthesizer is a plain member and keeps its globals from
    // row to row.
    void make (int inputs, int outputs)
    {
        XErrorGuard::install();
        useTemporaryHome();
        devices = VirtualMidiDevices::install();

        for (int i = 0; i < inputs; ++i)
            devices->addInput ("In " + juce::String (i + 1));

        for (int o = 0; o < outputs; ++o)
            devices->addOutput ("Out " + juce::String (o + 1));

        // Entry 1 is the input port and entry 2 the output port, both 1-based, so the scan begins
        // with (1, 1) as the stored pair.
        juce::StringArray entries { "1.4.4", "1", "1", "0", "100", "0", "", "", "1" };

        while (entries.size() < 50)
            entries.add ("0");

        ControllerSettings::writeFile (entries);
        state = std::make_unique<MidiCntrState>();
        state->editorPrefs.scanMode = true;
        scan = std::make_unique<MIDI_scan> (*state);
        // Replaces the opening of a link with a record of it, so a click in a test launches no
        // browser.
        scan->openLink = [this] (const juce::URL& url) { linksOpened.add (url.toString (false)); };
        recorder = std::make_unique<ChangeRecorder> (*scan);
    }

    /** Synthesizer output (the plug-in's input) and input (the plug-in's output), 1-based. */
    void wireSynth (int pluginInput, int pluginOutput)
    {
        // The synthesizer's side is 0-based and takes the plug-in's output first: wireSynth (2, 3)
        // becomes connect (devices, 2, 1).
        synth.connect (*devices, pluginOutput - 1, pluginInput - 1);
    }

    // With these values checkGlobalSettings lists nothing, so a confirmed pair ends in a change
    // message and not in a page of warnings.
    void setGlobalsThatSuit()
    {
        synth.setGlobal (4, 0);
        synth.setGlobal (5, 0);
        synth.setGlobal (6, 1);
        synth.setGlobal (101, 0);
    }

    int probesTo (int output) const
    {
        int count = 0;

        for (const auto& sent : devices->sentTo (output))
            count += sent.bytes == probe ? 1 : 0;

        return count;
    }

    std::vector<int> probeCounts() const
    {
        std::vector<int> counts;

        for (int o = 0; o < devices->outputNames().size(); ++o)
            counts.push_back (probesTo (o));

        return counts;
    }

    /** One tick; returns the pair probed on it as in * 10 + out, or 0 for a tick without a probe. */
    int tick()
    {
        // Counts are compared before and after because the callback does not report what it sent.
        // Input 2 with a new probe at output index 2 gives 2 * 10 + 2 + 1 = 23; the code is
        // unambiguous only below ten outputs.
        const auto before = probeCounts();
        scan->timerCallback();
        drain();
        const auto after = probeCounts();

        for (size_t o = 0; o < after.size(); ++o)
            if (after[o] != before[o])
                return state->editorPrefs.scanInPort * 10 + (int) o + 1;

        return 0;
    }

    // startScan itself sends a probe to the pair already open, before any tick. Draining here
    // means an answer to it is waiting when the first tick runs.
    void start()
    {
        scan->startScan();
        scan->stopTimer();
        drain();
    }

    void drain()
    {
        devices->waitForOutputs();   // the synthesizer's answers are in once the output has written
        state->handleSynthInput();
        state->handleKbcInput();
    }

    /** Ticks until the page is done with scanning (a result or its change message). */
    int tickUntilDone (int limit = 60)
    {
        for (int ticks = 1; ticks <= limit; ++ticks)
        {
            // Running as between real ticks, so that the scan's own stop shows.
            scan->startTimer (MIDI_scan::tickMs);
            tick();
            const bool running = scan->isTimerRunning();
            scan->stopTimer();

            if (! running)
                return ticks;
        }

        return -1;
    }

    // Goes from dependent to dependency: the recorder listens to the scan, and the scan holds a
    // reference to the state. Row loops call this themselves and the framework calls it once more,
    // so it must tolerate pointers that are already empty.
    void TearDown() override
    {
        recorder.reset();
        scan.reset();
        state.reset();
        VirtualMidiDevices::uninstall();
    }

    SimulatedMophoX4 synth;
    std::shared_ptr<VirtualMidiDevices> devices;
    std::unique_ptr<MidiCntrState> state;
    std::unique_ptr<MIDI_scan> scan;
    std::unique_ptr<ChangeRecorder> recorder;
    juce::StringArray linksOpened;
};

TEST_F (MidiScanTest, TriesEveryPairInOrderAndThenShowsNotConnected)
{
    make (2, 3);
    start();

    EXPECT_EQ (probeCounts(), std::vector<int> ({ 1, 0, 0 }));   // the ports open now first
    EXPECT_EQ (scan->getWidth() * scan->getHeight(), 0);

    std::vector<int> pairs;

    // The walk starts at 11 although start has already probed that pair, and each input's outputs
    // are followed by one tick without a probe.
    for (int t = 0; t < 8; ++t)
        pairs.push_back (tick());

    EXPECT_EQ (pairs, std::vector<int> ({ 11, 12, 13, 0, 21, 22, 23, 0 }));
    EXPECT_FALSE (scan->notConnected);
    EXPECT_FALSE (scan->hostLink.isVisible());

    tick();
    EXPECT_TRUE (scan->notConnected);
    EXPECT_FALSE (scan->isTimerRunning());
    EXPECT_EQ (scan->getBounds(), juce::Rectangle<int> (295, 38, 600, 100));
    EXPECT_TRUE (scan->hostLink.isVisible());

    // Nothing answered: the settings keep their ports; the last pair tried stays open.
    const auto saved = settingsFileEntries();
    EXPECT_EQ (saved[1], "1");
    EXPECT_EQ (saved[2], "1");
    EXPECT_EQ (devices->openOutputCount (2), 1);
    EXPECT_EQ (devices->openInputCount (1), 1);
    EXPECT_TRUE (recorder->take().empty());
}

// The expected count is inputs * (outputs + 1) + 1, the last tick being the one that shows the
// result. For 3 x 2 that is 3 * 3 + 1 = 10, and for no inputs it is 1. Probes sent by start are
// not counted.
TEST_F (MidiScanTest, NotConnectedComesAfterEveryPairAndOneQuietTickPerInput)
{
    struct Row { int inputs; int outputs; int ticks; int probes; };
    const Row rows[] = { { 0, 1, 1, 0 }, { 2, 0, 3, 0 }, { 1, 1, 3, 1 }, { 3, 2, 10, 6 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.inputs) + " x " + juce::String (row.outputs));
        make (row.inputs, row.outputs);
        start();

        int probes = 0;
        int ticks = 0;

        while (! scan->notConnected && ticks < 50)
        {
            ++ticks;
            probes += tick() != 0 ? 1 : 0;
        }

        EXPECT_EQ (ticks, row.ticks);
        EXPECT_EQ (probes, row.probes);
        TearDown();
    }
}

TEST_F (MidiScanTest, FindsTheSynthesizerOnItsPairAndStoresThatPair)
{
    make (2, 3);
    wireSynth (2, 3);
    setGlobalsThatSuit();
    start();

    // Ticks 1 to 3 probe 11, 12 and 13, tick 4 is quiet, and ticks 5 to 7 probe 21, 22 and 23. The
    // answer to 23 is drained at the end of tick 7.
    const int ticks = tickUntilDone();

    // Seven pairs, a quiet tick, the answer seen on the eighth tick, confirmed on the ninth.
    EXPECT_EQ (ticks, 9);
    EXPECT_EQ (recorder->take().size(), 1u);
    EXPECT_TRUE (scan->warningLines.isEmpty());
    EXPECT_EQ (scan->getWidth() * scan->getHeight(), 0);

    // The pair must be in memory and in the file alike, since either could be updated without the
    // other.
    EXPECT_EQ (state->controllerSettings.settings[1], "2");
    EXPECT_EQ (state->controllerSettings.settings[2], "3");
    const auto saved = settingsFileEntries();
    EXPECT_EQ (saved[1], "2");
    EXPECT_EQ (saved[2], "3");
    EXPECT_TRUE (state->ports.midiIn->isOpen && state->ports.midiOut->isOpen);
    EXPECT_EQ (devices->openInputCount (1), 1);
    EXPECT_EQ (devices->openOutputCount (2), 1);
}

TEST_F (MidiScanTest, TheSynthesizerOnThePortsAlreadyOpenEndsTheScanAtOnce)
{
    make (2, 2);
    wireSynth (1, 1);
    setGlobalsThatSuit();
    start();

    // The answer to start's own probe is already in, so tick 1 sees it and asks again, and tick 2
    // accepts the second answer. No other output is touched.
    EXPECT_EQ (tickUntilDone(), 2);
    EXPECT_EQ (probesTo (0), 2);   // the first probe and its confirmation
    EXPECT_EQ (probesTo (1), 0);
    EXPECT_EQ (recorder->take().size(), 1u);

    const auto saved = settingsFileEntries();
    EXPECT_EQ (saved[1], "1");
    EXPECT_EQ (saved[2], "1");
}

TEST_F (MidiScanTest, ALateAnswerCreditedToTheNextPairIsTracedBackToItsOwn)
{
    make (1, 3);
    wireSynth (1, 2);
    setGlobalsThatSuit();
    // Answers are held until released, which lets the scan move on to another output first.
    synth.setAnswering (SimulatedMophoX4::Answering::late);
    start();

    EXPECT_EQ (tick(), 11);
    EXPECT_EQ (tick(), 12);
    EXPECT_EQ (tick(), 13);

    // The answer to (1, 2) arrives while (1, 3) is open, and the controller credits (1, 3).
    EXPECT_EQ (synth.releaseHeldAnswers(), 1);
    synth.setAnswering (SimulatedMophoX4::Answering::immediately);
    drain();
    EXPECT_EQ (state->controllerSettings.settings[2], "3");

    // The scan asks the credited pair (1, 3) again, gets silence, then steps back to (1, 2), which
    // answers.
    tickUntilDone();

    EXPECT_EQ (recorder->take().size(), 1u);
    EXPECT_EQ (settingsFileEntries()[1], "1");
    EXPECT_EQ (settingsFileEntries()[2], "2");
    EXPECT_EQ (devices->openOutputCount (1), 1);
    EXPECT_EQ (probesTo (2), 2);   // (1, 3) was asked again and stayed silent
}

TEST_F (MidiScanTest, AnAnswerNoPairConfirmsGivesBackTheStoredPortsAndTheScanGoesOn)
{
    make (1, 2);
    // Output index 5 does not exist among the two made here, so no probe can reach the synthesizer
    // and only an unasked dump gets through.
    synth.connect (*devices, 5, 0);   // talks into input 1 but hears no output
    start();

    EXPECT_EQ (tick(), 11);
    EXPECT_EQ (tick(), 12);
    synth.sendGlobalDump();
    drain();
    EXPECT_TRUE (state->link.online);
    // The unconfirmed answer has already overwritten the stored output, which is why the end of
    // the test checks that 1 is back.
    EXPECT_EQ (settingsFileEntries()[2], "2");

    // (1, 2) and (1, 1) are each given five silent ticks; then the quiet tick and the result.
    EXPECT_EQ (tickUntilDone(), 1 + 5 + 5 + 1 + 1);
    EXPECT_TRUE (scan->notConnected);
    // Output 1 is probed by start, by tick 1 and by the failed confirmation; output 2 by tick 2
    // and by its confirmation.
    EXPECT_EQ (probesTo (0), 3);
    EXPECT_EQ (probesTo (1), 2);
    EXPECT_EQ (settingsFileEntries()[1], "1");
    EXPECT_EQ (settingsFileEntries()[2], "1");
    EXPECT_TRUE (recorder->take().empty());
}

TEST_F (MidiScanTest, TheGlobalSettingsThatMustChangeAreListed)
{
    struct Row { std::vector<int> bytes; juce::StringArray lines; int height; };   // bytes 4, 5, 6, 101
    // Byte 101 at 1 passes when the other three suit, as in the first row, but is listed when they
    // do not, as in the third. The height is 50 plus 20 for each line: 70, 90 and 130 for one, two
    // and four.
    const Row rows[] = {
        { { 0, 0, 1, 1 }, {}, 0 },
        { { 0, 0, 1, 0 }, {}, 0 },
        { { 1, 1, 0, 1 }, { "- MIDI Controller Send/Receive = ON", "- Parameter send = NRPN",
                            "- Parameter Receive = ALL", "- MIDI Out select = OUT." }, 130 },
        { { 0, 1, 1, 0 }, { "- Parameter send = NRPN" }, 70 },
        { { 1, 0, 1, 2 }, { "- Parameter Receive = ALL", "- MIDI Out select = OUT." }, 90 },
        { { 0, 0, 2, 0 }, { "- MIDI Controller Send/Receive = ON" }, 70 }
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.lines.joinIntoString ("|"));
        make (1, 1);
        wireSynth (1, 1);
        // All four are set for each row because the synthesizer outlives the row and would
        // otherwise carry over the previous values.
        synth.setGlobal (4, row.bytes[0]);
        synth.setGlobal (5, row.bytes[1]);
        synth.setGlobal (6, row.bytes[2]);
        synth.setGlobal (101, row.bytes[3]);
        start();

        EXPECT_EQ (tickUntilDone(), 2);
        EXPECT_EQ (scan->warningLines, row.lines);

        if (row.lines.isEmpty())
        {
            EXPECT_EQ (recorder->take().size(), 1u);
            EXPECT_EQ (scan->getHeight(), 0);
        }
        else
        {
            // With warnings the scan still stops, but no change message is sent, so the page stays
            // up to be read.
            EXPECT_TRUE (recorder->take().empty());
            EXPECT_EQ (scan->getBounds(), juce::Rectangle<int> (295, 38, 600, row.height));
            EXPECT_FALSE (scan->hostLink.isVisible());
            EXPECT_TRUE (PictureProbe::hasInk (PictureProbe::render (*scan), { 120, 40, 300, 20 }));
        }

        TearDown();
    }
}

TEST_F (MidiScanTest, AShortGlobalDumpAsksForControllerSendAndReceive)
{
    make (1, 1);
    // Six bytes end just before index 6, so neither that setting nor byte 101 can be read; only
    // the one line is expected. The second call, on an empty dump, must replace the line and not
    // add to it.
    state->link.globals = { 0, 0, 0, 0, 0, 0 };
    scan->checkGlobalSettings();
    EXPECT_EQ (scan->warningLines, juce::StringArray ("- MIDI Controller Send/Receive = ON"));

    state->link.globals.clear();
    scan->checkGlobalSettings();
    EXPECT_EQ (scan->warningLines, juce::StringArray ("- MIDI Controller Send/Receive = ON"));
    EXPECT_EQ (scan->getHeight(), 70);
}

TEST_F (MidiScanTest, TheLinkOpensTheFixedSupportPageAndAClickElsewhereClosesThePage)
{
    make (0, 0);
    EXPECT_EQ (scan->hostLink.getButtonText(), "Host settings");
    EXPECT_EQ (scan->hostLink.getBounds(), juce::Rectangle<int> (350, 10, 150, 24));
    EXPECT_EQ (scan->hostLink.findColour (juce::HyperlinkButton::textColourId), juce::Colour (0xcc8ed3ff));
    EXPECT_EQ (scan->hostLink.getParentComponent(), scan.get());
    EXPECT_FALSE (scan->hostLink.isVisible());

    start();
    // With no devices there is nothing to probe, so a single tick brings up the page that holds
    // the link.
    tick();
    ASSERT_TRUE (scan->notConnected);

    scan->hostLink.triggerClick();
    // triggerClick posts the click as a message, so it has to be delivered before its effect can
    // be checked.
    ChangeRecorder::deliver();
    EXPECT_EQ (linksOpened, juce::StringArray (MIDI_scan::supportPageAddress));
    EXPECT_TRUE (recorder->take().empty());

    // This point lies outside the link's bounds, so the page itself gets the press and sends its
    // change message, which the link's click did not.
    SyntheticMouse::press (*scan, 20, 60);
    EXPECT_EQ (recorder->take().size(), 1u);
    EXPECT_FALSE (scan->isTimerRunning());
}

TEST_F (MidiScanTest, AClickWhileScanningStopsTheScan)
{
    make (2, 2);
    start();
    tick();

    // start left the timer stopped, so it is set running here; otherwise the check that the click
    // stops it would pass without proving anything.
    scan->startTimer (MIDI_scan::tickMs);
    SyntheticMouse::press (*scan, 1, 1);
    EXPECT_FALSE (scan->isTimerRunning());
    EXPECT_EQ (recorder->take().size(), 1u);
}
}
