#pragma once

#include <atomic>
#include <memory>

#include "MidiDeviceSeam.h"

/** The device side of an input port: at most one open, started device. Used on the message
    thread; `isOpen` may be read anywhere. */
class MidiInputHolder
{
public:
    ~MidiInputHolder();

    /** Closes the open device, then opens device `device` (1-based) of the current seam with the
        callback; 0 or less, or a device that cannot be opened, leaves it closed. */
    bool open (int device, juce::MidiInputCallback* callback);
    void close();
    bool isOpen() const { return device != nullptr; }

private:
    std::unique_ptr<MidiInputDevice> device;
};
