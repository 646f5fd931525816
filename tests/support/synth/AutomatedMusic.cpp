/*
 * Generates music block by block from arithmetic alone and later compares it with what arrived.
 * playBlock() hands out clock ticks, notes and parameter values, recording ticks and note ons with
 * their due times and which values each parameter was given. judge() reads those records against
 * the arrivals, so it comes after the blocks have been played. Blocks are played in rising order,
 * because the matching relies on due times that only grow.
 */
#include "AutomatedMusic.h"

#include "NrpnWire.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
constexpr long samplesPerTick = 1000;        // 120 beats a minute, 24 ticks a beat, at 48 kHz
// Six ticks of 1000 samples, or 125 ms.
constexpr long samplesPerSixteenth = 6000;
// Values run from 0 to 199, and each parameter has one flag per value in given.
constexpr int valueRange = 200;

int noteOf (long sixteenth, int voice)
{
    // Sixteenth 3, voice 1 gives key (1 + 21) % 128 = 22. As 7 and 128 share no factor, one voice
    // passes through all 128 keys, 16 seconds, before a key returns.
    return (int) ((voice + sixteenth * 7) % 128);
}

int valueOf (long block, int parameter)
{
    // Block 30, parameter 2 gives (210 + 26) % 200 = 36. A parameter takes 200 different values in
    // 200 blocks, so a stale value shows up as a wrong one.
    return (int) ((block * 7 + parameter * 13) % valueRange);
}
}

AutomatedMusic::AutomatedMusic (int automatedParameters, double delayMs, int voices)
    : automated (automatedParameters),
      delay (delayMs),
      notesPerSixteenth (voices),
      given ((size_t) automatedParameters, std::vector<bool> ((size_t) valueRange, false)),
      lastGiven ((size_t) automatedParameters, -1)
{
}

void AutomatedMusic::playBlock (long number, double startMs, const Output& output)
{
    // Samples are counted from the start of the music, so beats fall wherever they should inside a
    // block: the tick at sample 1000 lies in block 15, 40 samples after its start at 960.
    const long first = number * blockSize;

    for (long s = first; s < first + blockSize; ++s)
    {
        const double due = startMs + (double) (s - first) * 1000.0 / sampleRate;

        if (s % samplesPerTick == 0)
        {
            ticks.push_back ({ { 0xF8 }, due });
            output.timed ({ 0xF8 }, due);
        }

        const long sixteenth = s / samplesPerSixteenth;
        const long phase = s % samplesPerSixteenth;

        // Notes go out at phase 0 and are released at phase 3000, 62.5 ms later. Both lie in the
        // same sixteenth, so the release computes the same key.
        for (int voice = 0; voice < notesPerSixteenth && (phase == 0 || phase == samplesPerSixteenth / 2); ++voice)
        {
            const auto note = (juce::uint8) noteOf (sixteenth, voice);
            const std::vector<juce::uint8> bytes { (juce::uint8) (phase == 0 ? 0x90 : 0x80), note, (juce::uint8) (phase == 0 ? 100 : 0) };

            if (phase == 0)
                noteOns.push_back ({ bytes, due });

            output.timed (bytes, due);
        }
    }

    for (int i = 0; i < automated; ++i)
    {
        const int value = valueOf (number, i);
        given[(size_t) i][(size_t) value] = true;
        lastGiven[(size_t) i] = value;
        output.parameter (i, value, startMs + delay);
    }
}

AutomatedMusic::Figures AutomatedMusic::judge (const std::vector<SimulatedMidiPort::Arrival>& arrived) const
{
    Figures f;
    f.ticksSent = (int) ticks.size();
    f.noteOnsSent = (int) noteOns.size();

    std::map<int, std::vector<double>> dueOfKey;

    for (const auto& on : noteOns)
        dueOfKey[on.bytes[1]].push_back (on.dueMs);

    std::vector<bool> sounding (128, false);
    NrpnWire::Messages wire;

    for (const auto& a : arrived)
    {
        wire.push_back (a.bytes);

        if (a.bytes.size() == 1 && a.bytes[0] == 0xF8)
        {
            // Ticks are all alike, so the nth to arrive is matched with the nth sent; surplus ones
            // are counted but give no latency.
            if (f.ticksArrived < (int) ticks.size())
                f.tickLatencyMs.push_back (a.arrivedMs - ticks[(size_t) f.ticksArrived].dueMs);

            ++f.ticksArrived;
        }
        else if (a.bytes.size() == 3 && (a.bytes[0] & 0xF0) == 0x90 && a.bytes[2] > 0)
        {
            ++f.noteOnsArrived;
            sounding[a.bytes[1]] = true;
            const auto& dues = dueOfKey[a.bytes[1]];
            // Finds the latest time this key was due, up to the arrival. With dues at 0 and 16000
            // ms, an arrival at 16003 is 3 ms late. One that comes before the first due time gives
            // no latency.
            const auto after = std::upper_bound (dues.begin(), dues.end(), a.arrivedMs);

            if (after != dues.begin())
                f.noteLatencyMs.push_back (a.arrivedMs - *(after - 1));
        }
        else if (a.bytes.size() == 3 && (a.bytes[0] & 0xF0) == 0x80)
        {
            ++f.noteOffsArrived;
            sounding[a.bytes[1]] = false;
        }
    }

    f.notesHanging = (int) std::count (sounding.begin(), sounding.end(), true);

    // -1 marks a parameter with no value, as in lastGiven, so one never set and never heard counts
    // as right.
    std::vector<int> lastArrived ((size_t) automated, -1);

    for (const auto& applied : NrpnWire::appliedValues (wire))
    {
        // The range checks come before the lookup, which has cells only for automated parameters
        // and values below 200.
        const bool known = applied.channel == 1 && applied.nrpn < automated && applied.value < valueRange
                        && given[(size_t) applied.nrpn][(size_t) applied.value];

        if (! known)
            ++f.valuesMisapplied;
        else
            lastArrived[(size_t) applied.nrpn] = applied.value;
    }

    for (int i = 0; i < automated; ++i)
        f.lastValuesWrong += lastArrived[(size_t) i] != lastGiven[(size_t) i] ? 1 : 0;

    return f;
}

double AutomatedMusic::Figures::percentile (std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    // Picks the nearest actual figure without interpolating: for four values, 0.5 gives 1.5,
    // rounded to index 2, the upper of the middle pair.
    const auto at = (size_t) std::lround (fraction * (double) (values.size() - 1));
    return values[std::min (at, values.size() - 1)];
}

std::vector<double> AutomatedMusic::Figures::tickJitterMs() const
{
    const double median = percentile (tickLatencyMs, 0.5);
    std::vector<double> jitter;

    // Latencies of 2, 3 and 7 have the median 3 and give 1, 0 and 4, so a constant delay adds no
    // jitter.
    for (const double latency : tickLatencyMs)
        jitter.push_back (std::abs (latency - median));

    return jitter;
}
