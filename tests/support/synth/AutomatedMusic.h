#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

#include "tests/support/core/ports/SimulatedMidiPort.h"

/** A host playing to the synthesizer through the plug-in's output: MIDI clock at 120 beats per
    minute, sixteenth notes (each off half-way to the next), and some parameters automated in
    every audio block of 64 samples at 48 kHz. It remembers what it handed over and when it was
    due, and judges what reached the far end of the cable: nothing lost, every parameter at its
    last value, no value on another parameter, and how late notes and clock arrived.

    It hands its messages to whatever the test gives it (a simulated wire, the real plug-in). */
class AutomatedMusic
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 64;
    static constexpr double blockMs = blockSize * 1000.0 / sampleRate;

    struct Output
    {
        /** A clock tick or note, due at the given time. */
        std::function<void (const std::vector<juce::uint8>&, double dueMs)> timed;
        /** A parameter value (channel 1, NRPN, value), due at the given time. */
        std::function<void (int nrpn, int value, double dueMs)> parameter;
    };

    /** `automated` parameters take NRPN numbers 0 .. automated - 1; their values are due
        `delayMs` after their block; `notesPerSixteenth` notes start on every sixteenth. */
    AutomatedMusic (int automated, double delayMs = 0.0, int notesPerSixteenth = 1);

    /** Block `number`, which starts at `startMs`. */
    void playBlock (long number, double startMs, const Output& output);

    struct Figures
    {
        int ticksSent = 0, ticksArrived = 0;
        int noteOnsSent = 0, noteOnsArrived = 0, noteOffsArrived = 0;
        /** Notes still sounding at the end: a note on arrived, and no note off after it. */
        int notesHanging = 0;
        /** Values that arrived for an NRPN that was never given them. */
        int valuesMisapplied = 0;
        /** Automated parameters whose last value at the far end is not the last one set. */
        int lastValuesWrong = 0;
        std::vector<double> noteLatencyMs, tickLatencyMs;

        /** A percentile (0 .. 1) of a list of figures; 0 for an empty one. */
        static double percentile (std::vector<double> values, double fraction);
        /** How far each tick's latency lies from the median tick latency, in absolute value. */
        std::vector<double> tickJitterMs() const;
    };

    Figures judge (const std::vector<SimulatedMidiPort::Arrival>& arrived) const;

private:
    struct Due
    {
        std::vector<juce::uint8> bytes;
        double dueMs;
    };

    int automated;
    double delay;
    int notesPerSixteenth;
    std::vector<Due> ticks, noteOns;
    /** Per automated NRPN: every value it was given, and the last. */
    std::vector<std::vector<bool>> given;
    std::vector<int> lastGiven;
};
