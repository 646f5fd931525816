#include "JuceMidiOutputDevice.h"

#include <algorithm>
#include <cmath>

JuceMidiOutputDevice::JuceMidiOutputDevice (std::unique_ptr<juce::MidiOutput> device)
    : juce::Thread ("MIDI output"), output (std::move (device))
{
    ring.allocate ((size_t) ringBytes, true);
}

JuceMidiOutputDevice::~JuceMidiOutputDevice()
{
    stopThread (2000);
}

void JuceMidiOutputDevice::sendMessageNow (const juce::MidiMessage& message)
{
    // The system's send of a SysEx can return only once the cable has carried it (a program
    // dump: about a tenth of a second), and the output port holds its lock around this call,
    // which the audio thread takes for its clock: so the sending thread sends it, due now.
    if (push (message.getRawData(), message.getRawDataSize(), juce::Time::getMillisecondCounterHiRes()))
        return;

    const juce::ScopedLock sl (outputLock);
    output->sendMessageNow (message);
}

void JuceMidiOutputDevice::sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond)
{
    // A time that is no number would break the sending thread's time order: it means now.
    const double start = std::isfinite (startMs) ? startMs : juce::Time::getMillisecondCounterHiRes();
    const double msPerPosition = std::isfinite (samplesPerSecond) && samplesPerSecond > 0.0 ? 1000.0 / samplesPerSecond : 0.0;

    for (const auto metadata : buffer)
        push (metadata.data, metadata.numBytes, start + metadata.samplePosition * msPerPosition);
}

void JuceMidiOutputDevice::startBackgroundThread()
{
    startThread();
}

void JuceMidiOutputDevice::stopBackgroundThread()
{
    stopThread (2000);
}

bool JuceMidiOutputDevice::push (const juce::uint8* bytes, int size, double dueMs)
{
    const Header header { dueMs, size };
    const int needed = (int) sizeof (Header) + size;

    if (size <= 0)
        return false;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToWrite (needed, start1, size1, start2, size2);

    if (size1 + size2 < needed)
        return false;

    // Header and bytes are published together, so the reader never sees one without the other.
    const auto copyAt = [&] (int offset, const void* source, int count)
    {
        const auto* from = static_cast<const juce::uint8*> (source);

        for (int i = 0; i < count; ++i)
        {
            const int at = offset + i;
            ring[at < size1 ? start1 + at : start2 + at - size1] = from[i];
        }
    };

    copyAt (0, &header, (int) sizeof (Header));
    copyAt ((int) sizeof (Header), bytes, size);
    fifo.finishedWrite (needed);
    return true;
}

void JuceMidiOutputDevice::readRing (void* destination, int size)
{
    const auto scope = fifo.read (size);
    auto* to = static_cast<juce::uint8*> (destination);

    if (scope.blockSize1 > 0)
        std::copy (ring.get() + scope.startIndex1, ring.get() + scope.startIndex1 + scope.blockSize1, to);

    if (scope.blockSize2 > 0)
        std::copy (ring.get() + scope.startIndex2, ring.get() + scope.startIndex2 + scope.blockSize2, to + scope.blockSize1);
}

void JuceMidiOutputDevice::takeQueued()
{
    // A visible header always has its bytes behind it (see push).
    while (fifo.getNumReady() >= (int) sizeof (Header))
    {
        Header header {};
        readRing (&header, (int) sizeof (Header));

        juce::HeapBlock<juce::uint8> bytes ((size_t) header.size);
        readRing (bytes.get(), header.size);

        Pending entry { header.dueMs, juce::MidiMessage (bytes.get(), header.size) };
        const auto later = std::upper_bound (pending.begin(), pending.end(), entry.dueMs,
                                             [] (double due, const Pending& p) { return due < p.dueMs; });
        pending.insert (later, std::move (entry));
    }
}

void JuceMidiOutputDevice::sendDue()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    auto firstLater = pending.begin();

    while (firstLater != pending.end() && firstLater->dueMs <= now)
        ++firstLater;

    {
        const juce::ScopedLock sl (outputLock);

        for (auto it = pending.begin(); it != firstLater; ++it)
            output->sendMessageNow (it->message);
    }

    pending.erase (pending.begin(), firstLater);
}

void JuceMidiOutputDevice::run()
{
    while (! threadShouldExit())
    {
        takeQueued();
        sendDue();
        wait (1);
    }

    pending.clear();
}
