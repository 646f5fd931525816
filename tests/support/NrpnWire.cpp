/*
 * Checks and decodes recorded MIDI controller messages. One shared test recognises a controller by
 * number on any channel; the search for cut forms adds the same-channel rule itself, while
 * counting and decoding ignore channels.
 */
#include "NrpnWire.h"

namespace
{
bool isController (const std::vector<juce::uint8>& message, int number)
{
    return message.size() == 3 && (message[0] & 0xF0) == 0xB0 && message[1] == number;
}
}

int NrpnWire::firstCutForm (const Messages& wire)
{
    // Message i is controller `number` on the channel of message i - 1.
    const auto follows = [&wire] (size_t i, int number) {
        return i < wire.size() && isController (wire[i], number) && wire[i][0] == wire[i - 1][0];
    };

    for (size_t i = 0; i < wire.size(); ++i)
    {
        // A form that breaks off later is still reported at its 99: for 99, 98, 6 and no 38 the
        // result is 0, not 2.
        if (isController (wire[i], 99) && ! (follows (i + 1, 98) && follows (i + 2, 6) && follows (i + 3, 38)))
            return (int) i;

        if (isController (wire[i], 6) && ! follows (i + 1, 38))
            return (int) i;

        if (isController (wire[i], 98) && (i == 0 || ! isController (wire[i - 1], 99)))
            return (int) i;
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
    // These carry over between messages, so a lone 38 pairs with the last number and upper value
    // seen. After 99=1, 98=2, 6=3, a 38 of 4 gives (130, 388).
    int numberMsb = 0, numberLsb = 0, valueMsb = 0;

    for (const auto& message : wire)
    {
        if (isController (message, 99))
            numberMsb = message[2];
        else if (isController (message, 98))
            numberLsb = message[2];
        else if (isController (message, 6))
            valueMsb = message[2];
        else if (isController (message, 38))
            result.emplace_back (numberMsb * 128 + numberLsb, valueMsb * 128 + message[2]);
    }

    return result;
}
