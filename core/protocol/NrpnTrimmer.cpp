/*
 * Compares each NRPN value with what its channel last received and writes only the messages that
 * still differ, by way of NrpnForm, recording the new state as it goes.
 */
#include "NrpnTrimmer.h"

NrpnTrimmer::Trim NrpnTrimmer::trimFor (const Received& received, int nrpn, int value, bool fullForm)
{
    if (fullForm || nrpn != received.lastNrpn)
        return Trim::full;

    // A changed high byte resends the low one too, even if that is equal. Going from 127 to 128
    // turns the bytes 0 and 127 into 1 and 0.
    if (((value >> 7) & 0x7F) != received.lastValueMsb)
        return Trim::msbAndLsb;

    if ((value & 0x7F) != received.lastValueLsb)
        return Trim::lsbOnly;

    return Trim::nothing;
}

int NrpnTrimmer::form (int channel, int nrpn, int value, bool fullForm, juce::uint8* out)
{
    auto& received = channels[(size_t) channelSlot (channel)];
    const auto trim = trimFor (received, nrpn, value, fullForm);

    if (trim == Trim::nothing)
        return 0;

    if (trim == Trim::full)
        received.lastNrpn = nrpn;

    if (trim != Trim::lsbOnly)
        received.lastValueMsb = (value >> 7) & 0x7F;

    received.lastValueLsb = value & 0x7F;

    const auto extent = trim == Trim::full ? NrpnForm::Extent::whole
                      : trim == Trim::msbAndLsb ? NrpnForm::Extent::value
                                                : NrpnForm::Extent::valueLsb;
    return NrpnForm::write (channel, nrpn, value, extent, out);
}

void NrpnTrimmer::forget (int channel)
{
    channels[(size_t) channelSlot (channel)] = Received();
}

void NrpnTrimmer::forgetAll()
{
    channels.fill (Received());
}
