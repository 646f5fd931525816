/*
 * Opens the MIDI ports that the settings name, replaces entries that cannot be used, and keeps the
 * output delays both in the settings and in memory. initLatency and setLatency both go through
 * replaceLatencies, which fills the atomics for other threads and the plain members beside them.
 * currentDelayMs reads the atomics alone and picks the delay by the rate index that
 * setSampleRateIndex stored.
 */
#include "SynthPorts.h"

#include "MIDI_IN_Control.h"
#include "MIDI_KBC_Control.h"
#include "MIDI_OUT_Control.h"
#include "core/files/ControllerSettings.h"
#include "core/files/SettingsEntry.h"

namespace
{
// Stored with the delays to show that they have been written; after a change of this number,
// initLatency zeroes the stored delays once.
constexpr int latencyMarker = 333;
}

SynthPorts::SynthPorts (ControllerSettings& settingsToKeep)
    : settings (settingsToKeep)
{
}

SynthPorts::~SynthPorts()
{
    close();
}

// A stored channel outside 1 to 16, such as 0 or 17, becomes 1 both here and in the settings.
void SynthPorts::takeChannel()
{
    const int wanted = settings.asInt (SettingsEntry::channel);
    const bool channelValid = wanted >= 1 && wanted <= 16;
    channel = channelValid ? wanted : 1;

    if (! channelValid)
        settings.set (SettingsEntry::channel, "1");
}

void SynthPorts::open (juce::ChangeListener* inputListener)
{
    takeChannel();

    midiOut = std::make_unique<MIDI_OUT_Control> (&channel);
    midiIn = std::make_unique<MIDI_IN_Control>();

    const int synthInput = settings.asInt (SettingsEntry::synthInput);
    const int synthOutput = settings.asInt (SettingsEntry::synthOutput);

    midiIn->openPort (synthInput);

    // Takes a raw pointer to the output, so the output has to exist first.
    kbcIn = std::make_unique<MIDI_KBC_Control> (midiOut.get());
    const int keyboardInput = settings.asInt (SettingsEntry::controllerInput);

    // One device cannot be both: the synthesizer's own input wins.
    if (keyboardInput > 0 && keyboardInput == synthInput)
        settings.set (SettingsEntry::controllerInput, "0");
    else
        kbcIn->openPort (keyboardInput);

    midiOut->openPort (synthOutput);

    clockSend = settings.asInt (SettingsEntry::clockSend) == 1;

    midiIn->addChangeListener (inputListener);
    kbcIn->addChangeListener (inputListener);

    initLatency();
}

void SynthPorts::close()
{
    midiIn.reset();
    kbcIn.reset();
    midiOut.reset();
}

void SynthPorts::initLatency()
{
    if (settings.asInt (SettingsEntry::latencyMarker) != latencyMarker)
    {
        settings.set (SettingsEntry::latencyMarker, juce::String (latencyMarker));

        for (int i = SettingsEntry::firstLatency; i < SettingsEntry::latencyMode; ++i)
            settings.set (i, "0");

        settings.set (SettingsEntry::latencyMode, "402");
        settings.set (SettingsEntry::lastLatency, "0");
    }

    juce::Array<int> delays;

    for (int entry = SettingsEntry::firstLatency; entry < SettingsEntry::latencyMode; ++entry)
        delays.add (settings.asInt (entry));

    delays.add (settings.asInt (SettingsEntry::lastLatency));

    replaceLatencies (0, delays);
}

void SynthPorts::setLatency (int mode, const juce::Array<int>& delays)
{
    replaceLatencies (mode, delays);

    // With the marker in place, the next initLatency loads these delays instead of zeroing them.
    settings.set (SettingsEntry::latencyMarker, juce::String (latencyMarker));

    for (int i = 0; i < 6; ++i)
        settings.set (SettingsEntry::firstLatency + i, juce::String (delays[i]));

    settings.set (SettingsEntry::latencyMode, juce::String (mode));
    settings.set (SettingsEntry::lastLatency, juce::String (delays[6]));
}

void SynthPorts::replaceLatencies (int mode, juce::Array<int> delays)
{
    // juce::Array gives 0 past its end, so a short list clears the rest: 5, 6 becomes 5, 6, 0, 0,
    // 0, 0, 0.
    for (size_t i = 0; i < liveLatencies.size(); ++i)
        liveLatencies[i] = delays[(int) i];

    liveLatencyMode = mode;
    latencyMode = mode;
    latencies.swapWith (delays);
}

int SynthPorts::currentDelayMs() const
{
    // Modes from 100 up switch the delay off, whatever the table holds.
    if (liveLatencyMode.load() >= 100)
        return 0;

    // Read once, so that the index checked is the index used, even if the rate changes meanwhile.
    const int index = rateIndex.load();
    return juce::isPositiveAndBelow (index, (int) liveLatencies.size()) ? liveLatencies[(size_t) index].load() : 0;
}

int SynthPorts::rateIndexFor (int rate)
{
    switch (rate)
    {
        case 44100:  return 0;
        case 48000:  return 1;
        case 88200:  return 2;
        case 96000:  return 3;
        case 176400: return 4;
        case 192000: return 5;
        // An unlisted rate, say 32000, shares the delay of 44100.
        default:     return 0;
    }
}

void SynthPorts::setSampleRateIndex (int rate)
{
    sampleRate = (double) rate;
    rateIndex = rateIndexFor (rate);
}
