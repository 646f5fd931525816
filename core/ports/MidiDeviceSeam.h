#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

#include "MidiInputDevice.h"
#include "MidiOutputDevice.h"
#include "QuorixMidiDeviceTable.h"

/** Where the MIDI ports find their devices: the system's devices through the framework, unless
    other devices were installed (tests, or a host that hands in its own through the exported
    quorixUseMidiDevices). Device indexes are 0-based positions in the name lists. */
class MidiDeviceSeam
{
public:
    virtual ~MidiDeviceSeam() = default;

    virtual juce::StringArray inputNames() = 0;
    virtual juce::StringArray outputNames() = 0;

    /** Opened but not started; null when the device cannot be opened. */
    virtual std::unique_ptr<MidiInputDevice> openInput (int index, juce::MidiInputCallback* callback) = 0;
    /** Opened; null when the device cannot be opened. */
    virtual std::unique_ptr<MidiOutputDevice> openOutput (int index) = 0;

    /** What stays the same for an output device while devices come and go around it (its
        index moves); by default its name. Empty when there is no such device. */
    virtual juce::String outputIdentifier (int index) { return outputNames()[index]; }

    /** The devices in use; ports keep what they opened even when another seam is installed. */
    static std::shared_ptr<MidiDeviceSeam> current();
    /** A null pointer goes back to the system's devices. */
    static void install (std::shared_ptr<MidiDeviceSeam> seam);
};

#if ! defined (_WIN32)
/** Installs the devices of the table (copied) for every port opened from now on; a null table
    or one of another version goes back to the system's devices. Call it before the plug-in
    instance is created so that the ports opened at start-up use them. */
extern "C" __attribute__ ((visibility ("default"))) void quorixUseMidiDevices (const QuorixMidiDeviceTable* table);
#endif
