#pragma once

class MidiCntrState;

/** Told that the controller has queued events. Called on whichever thread posted them, with the
    controller's lock held, so an implementation only schedules work for the message thread. */
class MidiCntrStateListener
{
public:
    virtual ~MidiCntrStateListener() = default;
    virtual void midiCntrStateChanged (MidiCntrState* state) = 0;
};
