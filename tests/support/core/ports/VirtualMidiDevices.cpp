/*
 * Simulates a set of MIDI inputs and outputs in memory, so a test can play the synthesizer at the
 * other end. Bytes written to an output pass through its optional simulated port, are recorded,
 * and then go to its receiver, which may answer by delivering to an input. One lock guards the
 * device lists, the output state and the open counts, while each input has a recursive lock of its
 * own for its listeners. Opened devices are thin handles that share ownership of this object and
 * report back to it when started, stopped or destroyed.
 */
#include "VirtualMidiDevices.h"

#include <algorithm>

#include "core/ports/SharedMidiOutput.h"

namespace
{
class VirtualInputDevice : public MidiInputDevice
{
public:
    VirtualInputDevice (std::shared_ptr<VirtualMidiDevices> devices, int index, int listenerId)
        : owner (std::move (devices)), input (index), id (listenerId) {}

    // Waits for a delivery running on another thread, so once it returns the callback is no longer
    // called through this device.
    ~VirtualInputDevice() override { owner->closeInput (input, id); }

    void start() override { owner->setStarted (input, id, true); }
    void stop() override { owner->setStarted (input, id, false); }

private:
    std::shared_ptr<VirtualMidiDevices> owner;
    int input;
    int id;
};

class VirtualOutputDevice : public MidiOutputDevice
{
public:
    VirtualOutputDevice (std::shared_ptr<VirtualMidiDevices> devices, int index)
        : owner (std::move (devices)), output (index) {}

    ~VirtualOutputDevice() override { owner->closeOutput (output); }

    bool writeNow (const juce::uint8* bytes, int size) override { return owner->write (output, bytes, size); }
    bool drainsIntoCable() const override { return owner->drainsIntoCable (output); }

private:
    std::shared_ptr<VirtualMidiDevices> owner;
    int output;
};
}

std::shared_ptr<VirtualMidiDevices> VirtualMidiDevices::install()
{
    auto devices = std::make_shared<VirtualMidiDevices>();
    MidiDeviceSeam::install (devices);
    return devices;
}

void VirtualMidiDevices::uninstall()
{
    MidiDeviceSeam::install (nullptr);
}

int VirtualMidiDevices::addInput (const juce::String& name)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Held by pointer so that its address survives growth of the list: inputUnderLock() returns
    // that address for use after the lock has been released.
    inputs.push_back (std::make_unique<Input>());
    inputs.back()->name = name;
    return (int) inputs.size() - 1;
}

int VirtualMidiDevices::addOutput (const juce::String& name)
{
    const std::lock_guard<std::mutex> guard (lock);
    outputs.push_back (std::make_unique<Output>());
    outputs.back()->name = name;
    return (int) outputs.size() - 1;
}

// Takes no lock itself; the caller must hold it. Locking here would deadlock, because the mutex is
// not recursive and callers already own it. An index out of range gives null.
VirtualMidiDevices::Input* VirtualMidiDevices::inputAt (int index) const
{
    return juce::isPositiveAndBelow (index, (int) inputs.size()) ? inputs[(size_t) index].get() : nullptr;
}

// For callers that go on to take the input's own lock: the list lock is released on return, so the
// two are not held together.
VirtualMidiDevices::Input* VirtualMidiDevices::inputUnderLock (int index) const
{
    const std::lock_guard<std::mutex> guard (lock);
    return inputAt (index);
}

VirtualMidiDevices::Output* VirtualMidiDevices::outputAt (int index) const
{
    return juce::isPositiveAndBelow (index, (int) outputs.size()) ? outputs[(size_t) index].get() : nullptr;
}

void VirtualMidiDevices::setOutputReceiver (int output, Receiver receiver)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (auto* o = outputAt (output))
        o->receiver = std::move (receiver);
}

void VirtualMidiDevices::setOutputPort (int output, std::shared_ptr<SimulatedMidiPort> port)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (auto* o = outputAt (output))
        o->port = std::move (port);
}

std::shared_ptr<SimulatedMidiPort> VirtualMidiDevices::outputPort (int output) const
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto* o = outputAt (output);
    return o != nullptr ? o->port : nullptr;
}

// Depends on whether a port is attached at the time of the call, so the answer can change while
// the device is open.
bool VirtualMidiDevices::drainsIntoCable (int output) const
{
    return outputPort (output) != nullptr;
}

void VirtualMidiDevices::setOpenFails (bool isInput, int index, bool fails)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (isInput)
    {
        if (auto* i = inputAt (index))
            i->openFails = fails;
    }
    else if (auto* o = outputAt (index))
    {
        o->openFails = fails;
    }
}

// Hands one message to each started listener on the calling thread and returns whether anyone got
// it. An unknown input, empty bytes or an input that is open but not started gives false.
bool VirtualMidiDevices::deliver (int input, const std::vector<juce::uint8>& bytes)
{
    Input* const in = inputUnderLock (input);

    if (in == nullptr || bytes.empty())
        return false;

    // The message's timestamp is in seconds, hence the factor on the millisecond counter.
    const juce::MidiMessage message (bytes.data(), (int) bytes.size(), juce::Time::getMillisecondCounterHiRes() * 0.001);
    // Held during the callbacks, so another thread cannot remove a listener halfway through. Being
    // recursive, it lets a callback whose answer leads to a further delivery on this input, on the
    // same thread, come back in.
    const std::lock_guard<std::recursive_mutex> delivering (in->deliverLock);
    bool delivered = false;

    for (const auto& listener : in->listeners)
    {
        if (listener.started && listener.callback != nullptr)
        {
            // There is no real juce::MidiInput behind a virtual device, so listeners must cope
            // with a null source.
            listener.callback->handleIncomingMidiMessage (nullptr, message);
            delivered = true;
        }
    }

    return delivered;
}

bool VirtualMidiDevices::waitForOutputs (double dueByMs) const
{
    return SharedMidiOutput::waitUntilWritten (*this, dueByMs, 20000);
}

std::vector<SentMidi> VirtualMidiDevices::sentTo (int output, double dueByMs) const
{
    // Has to come before the lock is taken: write() needs the same lock to record a message, so
    // waiting while holding it would keep out the very writes being waited for. The outcome is
    // ignored, and the caller gets whatever has been recorded by then.
    waitForOutputs (dueByMs);
    const std::lock_guard<std::mutex> guard (lock);
    const auto* o = outputAt (output);
    return o != nullptr ? o->sent : std::vector<SentMidi>();
}

void VirtualMidiDevices::clearSent (int output)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (auto* o = outputAt (output))
        o->sent.clear();
}

// Counts open listeners whether or not they have been started; startedInputCount() counts only
// those that deliver() would reach.
int VirtualMidiDevices::openInputCount (int input) const
{
    Input* const in = inputUnderLock (input);

    if (in == nullptr)
        return 0;

    const std::lock_guard<std::recursive_mutex> guard (in->deliverLock);
    return (int) in->listeners.size();
}

int VirtualMidiDevices::startedInputCount (int input) const
{
    Input* const in = inputUnderLock (input);

    if (in == nullptr)
        return 0;

    const std::lock_guard<std::recursive_mutex> guard (in->deliverLock);
    int started = 0;

    for (const auto& listener : in->listeners)
        started += listener.started ? 1 : 0;

    return started;
}

int VirtualMidiDevices::openOutputCount (int output) const
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto* o = outputAt (output);
    return o != nullptr ? o->openNow : 0;
}

int VirtualMidiDevices::mostOpenAtOnce (int output) const
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto* o = outputAt (output);
    return o != nullptr ? o->mostOpenAtOnce : 0;
}

// Counts successful openings and never goes down, unlike the number open now.
int VirtualMidiDevices::timesOpened (bool isInput, int index) const
{
    const std::lock_guard<std::mutex> guard (lock);

    if (isInput)
    {
        const auto* i = inputAt (index);
        return i != nullptr ? i->opened : 0;
    }

    const auto* o = outputAt (index);
    return o != nullptr ? o->opened : 0;
}

juce::StringArray VirtualMidiDevices::inputNames()
{
    const std::lock_guard<std::mutex> guard (lock);
    juce::StringArray names;

    for (const auto& i : inputs)
        names.add (i->name);

    return names;
}

juce::StringArray VirtualMidiDevices::outputNames()
{
    const std::lock_guard<std::mutex> guard (lock);
    juce::StringArray names;

    for (const auto& o : outputs)
        names.add (o->name);

    return names;
}

std::unique_ptr<MidiInputDevice> VirtualMidiDevices::openInput (int index, juce::MidiInputCallback* callback)
{
    Input* in = nullptr;
    int id = 0;

    {
        const std::lock_guard<std::mutex> guard (lock);
        in = inputAt (index);

        // A refused opening returns before the counter and the id are touched, so failed attempts
        // leave no trace in timesOpened().
        if (in == nullptr || in->openFails || callback == nullptr)
            return nullptr;

        ++in->opened;
        // Ids come from one sequence for all inputs and are handed out under the lock, so two
        // listeners sharing a callback can still be told apart.
        id = nextListenerId++;
    }

    {
        // Taken only after the list lock is released. A delivery holds this lock while its
        // callback may call functions that need the list lock, so nesting them the other way round
        // here could deadlock.
        const std::lock_guard<std::recursive_mutex> guard (in->deliverLock);
        // Starts out stopped: nothing is delivered to it until start() is called.
        in->listeners.push_back ({ id, callback, false });
    }

    return std::make_unique<VirtualInputDevice> (shared_from_this(), index, id);
}

std::unique_ptr<MidiOutputDevice> VirtualMidiDevices::openOutput (int index)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        auto* o = outputAt (index);

        if (o == nullptr || o->openFails)
            return nullptr;

        ++o->opened;
        ++o->openNow;
        // Opening twice, closing one and opening again leaves 3 opened, 2 open now and 2 at most;
        // a change of device that closes the old one first never gets past 1.
        o->mostOpenAtOnce = std::max (o->mostOpenAtOnce, o->openNow);
    }

    return std::make_unique<VirtualOutputDevice> (shared_from_this(), index);
}

void VirtualMidiDevices::setStarted (int input, int listenerId, bool started)
{
    Input* const in = inputUnderLock (input);

    const std::lock_guard<std::recursive_mutex> guard (in->deliverLock);

    // Does nothing if the id is no longer listed.
    for (auto& listener : in->listeners)
        if (listener.id == listenerId)
            listener.started = started;
}

void VirtualMidiDevices::closeInput (int input, int listenerId)
{
    Input* const in = inputUnderLock (input);

    const std::lock_guard<std::recursive_mutex> guard (in->deliverLock);

    for (auto it = in->listeners.begin(); it != in->listeners.end(); ++it)
    {
        if (it->id == listenerId)
        {
            in->listeners.erase (it);
            break;
        }
    }
}

void VirtualMidiDevices::closeOutput (int output)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (auto* o = outputAt (output))
        --o->openNow;
}

// Returns what a real port would tell the writer, which is not always whether the message arrived:
// empty messages, unknown outputs and silent drops all give true.
bool VirtualMidiDevices::write (int output, const juce::uint8* bytes, int size)
{
    if (size <= 0)
        return true;

    const double now = juce::Time::getMillisecondCounterHiRes();
    std::vector<juce::uint8> message (bytes, bytes + size);
    Receiver receiver;

    {
        const std::lock_guard<std::mutex> guard (lock);
        auto* o = outputAt (output);

        if (o == nullptr)
            return true;

        if (o->port != nullptr)
        {
            // The port's return value alone cannot reveal a silent drop, so the drop counter is
            // compared before and after. Holding the lock keeps other writes through this object
            // from changing it in between. A dropped message is neither recorded nor passed to the
            // receiver.
            const auto dropsBefore = o->port->droppedMessages();
            const bool told = o->port->write (bytes, size, now);

            if (o->port->droppedMessages() != dropsBefore)
                return told;
        }

        o->sent.push_back ({ message, now });
        // Copied so that it can be called after the lock is released, even if another thread
        // replaces the output's receiver meanwhile.
        receiver = o->receiver;
    }

    // Outside the lock: the receiver may answer through an input at once.
    if (receiver)
        receiver (message, now);

    return true;
}
