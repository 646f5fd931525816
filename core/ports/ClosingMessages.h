#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** What an output writes when it closes, so that the synthesizer is left silent and out of
    SysEx reception whatever was under way, in a bounded number of bytes:
    1. the end of a SysEx under way: its next data bytes (at most three) and F7, so that no piece
       is shorter than four bytes;
    2. a note off for every note sounding at the far end, channel by channel; a channel whose
       note offs would not fit in the bound gets all-notes-off (controller 123) instead, the
       channels with the most notes first;
    3. the sustain pedal up (controller 64, value 0) on every channel where it was left down.
    Plain data, wire thread only; `plan` allocates nothing once the object is made. */
class ClosingMessages
{
public:
    /** The most a close writes: about 115 ms of cable. Enough for every channel's pedal and
        all-notes-off (96 bytes) and an ending piece, whatever sounds. */
    static constexpr int defaultBoundBytes = 360;

    explicit ClosingMessages (int boundBytes = defaultBoundBytes);

    /** Plans the close. `sounding` holds, per channel and note (WireMessage::noteKeyOf), how
        many notes sound; `pedalDown` the channels whose pedal is down; `sysExRest` the bytes of
        a SysEx under way not yet written (none: null or 0). */
    void plan (const std::vector<int>& sounding, const std::array<bool, 16>& pedalDown,
               const juce::uint8* sysExRest, int restSize);

    /** The next message to write; false when all are written. */
    bool next (const juce::uint8*& bytes, int& size) const;
    /** The message `next` gave is done with. */
    void advance();
    bool isDone() const { return position >= messages; }
    void clear();

    /** How many channels got all-notes-off instead of their note offs in the last plan. */
    int channelsCutShort() const { return cutShort; }
    int plannedBytes() const { return (int) bytes.size(); }

private:
    void add (const juce::uint8* message, int size);

    const int bound;
    std::vector<juce::uint8> bytes;
    std::vector<int> starts;   // where each message begins in `bytes`; one past the last at the end
    int messages = 0;
    int position = 0;
    int cutShort = 0;
};
