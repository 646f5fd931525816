/*
 * Offers a single output that tallies messages in atomic counters and throws the bytes away. Each
 * opened device shares ownership of the counting object, so it can still count after another seam
 * has been installed.
 */
#include "SilentMidiOutputs.h"

namespace
{
class SilentOutputDevice : public MidiOutputDevice
{
public:
    explicit SilentOutputDevice (std::shared_ptr<SilentMidiOutputs> devices) : owner (std::move (devices)) {}

    bool writeNow (const juce::uint8* bytes, int size) override
    {
        owner->count (bytes, size);
        return true;
    }

    // There is no simulated cable behind this device.
    bool drainsIntoCable() const override { return false; }

private:
    std::shared_ptr<SilentMidiOutputs> owner;
};
}

std::shared_ptr<SilentMidiOutputs> SilentMidiOutputs::install()
{
    auto devices = std::make_shared<SilentMidiOutputs>();
    MidiDeviceSeam::install (devices);
    return devices;
}

void SilentMidiOutputs::uninstall()
{
    MidiDeviceSeam::install (nullptr);
}

// Empty messages are not counted, though the device still reports them as written. The status byte
// is an 8-bit value, so it always fits the 256 counters.
void SilentMidiOutputs::count (const juce::uint8* bytes, int size)
{
    if (size <= 0)
        return;

    ++total;
    ++byStatus[bytes[0]];
}

juce::StringArray SilentMidiOutputs::inputNames() { return {}; }
juce::StringArray SilentMidiOutputs::outputNames() { return { "Silent" }; }

std::unique_ptr<MidiInputDevice> SilentMidiOutputs::openInput (int, juce::MidiInputCallback*)
{
    return nullptr;
}

std::unique_ptr<MidiOutputDevice> SilentMidiOutputs::openOutput (int index)
{
    if (index != 0)
        return nullptr;

    // shared_from_this needs an object already owned by a shared_ptr, as install() makes it.
    return std::make_unique<SilentOutputDevice> (shared_from_this());
}
