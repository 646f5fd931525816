/*
 * Turns the C table's functions into device objects and name lists. Opening a device constructs a
 * wrapper that asks the table for a handle; without one the wrapper is dropped and the caller gets
 * a null pointer. Incoming bytes reach a static receiver, which finds its wrapper through the
 * receiver context and passes a rebuilt message to the callback. Each wrapper copies the table but
 * not what `context` points to, which must stay valid until the wrapper has closed its handle.
 */
#include "TableMidiDeviceSeam.h"

namespace
{
class TableInputDevice : public MidiInputDevice
{
public:
    TableInputDevice (const QuorixMidiDeviceTable& devices, int index, juce::MidiInputCallback* target)
        : table (devices), callback (target)
    {
        // The callback is already set here, so a message arriving before openInput returns finds
        // its target.
        handle = table.openInput (table.context, index, &TableInputDevice::receive, this);
    }

    ~TableInputDevice() override
    {
        if (handle != nullptr)
        {
            // Stopping comes first: once it returns, the receiver no longer runs into this object.
            // It is called even if the input was never started or has already been stopped.
            table.stopInput (table.context, handle);
            table.closeInput (table.context, handle);
        }
    }

    bool isOpen() const { return handle != nullptr; }
    void start() override { table.startInput (table.context, handle); }
    void stop() override { table.stopInput (table.context, handle); }

private:
    static void receive (void* receiverContext, const unsigned char* bytes, int count)
    {
        if (bytes == nullptr || count <= 0)
            return;

        auto* self = static_cast<TableInputDevice*> (receiverContext);
        // JUCE stamps are in seconds: 2500 ms becomes 2.5. The table passes no time, so this is
        // the moment of arrival.
        const juce::MidiMessage message (bytes, count, juce::Time::getMillisecondCounterHiRes() * 0.001);
        // There is no juce::MidiInput behind a table device, so the callback gets a null source.
        self->callback->handleIncomingMidiMessage (nullptr, message);
    }

    const QuorixMidiDeviceTable table;
    juce::MidiInputCallback* const callback;
    void* handle = nullptr;
};

class TableOutputDevice : public MidiOutputDevice
{
public:
    TableOutputDevice (const QuorixMidiDeviceTable& devices, int index)
        : table (devices), handle (table.openOutput (table.context, index))
    {
    }

    ~TableOutputDevice() override
    {
        if (handle != nullptr)
            table.closeOutput (table.context, handle);
    }

    bool isOpen() const { return handle != nullptr; }

    /** The table's send with the time now; it reports no refusal. */
    bool writeNow (const juce::uint8* bytes, int size) override
    {
        table.sendOutput (table.context, handle, bytes, size, juce::Time::getMillisecondCounterHiRes());
        return true;
    }

private:
    // Must stay declared before `handle`, whose initialiser already calls through it.
    const QuorixMidiDeviceTable table;
    void* const handle;
};
}

juce::StringArray TableMidiDeviceSeam::namesFrom (int count, int (*name) (void*, int, char*, int)) const
{
    juce::StringArray names;
    char buffer[256];

    for (int i = 0; i < count; ++i)
    {
        // A failed name call then leaves an empty entry, not the previous device's name, and later
        // names keep the index that opens their device.
        buffer[0] = 0;
        name (table.context, i, buffer, (int) sizeof (buffer));
        buffer[sizeof (buffer) - 1] = 0;
        names.add (juce::String::fromUTF8 (buffer));
    }

    return names;
}

juce::StringArray TableMidiDeviceSeam::inputNames()
{
    return namesFrom (table.inputCount (table.context), table.inputName);
}

juce::StringArray TableMidiDeviceSeam::outputNames()
{
    return namesFrom (table.outputCount (table.context), table.outputName);
}

std::unique_ptr<MidiInputDevice> TableMidiDeviceSeam::openInput (int index, juce::MidiInputCallback* callback)
{
    if (callback == nullptr)
        return nullptr;

    auto device = std::make_unique<TableInputDevice> (table, index, callback);
    return device->isOpen() ? std::move (device) : nullptr;
}

std::unique_ptr<MidiOutputDevice> TableMidiDeviceSeam::openOutput (int index)
{
    auto device = std::make_unique<TableOutputDevice> (table, index);
    return device->isOpen() ? std::move (device) : nullptr;
}
