#pragma once

#include <juce_core/juce_core.h>

#include <deque>

/** What the synthesizer input should have collected from a run of pieces, written from the
    protocol rather than from the port's code: a piece that starts with F0 starts a message, a
    later piece is appended while a message is open (real-time bytes left out), and a message
    that ends with F7 is complete. The port keeps only the newest `kept` complete messages. */
class SysExCollectorModel
{
public:
    explicit SysExCollectorModel (int keptMessages) : kept (keptMessages) {}

    void piece (const juce::uint8* data, int size);
    void clearComplete() { complete.clear(); }

    const std::deque<juce::Array<juce::uint8>>& completeMessages() const { return complete; }
    const juce::Array<juce::uint8>& openMessage() const { return open; }

private:
    void finishIfComplete();

    const int kept;
    juce::Array<juce::uint8> open;
    std::deque<juce::Array<juce::uint8>> complete;
};
