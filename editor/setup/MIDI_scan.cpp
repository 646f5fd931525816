/*
 * Steps through the pairs of input and output ports on a timer until a probe is answered, then
 * makes the pair answer again and checks the synthesizer's global settings. startScan resets the
 * counters and probes the stored ports; after that timerCallback picks one of three steps for each
 * tick from confirming and link.online. The later probes go out through probePair, which records
 * the pair in editorPrefs, openPair and recentPairs. The timer stops once there is a result, which
 * is either a change message or a page drawn by paint.
 */
#include "MIDI_scan.h"

#include "core/controller/MidiCntrState.h"
#include "core/files/SettingsEntry.h"
#include "core/ports/MIDI_IN_Control.h"
#include "core/ports/MIDI_OUT_Control.h"
#include "core/ports/MidiDeviceSeam.h"

namespace
{
constexpr int recentPairsKept = 2;

constexpr int lineSpacing = 20;
constexpr int warningPageExtra = 50;

constexpr juce::uint32 pageColour = 0xee15222a;
constexpr juce::uint32 outlineColour = 0xddffffff;
constexpr juce::uint32 linkColour = 0xcc8ed3ff;

/** A global setting the plug-in relies on: a warning when its byte differs from the wanted one. */
struct GlobalCheck
{
    int byte;
    int wanted;
    const char* warning;
};

const GlobalCheck globalChecks[] = {
    { 6, 1, "- MIDI Controller Send/Receive = ON" },
    { 5, 0, "- Parameter send = NRPN" },
    { 4, 0, "- Parameter Receive = ALL" }
};

// Reported only beside one of the others: on its own it does not keep the plug-in from working.
const GlobalCheck outSelectCheck { 101, 0, "- MIDI Out select = OUT." };
}

MIDI_scan::MIDI_scan (MidiCntrState& controller)
    : state (controller),
      openLink ([] (const juce::URL& url) { url.launchInDefaultBrowser(); })
{
    hostLink.setButtonText ("Host settings");
    hostLink.setColour (juce::HyperlinkButton::textColourId, juce::Colour (linkColour));
    hostLink.setBounds (350, 10, 150, 24);
    // The button is given no URL of its own, so a click opens a page only through openLink, which
    // can be replaced.
    hostLink.onClick = [this]
    {
        if (openLink)
            openLink (juce::URL (supportPageAddress));
    };
    addChildComponent (hostLink);
}

MIDI_scan::~MIDI_scan()
{
    stopTimer();
}

//==============================================================================
void MIDI_scan::startScan()
{
    pageBounds = { 295, 38, 600, 100 };
    notConnected = false;
    confirming = false;
    warningLines.clear();
    recentPairs.clear();
    pairsToConfirm.clear();

    const auto devices = MidiDeviceSeam::current();
    inCount = devices->inputNames().size();
    outCount = devices->outputNames().size();
    inIndex = 0;
    outIndex = 0;

    // A flag left from an earlier connection would make the first tick start confirming before
    // anything had answered.
    state.link.online = false;

    // The ports open now are tried first.
    storedAtStart = { state.controllerSettings.asInt (SettingsEntry::synthInput), state.controllerSettings.asInt (SettingsEntry::synthOutput) };
    // The stored ports are taken as the open ones without being opened here; probePair compares
    // against this pair to decide whether the input must be reopened.
    openPair = storedAtStart;
    state.editorPrefs.scanInPort = storedAtStart.in;
    state.editorPrefs.scanOutPort = storedAtStart.out;
    state.probeConnection();
    recentPairs.add (storedAtStart);

    startTimer (tickMs);
}

// The order of the tests matters: link.online tested first would start the confirmation over when
// the confirming answer arrives, and confirmTick would not see it.
void MIDI_scan::timerCallback()
{
    if (confirming)
        confirmTick();
    else if (state.link.online)
        startConfirming();
    else
        scanTick();
}

// Outputs run fastest. With two inputs and two outputs the ticks probe 1/1 and 1/2, rest, probe
// 2/1 and 2/2, rest, and the seventh tick reports no connection. Port numbers are the indices plus
// one.
void MIDI_scan::scanTick()
{
    if (inIndex >= inCount)
    {
        stopTimer();
        showNotConnected();
        return;
    }

    if (outIndex < outCount)
    {
        probePair ({ inIndex + 1, outIndex + 1 });
        ++outIndex;
        return;
    }

    // Each input's last pair gets this quiet tick besides its own.
    outIndex = 0;
    ++inIndex;
}

void MIDI_scan::probePair (PortPair pair)
{
    // startConfirming reads the credited pair from these two fields, so they must name the new
    // pair before its probe is sent.
    state.editorPrefs.scanInPort = pair.in;
    state.editorPrefs.scanOutPort = pair.out;

    // Reopening the input would cut off an answer that is still arriving on it.
    if (pair.in != openPair.in || ! state.ports.midiIn->isOpen)
        state.ports.midiIn->openPort (pair.in);

    // Going from 1/1 to 1/2 reopens the output and leaves input 1 running.
    state.ports.midiOut->openPort (pair.out);
    openPair = pair;
    state.probeConnection();

    recentPairs.add (pair);

    while (recentPairs.size() > recentPairsKept)
        recentPairs.remove (0);
}

//==============================================================================
void MIDI_scan::startConfirming()
{
    // The credited pair is tried first, then the recent ones from newest to oldest, without
    // repeats. If 1/2 is credited and recentPairs holds 1/1 and 1/2, the queue becomes 1/2, 1/1.
    const PortPair credited { state.editorPrefs.scanInPort, state.editorPrefs.scanOutPort };
    pairsToConfirm.clearQuick();
    pairsToConfirm.add (credited);

    for (int i = recentPairs.size(); --i >= 0;)
        if (! pairsToConfirm.contains (recentPairs[i]))
            pairsToConfirm.add (recentPairs[i]);

    confirmNext();
}

void MIDI_scan::confirmNext()
{
    if (pairsToConfirm.isEmpty())
    {
        // The answer came from none of them: the pair the handler stored was a guess, so the
        // settings get back the ports they held, and the scan goes on where it was.
        confirming = false;
        state.controllerSettings.settings.set (SettingsEntry::synthInput, juce::String (storedAtStart.in));
        state.controllerSettings.settings.set (SettingsEntry::synthOutput, juce::String (storedAtStart.out));
        state.controllerSettings.readWriteSettings (1);
        return;
    }

    // Each pair leaves the queue as it is probed, so it gets one attempt and the queue is sure to
    // run empty. inIndex and outIndex stay untouched, which lets the scan resume at the next pair.
    confirming = true;
    confirmationWait = 0;
    probePair (pairsToConfirm.removeAndReturn (0));
}

void MIDI_scan::confirmTick()
{
    if (state.link.online)
    {
        confirming = false;
        stopTimer();
        checkGlobalSettings();
        return;
    }

    // At 100 ms a tick, five silent ticks give a pair about half a second before the next one is
    // probed.
    if (++confirmationWait >= confirmationTicks)
        confirmNext();
}

//==============================================================================
int MIDI_scan::globalByte (int index) const
{
    // A byte beyond the end of the dump reads as 0, so an empty dump raises the warning that wants
    // 1 and passes the checks that want 0.
    return juce::isPositiveAndBelow (index, state.link.globals.size()) ? (int) state.link.globals[index] : 0;
}

void MIDI_scan::checkGlobalSettings()
{
    warningLines.clear();

    for (const auto& check : globalChecks)
        if (globalByte (check.byte) != check.wanted)
            warningLines.add (check.warning);

    if (warningLines.isEmpty())
    {
        stopTimer();
        sendChangeMessage();
        return;
    }

    if (globalByte (outSelectCheck.byte) != outSelectCheck.wanted)
        warningLines.add (outSelectCheck.warning);

    // Two warnings give 20 * 2 + 50 = 90 pixels and four give 130, so the fourth line's baseline
    // at 50 + 20 * 3 = 110 still lies inside the page.
    pageBounds.setHeight (lineSpacing * warningLines.size() + warningPageExtra);
    setBounds (pageBounds);
    repaint();
}

void MIDI_scan::showNotConnected()
{
    notConnected = true;
    hostLink.setVisible (true);
    setBounds (pageBounds);
    repaint();
}

//==============================================================================
void MIDI_scan::mouseDown (const juce::MouseEvent&)
{
    // Clicks on hostLink go to that child component, so following the link does not close the
    // page.
    stopTimer();
    sendChangeMessage();
}

void MIDI_scan::paint (juce::Graphics& g)
{
    if (! notConnected && warningLines.isEmpty())
        return;

    const auto box = juce::Rectangle<float> (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f);
    g.setColour (juce::Colour (pageColour));
    g.fillRoundedRectangle (box, 10.0f);
    g.setColour (juce::Colour (outlineColour));
    g.drawRoundedRectangle (box, 10.0f, 3.0f);

    g.setColour (juce::Colours::white);

    if (notConnected)
        paintNotConnected (g);
    else
        paintWarnings (g);
}

void MIDI_scan::paintNotConnected (juce::Graphics& g)
{
    g.setFont (juce::Font ("Arial", 17.0f, juce::Font::bold));
    g.drawSingleLineText ("NOT CONNECTED!", 10, 30);

    g.setFont (juce::Font ("Arial", 15.0f, juce::Font::plain));
    g.drawSingleLineText ("- Check USB/MIDI cables.", 30, 55);
    g.drawSingleLineText ("- Check Mopho global setting: SYSEX send/receive should be set to ON.", 30, 75);
}

void MIDI_scan::paintWarnings (juce::Graphics& g)
{
    g.setFont (juce::Font ("Arial", 17.0f, juce::Font::bold));
    g.drawSingleLineText ("WARNING!", 10, 30);

    g.setFont (juce::Font ("Arial", 14.0f, juce::Font::plain));
    g.drawSingleLineText ("Mopho global settings should be set MANUALLY as follows:", 100, 30);

    for (int i = 0; i < warningLines.size(); ++i)
        g.drawSingleLineText (warningLines[i], 120, 50 + lineSpacing * i);
}
