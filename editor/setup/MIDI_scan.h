#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MidiCntrState;

/** The port scan: finds the pair of MIDI ports through which the synthesizer answers.

    Every 100 ms it opens one pair of an input and an output device and sends the connection
    probe; the controller's global-dump handler marks the answer (`online`) and stores the pair
    that was open when the answer arrived. An answer that came late would be credited to the
    next pair, so before the scan believes a pair it probes that pair once more, and the pair
    before it when that stays silent. Then the synthesizer's global settings are checked: the
    scan ends silently when they suit, or shows the settings to change; when no pair answers it
    shows "NOT CONNECTED!". The page has no size, and shows nothing, until it has a result.

    The change message asks the owner to close the page: sent when the scan succeeded without
    warnings and when the user clicks a result page. Message thread only. */
class MIDI_scan : public juce::Component,
                  public juce::ChangeBroadcaster,
                  public juce::Timer
{
public:
    static constexpr int tickMs = 100;
    /** Ticks a pair that seemed to answer is given to answer again. */
    static constexpr int confirmationTicks = 5;
    /** Where the "Host settings" link leads: a fixed address, never one built from input. */
    static constexpr const char* supportPageAddress = "https://www.tolvane.example/support/quorix";

    explicit MIDI_scan (MidiCntrState& controller);
    ~MIDI_scan() override;

    void startScan();
    void timerCallback() override;
    void checkGlobalSettings();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

    MidiCntrState& state;
    int inIndex = 0;
    int outIndex = 0;
    int inCount = 0;
    int outCount = 0;
    bool notConnected = false;
    bool confirming = false;
    juce::StringArray warningLines;
    juce::Rectangle<int> pageBounds { 295, 38, 600, 100 };
    juce::HyperlinkButton hostLink;

    /** Opens the link's page; the default hands it to the user's web browser. */
    std::function<void (const juce::URL&)> openLink;

private:
    struct PortPair
    {
        int in = 0;
        int out = 0;

        bool operator== (const PortPair& other) const { return in == other.in && out == other.out; }
    };

    void scanTick();
    void probePair (PortPair pair);
    void startConfirming();
    void confirmNext();
    void confirmTick();
    void showNotConnected();
    void paintNotConnected (juce::Graphics& g);
    void paintWarnings (juce::Graphics& g);
    int globalByte (int index) const;

    /** The last two pairs probed, oldest first. */
    juce::Array<PortPair> recentPairs;
    juce::Array<PortPair> pairsToConfirm;
    int confirmationWait = 0;
    PortPair openPair;
    PortPair storedAtStart;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_scan)
};
