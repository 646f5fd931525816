#include "JuceMidiOutputDevice.h"

bool JuceMidiOutputDevice::writeNow (const juce::uint8* bytes, int size)
{
    output->sendMessageNow (juce::MidiMessage (bytes, size));
    return true;
}
