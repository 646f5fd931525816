#include "SharedMidiOutput.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
/** The wire thread looks at least this often: the audio thread may not wake it. */
constexpr double pollMs = 1.0;
/** Shortest sleep, so that a time already past never makes the thread spin. */
constexpr double shortestSleepMs = 0.05;
/** How long a thread that may wait waits for room in the ordered ring before giving up. */
constexpr int longestWaitForRoomMs = 1000;
/** Closing, the output writes what falls due this soon, waiting at most the longer time. */
constexpr double closingGraceMs = 50.0;
constexpr int longestClosingWaitMs = 100;
/** Then the wire writes what leaves the synthesizer silent, bounded by its settings (150 ms);
    this is only the wait for a thread that is late to the end. */
constexpr int longestClosingPassMs = 1000;

struct OpenOutput
{
    const MidiDeviceSeam* seam;
    juce::String identifier;
    std::weak_ptr<SharedMidiOutput> output;
    const SharedMidiOutput* owner;   // until its destructor has closed the device
};

struct Registry
{
    std::mutex mutex;
    std::condition_variable deviceClosed;
    std::vector<OpenOutput> open;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

double dueOrNow (double ms)
{
    return std::isfinite (ms) ? ms : SharedMidiOutput::nowMs();
}
}

std::shared_ptr<SharedMidiOutput> SharedMidiOutput::open (int index)
{
    auto seam = MidiDeviceSeam::current();
    auto& devices = registry();
    std::unique_lock<std::mutex> lock (devices.mutex);

    // By identifier: a device plugged in meanwhile moves the indexes of the others.
    const auto identifier = seam->outputIdentifier (index);

    for (;;)
    {
        const auto same = std::find_if (devices.open.begin(), devices.open.end(), [&] (const OpenOutput& o)
        {
            return o.seam == seam.get() && o.identifier == identifier && identifier.isNotEmpty();
        });

        if (same == devices.open.end())
            break;

        if (auto shared = same->output.lock())
            return shared;

        // Its last port let go and its wire is closing: a second open of the device now would
        // write into whatever the closing wire ends. The close is bounded; wait for it.
        devices.deviceClosed.wait (lock);
    }

    auto device = seam->openOutput (index);

    if (device == nullptr)
        return nullptr;

    const auto* key = seam.get();
    auto shared = std::make_shared<SharedMidiOutput> (std::move (seam), std::move (device));
    devices.open.push_back ({ key, identifier, shared, shared.get() });
    return shared;
}

OutputWire::Settings SharedMidiOutput::wireSettingsFor (const MidiOutputDevice& device)
{
    OutputWire::Settings settings;
    settings.portBytesPerMs = device.drainsIntoCable() ? PortModel::modelBytesPerMs : PortModel::unlimited;
    settings.sysExInPieces = device.takesSysExInPieces();
    return settings;
}

SharedMidiOutput::SharedMidiOutput (std::shared_ptr<MidiDeviceSeam> devices, std::unique_ptr<MidiOutputDevice> opened)
    : juce::Thread ("MIDI out wire"),   // at most 15 characters, or the system drops the name
      seam (std::move (devices)),
      device (std::move (opened)),
      wire (wireSettingsFor (*device))
{
    // Late wake-ups are late notes and clock: real-time priority where the system grants it.
    juce::Thread::RealtimeOptions options;
    options.priority = 8;

    if (! startRealtimeThread (options))
        startThread (juce::Thread::Priority::highest);
}

SharedMidiOutput::~SharedMidiOutput()
{
    // The last port is closing, on a thread that may not be held up (the host's, unloading the
    // plug-in, or the message thread): what is about to fall due still goes, then the wire cuts
    // what is under way and writes, in a bounded time, what leaves the synthesizer silent.
    waitUntilWritten (nowMs() + closingGraceMs, longestClosingWaitMs);
    closing = true;
    wake();
    waitForThreadToExit (longestClosingPassMs);

    // The thread's code lives in the plug-in's library, which the host may unload as soon as
    // this returns: it has ended by then.
    signalThreadShouldExit();
    wake();
    stopThread (4000);
    device.reset();

    {
        auto& devices = registry();
        const std::lock_guard<std::mutex> guard (devices.mutex);
        devices.open.erase (std::remove_if (devices.open.begin(), devices.open.end(),
                                            [this] (const OpenOutput& o) { return o.owner == this; }),
                            devices.open.end());
    }

    registry().deviceClosed.notify_all();

    for (auto* node = lanes.load(); node != nullptr;)
    {
        auto* next = node->next;
        delete node;
        node = next;
    }
}

//==================================================================================================
TimedMessageLane& SharedMidiOutput::claimLane()
{
    const std::lock_guard<std::mutex> guard (lanesLock);

    for (auto* node = lanes.load (std::memory_order_acquire); node != nullptr; node = node->next)
    {
        if (! node->lane.inUse.load())
        {
            node->lane.inUse = true;
            node->lane.startProducing();
            return node->lane;
        }
    }

    auto* node = new LaneNode();
    node->lane.inUse = true;
    node->next = lanes.load (std::memory_order_relaxed);
    lanes.store (node, std::memory_order_release);
    return node->lane;
}

void SharedMidiOutput::releaseLane (TimedMessageLane& lane)
{
    // What it still holds goes out all the same.
    const std::lock_guard<std::mutex> guard (lanesLock);
    lane.inUse = false;
}

bool SharedMidiOutput::offerParameter (const ParameterChange& change)
{
    return table.offer (change.channel, change.nrpn, change.value, dueOrNow (change.dueMs),
                        epoch.load (std::memory_order_acquire));
}

bool SharedMidiOutput::sendTimed (const juce::uint8* bytes, int size, double dueMs)
{
    MidiRecord header;
    header.dueMs = dueOrNow (dueMs);
    header.size = (juce::uint16) size;
    return pushOrdered (header, bytes);
}

bool SharedMidiOutput::sendCommand (MidiRecord::Kind kind, int channel, const juce::uint8* bytes, int size)
{
    MidiRecord header;
    header.dueMs = nowMs();
    header.kind = kind;
    header.channel = (juce::uint8) juce::jlimit (1, 16, channel);
    header.size = (juce::uint16) size;
    return pushOrdered (header, bytes);
}

bool SharedMidiOutput::pushOrdered (MidiRecord header, const juce::uint8* bytes)
{
    if (bytes == nullptr || header.size == 0 || MidiRecordRing::spaceFor (header.size) > ordered.capacity())
        return false;

    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds (longestWaitForRoomMs);

    for (;;)
    {
        {
            const std::lock_guard<std::mutex> guard (senders);
            const bool isCommand = header.kind != MidiRecord::Kind::timed;

            // A command's epoch is published before it is in the ring, so that no value offered
            // after the push carries the epoch before it; a value that carries the new epoch
            // before the command is in the ring waits on the wire until it is (OutputWire).
            // Only this writer adds to the ring: room seen here stays room.
            if (ordered.bytesUsed() + MidiRecordRing::spaceFor (header.size) <= ordered.capacity())
            {
                if (isCommand)
                {
                    header.epoch = epoch.load (std::memory_order_relaxed) + 1;
                    epoch.store (header.epoch, std::memory_order_seq_cst);
                }

                ordered.push (header, bytes);
                break;
            }
        }

        if (std::chrono::steady_clock::now() > giveUp)
            return false;

        wake();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    wake();
    return true;
}

//==================================================================================================
void SharedMidiOutput::run()
{
    bool closed = false;

    while (! threadShouldExit())
    {
        if (closing && ! closed)
        {
            closeWire();
            closed = true;
        }

        writePass();

        if (closed && wire.isIdle())
            return;

        const double now = nowMs();
        const double until = std::min (wire.wakeAtMs(), now + pollMs);
        const auto sleep = std::chrono::duration<double, std::milli> (std::max (shortestSleepMs, until - now));

        std::unique_lock<std::mutex> lock (wakeLock);

        if (! wakeRequested && ! threadShouldExit())
            wakeCondition.wait_for (lock, sleep);

        wakeRequested = false;
    }
}

void SharedMidiOutput::writePass()
{
    const auto requestsSeen = requests.load();

    wire.pass (table, ordered,
               eachLane(),
               [this] (const juce::uint8* bytes, int size) { return device->writeNow (bytes, size); },
               [] { return nowMs(); });

    publishPass (requestsSeen);
}

void SharedMidiOutput::closeWire()
{
    wire.close (table, ordered,
                eachLane(), nowMs());
}

void SharedMidiOutput::publishPass (juce::uint64 requestsSeen)
{
    // What the wire has not taken yet waits as well.
    bool handedOver = ! ordered.isEmpty() || table.hasOffers();

    for (auto* node = lanes.load (std::memory_order_acquire); node != nullptr && ! handedOver; node = node->next)
        handedOver = ! node->lane.ring.isEmpty();

    {
        const std::lock_guard<std::mutex> guard (passLock);
        requestsServed = requestsSeen;
        earliestWaitingMs = handedOver ? -WireQueue::never : wire.earliestWaitingMs();
        lastFigures = wire.figures();
    }

    passDone.notify_all();
}

void SharedMidiOutput::wake()
{
    {
        const std::lock_guard<std::mutex> guard (wakeLock);
        wakeRequested = true;
    }

    wakeCondition.notify_one();
}

bool SharedMidiOutput::waitUntilWritten (double uptoMs, int timeoutMs)
{
    // A pass that begins after this request takes over everything handed over before it.
    const auto request = ++requests;
    std::unique_lock<std::mutex> lock (passLock);
    wake();

    return passDone.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&]
    {
        // Nothing waits at all, or nothing due by then; the wire wakes for the rest by itself.
        return requestsServed >= request && (earliestWaitingMs == WireQueue::never || earliestWaitingMs > uptoMs);
    });
}

bool SharedMidiOutput::waitUntilWritten (const MidiDeviceSeam& seam, double uptoMs, int timeoutMs)
{
    std::vector<std::shared_ptr<SharedMidiOutput>> outputs;

    {
        auto& devices = registry();
        const std::lock_guard<std::mutex> guard (devices.mutex);

        for (const auto& o : devices.open)
            if (o.seam == &seam)
                if (auto shared = o.output.lock())
                    outputs.push_back (std::move (shared));
    }

    bool allWritten = true;

    for (const auto& output : outputs)
        allWritten = output->waitUntilWritten (uptoMs, timeoutMs) && allWritten;

    return allWritten;
}

OutputWire::Figures SharedMidiOutput::figures() const
{
    const std::lock_guard<std::mutex> guard (passLock);
    return lastFigures;
}
