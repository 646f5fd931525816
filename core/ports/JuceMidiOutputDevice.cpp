/*
 * Wraps each run of bytes in a juce::MidiMessage and sends it on the calling thread.
 */
#include "JuceMidiOutputDevice.h"

bool JuceMidiOutputDevice::writeNow (const juce::uint8* bytes, int size)
{
    output->sendMessageNow (juce::MidiMessage (bytes, size));
    return true;
}

bool JuceMidiOutputDevice::takesSysExInPieces() const
{
   #if JUCE_WINDOWS
    return true;
   #else
    return false;
   #endif
}
