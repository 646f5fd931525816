/*
 * Reads back a recorded MIDI stream to judge the NRPN forms in it. One path checks the order of
 * controllers 99, 98, 6 and 38 and reports where a form breaks off; the other replays these
 * controllers through registers kept for each channel to get the numbers and values they set. No
 * state is kept between calls.
 */
#include "NrpnWire.h"

#include <array>

namespace
{
bool isController (const std::vector<juce::uint8>& message, int number)
{
    return message.size() == 3 && (message[0] & 0xF0) == 0xB0 && message[1] == number;
}

bool isRealTime (const std::vector<juce::uint8>& message)
{
    return message.size() == 1 && message[0] >= 0xF8;
}
}

// Real-time messages are taken out first, so a form with clock between its parts still counts as
// whole, while another kind of message in between cuts it. The result is an index into the full
// wire: for clock, 99, 98, 6 it is 1, where the 99 stands.
int NrpnWire::firstCutForm (const Messages& wire)
{
    // Where each message other than clock lies in the wire.
    std::vector<size_t> at;

    for (size_t i = 0; i < wire.size(); ++i)
        if (! isRealTime (wire[i]))
            at.push_back (i);

    // Message k is controller `number` on the channel of message k - 1.
    const auto follows = [&] (size_t k, int number) {
        return k < at.size() && isController (wire[at[k]], number) && wire[at[k]][0] == wire[at[k - 1]][0];
    };

    for (size_t k = 0; k < at.size(); ++k)
    {
        const auto& message = wire[at[k]];

        if (isController (message, 99) && ! (follows (k + 1, 98) && follows (k + 2, 6) && follows (k + 3, 38)))
            return (int) at[k];

        if (isController (message, 6) && ! follows (k + 1, 38))
            return (int) at[k];

        // The channel of the 99 needs no test here: had it differed, the check on that 99 would
        // have returned already.
        if (isController (message, 98) && (k == 0 || ! isController (wire[at[k - 1]], 99)))
            return (int) at[k];
    }

    return -1;
}

int NrpnWire::countControllers (const Messages& wire, int number)
{
    int count = 0;

    for (const auto& message : wire)
        count += isController (message, number) ? 1 : 0;

    return count;
}

std::vector<std::pair<int, int>> NrpnWire::values (const Messages& wire)
{
    std::vector<std::pair<int, int>> result;

    for (const auto& applied : appliedValues (wire))
        result.emplace_back (applied.nrpn, applied.value);

    return result;
}

// A 38 leaves the registers as they are, so a later 38 alone sets the same number again. 99 = 3,
// 98 = 4, 6 = 1 and 38 = 2 give number 388 and value 130.
std::vector<NrpnWire::Applied> NrpnWire::appliedValues (const Messages& wire)
{
    struct Registers
    {
        int numberMsb = 0, numberLsb = 0, valueMsb = 0;
    };

    std::array<Registers, 16> channels {};
    std::vector<Applied> result;

    for (const auto& message : wire)
    {
        if (message.size() != 3 || (message[0] & 0xF0) != 0xB0)
            continue;

        auto& r = channels[(size_t) (message[0] & 0x0F)];

        if (message[1] == 99)
            r.numberMsb = message[2];
        else if (message[1] == 98)
            r.numberLsb = message[2];
        else if (message[1] == 6)
            r.valueMsb = message[2];
        else if (message[1] == 38)
            result.push_back ({ (message[0] & 0x0F) + 1, r.numberMsb * 128 + r.numberLsb, r.valueMsb * 128 + message[2] });
    }

    return result;
}
