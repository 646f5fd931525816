#pragma once

/** An open MIDI input. It delivers to the callback it was opened with, on its own thread,
    between start and stop; once stop (or the destructor) returns it delivers nothing more. */
class MidiInputDevice
{
public:
    virtual ~MidiInputDevice() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};
