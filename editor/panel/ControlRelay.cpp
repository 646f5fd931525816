/*
 * Sorts a control's report by its `changeKind` into gesture begin, gesture end and value change on
 * the controller, keeping each value change in the order show first, relay second.
 */
#include "ControlRelay.h"

#include "core/controller/MidiCntrState.h"
#include "editor/controls/PuxCont.h"

bool ControlRelay::relay (MidiCntrState& controller, PuxCont& control, const std::function<void()>& show)
{
    const int i = control.paramIndex;

    switch (control.changeKind)
    {
        case PuxCont::valueRequested:
            showAndRelay (controller, control, show);
            return true;

        case PuxCont::toggled:
            // The gesture stays open after the value is relayed; a later `gestureEnd` report
            // closes it.
            controller.relays.beginGesture (i);
            showAndRelay (controller, control, show);
            return true;

        case PuxCont::wheelStep:
            relayAsOneGesture (controller, control, show);
            return true;

        case PuxCont::gestureEnd:
            controller.relays.endGesture (i);
            return true;

        case PuxCont::gestureBegin:
            controller.relays.beginGesture (i);
            return true;

        // Nothing has been shown or relayed at this point, so the panel can answer the report from
        // a clean start.
        default:
            return false;
    }
}

void ControlRelay::relayAsOneGesture (MidiCntrState& controller, PuxCont& control, const std::function<void()>& show)
{
    controller.relays.beginGesture (control.paramIndex);
    showAndRelay (controller, control, show);
    controller.relays.endGesture (control.paramIndex);
}

void ControlRelay::showAndRelay (MidiCntrState& controller, PuxCont& control, const std::function<void()>& show)
{
    // Must come first: `show` is what puts the requested value into `control.value`, which is read
    // below.
    show();

    // The value relayed is the control's own after clamping, not the raw request.
    controller.changeParameter (control.paramIndex, control.value, false, true, false);
}
