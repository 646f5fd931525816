/*
 * Hands out the fuzzer's bytes front to back through one position that only moves forward, so the
 * order of the take calls decides what each byte means.
 */
#include "FuzzInput.h"

#include "FuzzSupport.h"

FuzzInput::FuzzInput (const std::uint8_t* bytes, std::size_t count)
    : data (bytes), size (count)
{
}

int FuzzInput::takeByte()
{
    return isExhausted() ? 0 : data[position++];
}

juce::Array<juce::uint8> FuzzInput::takeBytes (std::size_t count)
{
    // Cut to what is left: asking for 8 with 3 remaining gives 3.
    const auto taken = std::min (count, remaining());
    auto bytes = exactArray (data + position, (int) taken);
    position += taken;
    return bytes;
}

juce::Array<juce::uint8> FuzzInput::takeRest()
{
    return takeBytes (remaining());
}
