/*
 * Turns fuzzer bytes into a transport: a flag byte decides which fields are present, and those
 * fields then take their own bytes in a fixed order. getPosition hands out the stored result until
 * the next readFrom.
 */
#include "FuzzPlayHead.h"

#include <cstring>

double FuzzPlayHead::takeDouble (FuzzInput& input)
{
    // One byte picks a plain value most of the time; otherwise eight raw bytes, so every bit
    // pattern (huge, tiny, negative, NaN, infinite) can be reached.
    const int choice = input.takeByte();

    // Covers -30 to 119.25 in steps of 0.75: (0 - 40) * 0.75 = -30 and (199 - 40) * 0.75 = 119.25.
    if (choice < 200)
        return (choice - 40) * 0.75;

    const auto bytes = input.takeBytes (sizeof (double));
    double value = 0.0;

    if (bytes.size() == (int) sizeof (double))
        std::memcpy (&value, bytes.getRawDataPointer(), sizeof (double));

    return value;
}

void FuzzPlayHead::readFrom (FuzzInput& input)
{
    const int flags = input.takeByte();
    answers = (flags & 0x80) == 0;
    // Starts from an empty position, so a field whose flag is clear is absent, not left over from
    // the previous block.
    position = PositionInfo();
    position.setIsPlaying ((flags & 1) != 0);
    position.setIsRecording ((flags & 2) != 0);
    position.setIsLooping ((flags & 4) != 0);

    if ((flags & 8) != 0)
        position.setBpm (takeDouble (input) * 4.0);

    if ((flags & 16) != 0)
        position.setPpqPosition (takeDouble (input));

    // Braces evaluate left to right, so the first loop point takes its bytes before the second.
    if ((flags & 32) != 0)
        position.setLoopPoints (juce::AudioPlayHead::LoopPoints { takeDouble (input), takeDouble (input) });

    if ((flags & 64) != 0)
        position.setTimeSignature (juce::AudioPlayHead::TimeSignature { input.takeByte() - 1, input.takeByte() - 1 });
}

juce::Optional<juce::AudioPlayHead::PositionInfo> FuzzPlayHead::getPosition() const
{
    if (! answers)
        return {};

    return position;
}
