#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>

class ControllerSettings;
class MIDI_OUT_Control;
class MIDI_IN_Control;
class MIDI_KBC_Control;

/** The synthesizer's MIDI ports, the MIDI output delay and the host's sample rate.

    Threads: the message thread opens the ports and changes the delays; the audio thread and the
    host's threads read the delay, the rate and the channel through atomics, so they never wait.
    Owns the output, the synthesizer's input, the keyboard input and the delay table; keeps the
    port and delay entries of the settings it is given.
*/
class SynthPorts
{
public:
    explicit SynthPorts (ControllerSettings& settings);
    ~SynthPorts();

    /** Opens the ports the settings name; both inputs announce their MIDI to `inputListener`. */
    void open (juce::ChangeListener* inputListener);
    /** Closes the inputs before the output the keyboard input plays through. */
    void close();
    /** The output, or nullptr once closed. */
    MIDI_OUT_Control* output() const { return midiOut.get(); }

    void initLatency();
    void setLatency (int mode, const juce::Array<int>& delays);
    /** Takes new delays (message thread); real-time readers see them through `liveLatencies`. */
    void replaceLatencies (int mode, juce::Array<int> delays);
    /** The MIDI output delay in use for the current sample rate; any thread, no allocation. */
    int currentDelayMs() const;

    /** Set by the processor's block processing. */
    void setSampleRateIndex (int rate);
    static int rateIndexFor (int rate);

    std::unique_ptr<MIDI_OUT_Control> midiOut;
    std::unique_ptr<MIDI_IN_Control> midiIn;
    std::unique_ptr<MIDI_KBC_Control> kbcIn;
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> blockSize { 0 };
    std::atomic<int> rateIndex { 0 };
    std::atomic<bool> clockSend { false };
    /** Written by the editor's channel menu, read by every send, also on the host's thread. */
    std::atomic<int> channel { 1 };
    int latencyMode = 0;
    juce::Array<int> latencies;

private:
    ControllerSettings& settings;
    /** `latencies` (missing entries as 0) and `latencyMode` as the audio and host threads read
        them: one atomic each, so a reader never waits for the message thread. */
    std::array<std::atomic<int>, 7> liveLatencies {};
    std::atomic<int> liveLatencyMode { 0 };

    void takeChannel();
};
