#include "SharedMidiOutput.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace
{
struct OpenOutput
{
    const MidiDeviceSeam* seam;
    int index;
    std::weak_ptr<SharedMidiOutput> output;
};

struct Registry
{
    std::mutex mutex;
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
    const std::lock_guard<std::mutex> guard (devices.mutex);

    devices.open.erase (std::remove_if (devices.open.begin(), devices.open.end(),
                                        [] (const OpenOutput& o) { return o.output.expired(); }),
                        devices.open.end());

    for (const auto& o : devices.open)
        if (o.seam == seam.get() && o.index == index)
            if (auto shared = o.output.lock())
                return shared;

    auto device = seam->openOutput (index);

    if (device == nullptr)
        return nullptr;

    device->startBackgroundThread();
    const auto* key = seam.get();
    auto shared = std::make_shared<SharedMidiOutput> (std::move (seam), std::move (device));
    devices.open.push_back ({ key, index, shared });
    return shared;
}

SharedMidiOutput::SharedMidiOutput (std::shared_ptr<MidiDeviceSeam> devices, std::unique_ptr<MidiOutputDevice> opened)
    : juce::Thread ("MIDI parameter output"), seam (std::move (devices)), device (std::move (opened))
{
    form.ensureSize (64);
    startThread();
}

SharedMidiOutput::~SharedMidiOutput()
{
    stopThread (2000);
    device->stopBackgroundThread();
}

void SharedMidiOutput::sendBlockAt (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond)
{
    const double rate = std::isfinite (samplesPerSecond) && samplesPerSecond > 0.0 ? samplesPerSecond : 1000.0;
    int bytes = 0;

    for (const auto event : buffer)
        bytes += event.numBytes;

    timedBytes += bytes;
    const juce::ScopedLock sl (deviceLock);
    device->sendBlockOfMessages (buffer, dueOrNow (startMs), rate);
}

void SharedMidiOutput::sendMessageNow (const juce::MidiMessage& message)
{
    timedBytes += message.getRawDataSize();
    const juce::ScopedLock sl (deviceLock);
    device->sendMessageNow (message);
}

bool SharedMidiOutput::sendParameter (const ParameterChange& change)
{
    auto waiting = change;
    waiting.dueMs = dueOrNow (change.dueMs);

    if (! lane.offer (waiting))
    {
        ++refused;
        return false;
    }

    // Whoever holds the sender's lock sends this change too, in its turn.
    const juce::ScopedTryLock tl (senderLock);

    if (tl.isLocked())
        sendDueParameters();

    return true;
}

void SharedMidiOutput::sendDueParameters()
{
    const double now = nowMs();
    cable.enter (timedBytes.exchange (0), now);

    // Each form is handed over a little ahead of the moment the cable is free for it and is
    // due at that moment, so the cable neither idles nor runs behind.
    while (cable.isFreeSoon (now))
    {
        handingOver = true;
        ParameterChange next;

        if (! lane.takeDue (now, next))
        {
            handingOver = false;
            return;
        }

        juce::uint8 bytes[NrpnTrimmer::largestFormBytes];
        const int size = trimmer.form (next.channel, next.nrpn, next.value, next.fullForm, bytes);

        if (size > 0)
        {
            const double at = cable.freeAt (now);
            cable.enter (size, at);
            handOver (bytes, size, at);
        }

        handingOver = false;
    }
}

int SharedMidiOutput::parametersWaiting() const
{
    // The lane first: a change that has left it is being handed over until the flag drops.
    const int waiting = lane.size();
    return waiting + (handingOver ? 1 : 0);
}

void SharedMidiOutput::handOver (const juce::uint8* bytes, int size, double atMs)
{
    // Positions are byte offsets at the cable's pace: each controller is due as the cable
    // finishes the one before.
    form.clear();

    for (int i = 0; i + 3 <= size; i += 3)
        form.addEvent (bytes + i, 3, i);

    const juce::ScopedLock sl (deviceLock);
    device->sendBlockOfMessages (form, atMs, CablePacer::bytesPerMs * 1000.0);
}

void SharedMidiOutput::run()
{
    while (! threadShouldExit())
    {
        {
            // Also when nothing waits: the cable learns of clock and notes as they go.
            const juce::ScopedLock sl (senderLock);
            sendDueParameters();
        }

        wait (1);
    }
}
