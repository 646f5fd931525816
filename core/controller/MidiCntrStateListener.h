#pragma once

class MidiCntrState;

/** Told that the controller has queued events.

    Called on the message thread, for events posted there, with the controller's lock held; an
    implementation only schedules work. Events posted on the audio thread or a host thread call
    no listener: they only wait in the controller's queue, and a listener that must follow them
    watches the queue from the message thread (EventQueueWatcher). */
class MidiCntrStateListener
{
public:
    virtual ~MidiCntrStateListener() = default;
    virtual void midiCntrStateChanged (MidiCntrState* state) = 0;
};
