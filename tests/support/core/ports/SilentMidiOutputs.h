#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "core/ports/MidiDeviceSeam.h"

/** One MIDI output device that only counts what it is given, installed as the ports' device
    seam. Unlike a recording device it never allocates, so it can stand in for a real output
    where the audio thread's allocations are counted or its speed is measured. */
class SilentMidiOutputs : public MidiDeviceSeam,
                          public std::enable_shared_from_this<SilentMidiOutputs>
{
public:
    /** Makes the device and installs it for every port opened from now on (device number 1). */
    static std::shared_ptr<SilentMidiOutputs> install();
    /** Back to the system's devices. */
    static void uninstall();

    int messagesSent() const { return total; }
    /** Messages whose first byte was `status`. */
    int sentWithStatus (juce::uint8 status) const { return byStatus[status]; }

    /** Called by the device for every message. */
    void count (const juce::uint8* bytes, int size);

    juce::StringArray inputNames() override;
    juce::StringArray outputNames() override;
    std::unique_ptr<MidiInputDevice> openInput (int index, juce::MidiInputCallback* callback) override;
    std::unique_ptr<MidiOutputDevice> openOutput (int index) override;

private:
    std::atomic<int> total { 0 };
    std::array<std::atomic<int>, 256> byStatus {};
};
