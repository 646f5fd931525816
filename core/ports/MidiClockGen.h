#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Turns the host's transport into MIDI clock (F8), stop (FC), continue (FB) and song position
    pointer (F2) messages for the synthesizer. Start (FA) is never sent: playback always resumes
    with a song position followed by continue on the next sixteenth-note boundary.

    Audio thread only, under the processor's clock lock. Nothing here allocates: the four
    messages are made once and are short enough to live inside juce::MidiMessage itself.
*/
class MidiClockGen
{
public:
    static constexpr double secondsPerMinute = 60.0;
    static constexpr double clocksPerQuarter = 24.0;
    static constexpr double sixteenthsPerQuarter = 4.0;
    static constexpr double quartersPerSixteenth = 0.25;
    static constexpr double roundingThreshold = 0.5;

    static constexpr juce::uint8 continueDue = 2;
    static constexpr juce::uint8 loopEndHandled = 1;

    MidiClockGen();

    /** Appends the messages for one block of `numSamples` samples; positions are within the
        block. Does nothing without a buffer. */
    void process (const juce::AudioPlayHead::CurrentPositionInfo& position, juce::MidiBuffer* out,
                  int numSamples, double sampleRate);

    /** Appends the song position pointer for `ppq` (rounded up to a sixteenth) at position 0. */
    void sendSongPosition (double ppq, juce::MidiBuffer& out);

    /** Nearest whole number, a tie going to the even neighbour. */
    static double roundHalfEven (double value);
    /** The ceiling when the fractional part is 0.5 or more, else the floor. */
    static double roundHalfUp (double value);
    /** Sixteenth notes from song position 0 to `ppq`, rounded up, as the 14 bits the wire holds. */
    static int songPositionFor (double ppq);

    bool enabled = true;
    bool wasPlaying = false;
    double lastPpq = -999.0;
    double toleranceSeconds = 0.001;
    double startPpq = 0.0;
    bool restartAtLoop = true;
    juce::uint8 pending = 0;
    juce::MidiMessage clockMsg;
    juce::MidiMessage continueMsg;
    juce::MidiMessage stopMsg;
    juce::MidiMessage songPosMsg;

private:
    struct BlockTiming
    {
        double beatsPerSample = 0.0;
        double samplesPerClock = 0.0;   // 0 when this tempo gives no ticks
        double firstClockPhase = 0.0;   // (blockStart mod samplesPerClock), 0 .. samplesPerClock - 1
    };

    static BlockTiming timingFor (double bpm, double ppq, double sampleRate);
    bool hasJumped (double expected, const BlockTiming& timing, double sampleRate) const;
    void handleStopped (double expected, bool jumped, juce::MidiBuffer& out);
    void handleRunningStart (double expected, bool jumped, juce::MidiBuffer& out);
    void handleRunningJump (double expected, juce::MidiBuffer& out);
    void checkLoopEnd (const juce::AudioPlayHead::CurrentPositionInfo& position, double samplesPerClock,
                       double sampleRate, int sample, juce::MidiBuffer& out);
};
