#include "ClosingMessages.h"

#include "WireMessage.h"

#include <algorithm>

namespace
{
constexpr int shortBytes = 3;
constexpr int channels = 16;
/** The shortest piece a device that takes a SysEx in pieces may be given. */
constexpr int shortestPiece = 4;
}

ClosingMessages::ClosingMessages (int boundBytes)
    : bound (std::max (boundBytes, 2 * channels * shortBytes + shortestPiece))
{
    // Every note off fits even when the bound is passed by: nothing below grows.
    bytes.reserve ((size_t) (bound + WireMessage::noteKeys * shortBytes));
    starts.reserve ((size_t) (WireMessage::noteKeys + 2 * channels + 2));
    clear();
}

void ClosingMessages::clear()
{
    bytes.clear();
    starts.assign (1, 0);
    messages = 0;
    position = 0;
    cutShort = 0;
}

void ClosingMessages::add (const juce::uint8* message, int size)
{
    bytes.insert (bytes.end(), message, message + size);
    starts.push_back ((int) bytes.size());
    ++messages;
}

void ClosingMessages::plan (const std::vector<int>& sounding, const std::array<bool, 16>& pedalDown,
                            const juce::uint8* sysExRest, int restSize)
{
    clear();

    if (sysExRest != nullptr && restSize > 0)
    {
        // The rest itself when it is short; otherwise a few of its data bytes and the end.
        juce::uint8 ending[shortestPiece] {};
        int size = 0;

        if (restSize <= shortestPiece)
        {
            size = restSize;
            std::copy (sysExRest, sysExRest + restSize, ending);
        }
        else
        {
            for (; size < shortestPiece - 1 && sysExRest[size] < 0x80; ++size)
                ending[size] = sysExRest[size];

            ending[size++] = 0xF7;
        }

        add (ending, size);
    }

    std::array<int, channels> notes {};

    for (int key = 0; key < WireMessage::noteKeys && key < (int) sounding.size(); ++key)
        notes[(size_t) (key / 128)] += sounding[(size_t) key] > 0 ? 1 : 0;

    const int pedals = (int) std::count (pedalDown.begin(), pedalDown.end(), true);
    int total = (int) bytes.size() + pedals * shortBytes;

    for (const int n : notes)
        total += n * shortBytes;

    // Where the note offs do not fit, all-notes-off does their work in three bytes: the
    // channels with the most notes first, so that as many notes as possible get their own end.
    std::array<bool, channels> allOff {};

    while (total > bound)
    {
        int most = -1;

        for (int c = 0; c < channels; ++c)
            if (! allOff[(size_t) c] && notes[(size_t) c] > 1 && (most < 0 || notes[(size_t) c] > notes[(size_t) most]))
                most = c;

        if (most < 0)
            break;

        allOff[(size_t) most] = true;
        total -= (notes[(size_t) most] - 1) * shortBytes;
        ++cutShort;
    }

    for (int c = 0; c < channels; ++c)
    {
        if (allOff[(size_t) c])
        {
            const juce::uint8 message[] = { (juce::uint8) (0xB0 + c), 123, 0 };
            add (message, shortBytes);
            continue;
        }

        for (int note = 0; note < 128; ++note)
        {
            const auto key = (size_t) (c * 128 + note);

            if (key < sounding.size() && sounding[key] > 0)
            {
                const juce::uint8 message[] = { (juce::uint8) (0x80 + c), (juce::uint8) note, 0 };
                add (message, shortBytes);
            }
        }
    }

    // A held pedal keeps every ended note sounding; all-notes-off does not lift it.
    for (int c = 0; c < channels; ++c)
    {
        if (pedalDown[(size_t) c])
        {
            const juce::uint8 message[] = { (juce::uint8) (0xB0 + c), 64, 0 };
            add (message, shortBytes);
        }
    }
}

bool ClosingMessages::next (const juce::uint8*& message, int& size) const
{
    if (isDone())
        return false;

    message = bytes.data() + starts[(size_t) position];
    size = starts[(size_t) position + 1] - starts[(size_t) position];
    return true;
}

void ClosingMessages::advance()
{
    if (! isDone())
        ++position;
}
