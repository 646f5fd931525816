#include "MidiClockGen.h"

#include <cmath>

namespace
{
// Ticks are counted in whole samples. A tempo so slow that one clock period is longer than
// this (about eight months at 48 kHz) gives no ticks; an integer could not even hold it.
constexpr double longestClockPeriod = 1099511627776.0;   // 2^40 samples
}

MidiClockGen::MidiClockGen()
    : clockMsg (0xF8),
      continueMsg (0xFB),
      stopMsg (0xFC),
      songPosMsg (0xF2, 0, 0)
{
}

//==================================================================================================
double MidiClockGen::roundHalfEven (double value)
{
    const double lower = std::floor (value);
    const double fraction = value - lower;

    if (fraction > roundingThreshold)
        return lower + 1.0;

    if (fraction < roundingThreshold)
        return lower;

    return std::fmod (lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

double MidiClockGen::roundHalfUp (double value)
{
    const double lower = std::floor (value);
    return value - lower >= roundingThreshold ? lower + 1.0 : lower;
}

int MidiClockGen::songPositionFor (double ppq)
{
    const double sixteenths = std::ceil (sixteenthsPerQuarter * ppq);

    if (! std::isfinite (sixteenths))
        return 0;

    // The wire holds 14 bits. Wrapping (rather than clamping) keeps a count-in before bar 1 on
    // the same step within the synthesizer's 16-step sequence, as plain masking would.
    constexpr double range = 16384.0;
    double wrapped = std::fmod (sixteenths, range);

    if (wrapped < 0.0)
        wrapped += range;

    return (int) wrapped;
}

void MidiClockGen::sendSongPosition (double ppq, juce::MidiBuffer& out)
{
    const int v = songPositionFor (ppq);

    // A three-byte message lives inside juce::MidiMessage itself, so this assignment never
    // touches the heap.
    songPosMsg = juce::MidiMessage (0xF2, v & 0x7F, (v >> 7) & 0x7F);
    out.addEvent (songPosMsg, 0);
}

//==================================================================================================
MidiClockGen::BlockTiming MidiClockGen::timingFor (double bpm, double ppq, double sampleRate)
{
    BlockTiming timing;
    timing.beatsPerSample = bpm / secondsPerMinute / sampleRate;

    if (! (bpm > 0.0))
        return timing;

    const double samplesPerClock = roundHalfEven (sampleRate * secondsPerMinute / (bpm * clocksPerQuarter));
    const double blockStart = roundHalfUp (secondsPerMinute / bpm * ppq * sampleRate);

    if (! (samplesPerClock >= 1.0) || ! (samplesPerClock <= longestClockPeriod) || ! std::isfinite (blockStart))
        return timing;

    // The ticks sit on a fixed grid counted from song position 0; only the block's phase on that
    // grid matters, and fmod is exact, so even far-away positions land on the right sample.
    double phase = std::fmod (blockStart, samplesPerClock);

    if (phase < 0.0)
        phase += samplesPerClock;

    timing.samplesPerClock = samplesPerClock;
    timing.firstClockPhase = phase;
    return timing;
}

bool MidiClockGen::hasJumped (double expected, const BlockTiming& timing, double sampleRate) const
{
    const double tolerance = std::abs (sampleRate * toleranceSeconds * timing.beatsPerSample);
    return expected < lastPpq - tolerance || expected > lastPpq + tolerance;
}

void MidiClockGen::handleStopped (double expected, bool jumped, juce::MidiBuffer& out)
{
    if (wasPlaying || jumped)
    {
        out.addEvent (stopMsg, 0);
        sendSongPosition (expected, out);
    }

    lastPpq = expected;
    pending = continueDue;
    wasPlaying = false;
}

void MidiClockGen::handleRunningStart (double expected, bool jumped, juce::MidiBuffer& out)
{
    startPpq = std::ceil (sixteenthsPerQuarter * expected) * quartersPerSixteenth;

    if (jumped)
        sendSongPosition (startPpq, out);
}

void MidiClockGen::handleRunningJump (double expected, juce::MidiBuffer& out)
{
    startPpq = std::ceil (sixteenthsPerQuarter * expected) * quartersPerSixteenth;

    if (pending == 0)
    {
        out.addEvent (stopMsg, 0);
        sendSongPosition (expected, out);
        pending = continueDue;
    }
    else if (restartAtLoop)
    {
        sendSongPosition (expected, out);
        pending = continueDue;
    }
    else
    {
        pending = 0;
    }
}

void MidiClockGen::checkLoopEnd (const juce::AudioPlayHead::CurrentPositionInfo& position,
                                 double samplesPerClock, double sampleRate, int sample, juce::MidiBuffer& out)
{
    // Without a usable tempo there is no clock period to measure the distance to the loop end by.
    if (! position.isLooping || position.ppqLoopStart == position.ppqLoopEnd || samplesPerClock < 1.0)
        return;

    if ((pending & loopEndHandled) != 0)
        return;

    const double toEnd = roundHalfUp (secondsPerMinute / position.bpm
                                      * std::abs (position.ppqLoopEnd - lastPpq) * sampleRate);

    if (toEnd <= samplesPerClock)
    {
        if (restartAtLoop)
            out.addEvent (stopMsg, sample);

        pending = (juce::uint8) (pending | loopEndHandled);
    }
}

void MidiClockGen::process (const juce::AudioPlayHead::CurrentPositionInfo& position, juce::MidiBuffer* out,
                            int numSamples, double sampleRate)
{
    if (out == nullptr || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return;

    const double expected = position.ppqPosition;
    const auto timing = timingFor (position.bpm, expected, sampleRate);
    const bool jumped = hasJumped (expected, timing, sampleRate);

    if (! position.isPlaying && ! position.isRecording)
    {
        handleStopped (expected, jumped, *out);
        return;
    }

    if (! wasPlaying)
        handleRunningStart (expected, jumped, *out);
    else if (jumped)
        handleRunningJump (expected, *out);

    const auto clockPeriod = (juce::int64) timing.samplesPerClock;
    const auto phase = (juce::int64) timing.firstClockPhase;

    for (int i = 0; i < numSamples; ++i)
    {
        lastPpq = expected + i * timing.beatsPerSample;

        if (lastPpq >= startPpq)
        {
            if ((pending & continueDue) != 0)
            {
                out->addEvent (continueMsg, i);
                pending = (juce::uint8) (pending & ~continueDue);
            }

            checkLoopEnd (position, timing.samplesPerClock, sampleRate, i, *out);
        }

        if (enabled && clockPeriod > 0 && (phase + i) % clockPeriod == 0)
            out->addEvent (clockMsg, i);
    }

    wasPlaying = true;
}
