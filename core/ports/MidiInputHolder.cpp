/*
 * Stops and destroys the old device before opening the next, so a failed open leaves none.
 */
#include "MidiInputHolder.h"

MidiInputHolder::~MidiInputHolder()
{
    close();
}

bool MidiInputHolder::open (int number, juce::MidiInputCallback* callback)
{
    close();

    if (number <= 0)
        return false;

    // Device 1 is index 0 in the seam's name lists.
    device = MidiDeviceSeam::current()->openInput (number - 1, callback);

    if (device == nullptr)
        return false;

    device->start();
    return true;
}

void MidiInputHolder::close()
{
    if (device == nullptr)
        return;

    device->stop();
    device.reset();
}
