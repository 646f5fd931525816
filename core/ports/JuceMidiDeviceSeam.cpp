/*
 * Lists the system's MIDI devices and opens them by their position in that list. Every call reads
 * the list anew, so an index refers to the same device only while no device has come or gone since
 * the names were read. An opened device is wrapped in an object that owns it, and an index out of
 * range or a failed open gives null.
 */
#include "JuceMidiDeviceSeam.h"

#include "JuceMidiOutputDevice.h"

namespace
{
class JuceMidiInputDevice : public MidiInputDevice
{
public:
    // The pointer must not be null, since the destructor, start and stop use it unchecked;
    // openInput returns before this point when the open fails.
    explicit JuceMidiInputDevice (std::unique_ptr<juce::MidiInput> opened) : input (std::move (opened)) {}
    ~JuceMidiInputDevice() override { input->stop(); }

    void start() override { input->start(); }
    void stop() override { input->stop(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};
}

juce::StringArray JuceMidiDeviceSeam::namesOf (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::StringArray names;

    for (const auto& info : devices)
        names.add (info.name);

    return names;
}

juce::StringArray JuceMidiDeviceSeam::inputNames()
{
    return namesOf (juce::MidiInput::getAvailableDevices());
}

juce::StringArray JuceMidiDeviceSeam::outputNames()
{
    return namesOf (juce::MidiOutput::getAvailableDevices());
}

std::unique_ptr<MidiInputDevice> JuceMidiDeviceSeam::openInput (int index, juce::MidiInputCallback* callback)
{
    const auto devices = juce::MidiInput::getAvailableDevices();

    if (! juce::isPositiveAndBelow (index, devices.size()))
        return nullptr;

    // The device is opened but not yet started: messages reach the callback once start is called
    // on the returned object.
    auto input = juce::MidiInput::openDevice (devices[index].identifier, callback);

    if (input == nullptr)
        return nullptr;

    return std::make_unique<JuceMidiInputDevice> (std::move (input));
}

juce::String JuceMidiDeviceSeam::outputIdentifier (int index)
{
    const auto devices = juce::MidiOutput::getAvailableDevices();
    return juce::isPositiveAndBelow (index, devices.size()) ? devices[index].identifier : juce::String();
}

std::unique_ptr<MidiOutputDevice> JuceMidiDeviceSeam::openOutput (int index)
{
    const auto devices = juce::MidiOutput::getAvailableDevices();

    if (! juce::isPositiveAndBelow (index, devices.size()))
        return nullptr;

    auto output = juce::MidiOutput::openDevice (devices[index].identifier);

    if (output == nullptr)
        return nullptr;

    return std::make_unique<JuceMidiOutputDevice> (std::move (output));
}
