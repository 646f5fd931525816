#pragma once

#include <functional>

class MidiCntrState;
class PuxCont;

/** How a panel hands a parameter control's report on to the controller: a toggle opens a
    gesture, a wheel step is a gesture of its own, and a new value is shown and relayed inside
    whichever gesture is open. The panels that hold parameter controls share it. */
class ControlRelay
{
public:
    /** Handles `control`'s report for the controller; `show` displays the control's requested
        value before it is relayed. Returns false for a report that is the panel's own to answer
        (a value menu, a right press, ...). */
    static bool relay (MidiCntrState& controller, PuxCont& control, const std::function<void()>& show);

    /** Shows and relays the control's requested value as a gesture of its own, as a wheel step
        or a choice from a value menu is. */
    static void relayAsOneGesture (MidiCntrState& controller, PuxCont& control, const std::function<void()>& show);

private:
    static void showAndRelay (MidiCntrState& controller, PuxCont& control, const std::function<void()>& show);
};
