/*
 * Turns a parameter change into controller messages, leaving out the parts that match what was
 * last written for that channel. form asks trimFor how much is needed, writes it and updates the
 * channel's record, which the forget methods reset.
 */
#include "NrpnTrimmer.h"

NrpnTrimmer::Trim NrpnTrimmer::trimFor (const Received& received, int nrpn, int value, bool fullForm)
{
    if (fullForm || nrpn != received.nrpn)
        return Trim::full;

    if (((value >> 7) & 0x7F) != received.valueMsb)
        return Trim::msbAndLsb;

    if ((value & 0x7F) != received.valueLsb)
        return Trim::lsbOnly;

    return Trim::nothing;
}

// Returns the bytes written, from 0 to 12, so out needs room for 12. After value 300 (2 and 44),
// 301 on the same number writes just controller 38 with 45.
int NrpnTrimmer::form (int channel, int nrpn, int value, bool fullForm, juce::uint8* out)
{
    auto& received = channels[(size_t) channelSlot (channel)];
    const auto status = (juce::uint8) (0xB0 + channelSlot (channel));
    const int valueMsb = (value >> 7) & 0x7F, valueLsb = value & 0x7F;
    const auto trim = trimFor (received, nrpn, value, fullForm);
    int written = 0;

    const auto controller = [&] (int number, int data)
    {
        out[written++] = status;
        out[written++] = (juce::uint8) number;
        out[written++] = (juce::uint8) data;
    };

    if (trim == Trim::nothing)
        return 0;

    if (trim == Trim::full)
    {
        controller (99, (nrpn >> 7) & 0x7F);
        controller (98, nrpn & 0x7F);
        received.nrpn = nrpn;
    }

    if (trim == Trim::full || trim == Trim::msbAndLsb)
    {
        controller (6, valueMsb);
        received.valueMsb = valueMsb;
    }

    controller (38, valueLsb);
    received.valueLsb = valueLsb;
    return written;
}

void NrpnTrimmer::forget (int channel)
{
    channels[(size_t) channelSlot (channel)] = Received();
}

void NrpnTrimmer::forgetAll()
{
    channels.fill (Received());
}
