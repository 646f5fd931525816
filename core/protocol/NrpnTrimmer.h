#pragma once

#include <juce_core/juce_core.h>

#include <array>

#include "NrpnForm.h"

/** What the synthesizer last received of the NRPN form, per MIDI channel, so that a form
    leaves out what the synthesizer already has.

    It must see the forms in the order they reach the wire, and hear of every form that did not:
    the wire thread owns it, asks it for each form as the form starts, and makes it forget a
    channel whose synthesizer may no longer have what was sent (a write the port refused, a new
    program). */
class NrpnTrimmer
{
public:
    /** The largest form: controllers 99, 98, 6 and 38. */
    static constexpr int largestFormBytes = NrpnForm::largestFormBytes;

    /** Writes the controller messages that bring `channel` (1 .. 16) to `value` of `nrpn` into
        `out` and returns their byte count (0 when the synthesizer has it already). `fullForm`
        sends all four whatever it has. Then remembers what the synthesizer has. */
    int form (int channel, int nrpn, int value, bool fullForm, juce::uint8* out);

    /** The next form on `channel` is whole. */
    void forget (int channel);
    void forgetAll();

    /** The NRPN number and the two value bytes the synthesizer last received on a channel. */
    struct Received
    {
        int lastNrpn = -1;      // none yet: the first form is always whole
        int lastValueMsb = 0;
        int lastValueLsb = 0;
    };

    /** What was sent per channel; the channel's slot is its number less one. Wire thread only. */
    const Received& received (int channel) const { return channels[(size_t) channelSlot (channel)]; }

private:

    enum class Trim { full, msbAndLsb, lsbOnly, nothing };

    static Trim trimFor (const Received& received, int nrpn, int value, bool fullForm);
    static int channelSlot (int channel) { return juce::jlimit (1, 16, channel) - 1; }

    std::array<Received, 16> channels {};
};
