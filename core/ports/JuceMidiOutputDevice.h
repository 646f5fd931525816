#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

#include "MidiOutputDevice.h"

/** A system MIDI output. The wire thread paces what it writes and writes each message when it
    is due, so the device only hands a message to the system at once. */
class JuceMidiOutputDevice : public MidiOutputDevice
{
public:
    explicit JuceMidiOutputDevice (std::unique_ptr<juce::MidiOutput> device) : output (std::move (device)) {}

    /** The system reports no refusal: a full port drops in silence, which the pacing prevents. */
    bool writeNow (const juce::uint8* bytes, int size) override;

    /** Windows: a piece of four bytes or more takes the long-message path, which hands its bytes
        to the driver as they are, and a real-time byte the short one. ALSA: the sequencer's
        encoder gathers a SysEx until its F7, so pieces would leave as one, after the clock
        written between them; dumps stay whole there. */
    bool takesSysExInPieces() const override;

private:
    std::unique_ptr<juce::MidiOutput> output;
};
