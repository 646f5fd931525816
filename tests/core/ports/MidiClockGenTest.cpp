/*
 * Feeds MidiClockGen made-up transport positions block by block and compares the MIDI bytes it
 * writes, and the samples they fall on, with worked-out values. The fixture keeps one generator
 * and one sample rate. A block goes through it into a fresh buffer, and a run of contiguous blocks
 * is put together on one timeline. The generator remembers the transport between blocks, so the
 * order of blocks matters: a stopped block has to come first if a later start is to send Continue.
 * Ticks are usually filtered out, so that the transport messages can be checked by index.
 */
#include <gtest/gtest.h>

#include "core/ports/MidiClockGen.h"

#include <vector>

namespace
{
using Bytes = std::vector<int>;

// One message read back from a buffer. The position counts samples from the start of the block, or
// from the start of the first block when it comes from play().
struct Sent
{
    int position;
    Bytes bytes;
};

// The one-byte real-time messages of MIDI. 0xFB is Continue, not Start (0xFA), so a receiver goes
// on from the song position instead of from the top.
const Bytes stop { 0xFC };
const Bytes resume { 0xFB };
const Bytes tick { 0xF8 };

// Song position counts sixteenths in 14 bits, low seven bits first: 33 gives 0x21, 0x00 and 160
// gives 0x20, 0x01. The masks make 16384 wrap to 0.
Bytes songPosition (int sixteenths)
{
    return { 0xF2, sixteenths & 0x7F, (sixteenths >> 7) & 0x7F };
}

// The reset has to come before the assignments. It also leaves looping off, so a test that wants a
// loop sets those fields itself.
juce::AudioPlayHead::CurrentPositionInfo at (double ppq, bool playing, double bpm = 120.0)
{
    juce::AudioPlayHead::CurrentPositionInfo position;
    position.resetToDefault();
    position.bpm = bpm;
    position.ppqPosition = ppq;
    position.isPlaying = playing;
    return position;
}

// A MidiBuffer keeps its events sorted by sample, and those on one sample in the order they were
// added. The indexes of the result therefore show the order of sending even where all positions
// are 0.
std::vector<Sent> contents (const juce::MidiBuffer& buffer)
{
    std::vector<Sent> sent;

    for (const auto event : buffer)
        sent.push_back ({ event.samplePosition, Bytes (event.data, event.data + event.numBytes) });

    return sent;
}

// Keeps the order of what remains, so the tests can index the transport messages without knowing
// how many ticks lie between them.
std::vector<Sent> without (const std::vector<Sent>& sent, const Bytes& unwanted)
{
    std::vector<Sent> kept;

    for (const auto& s : sent)
        if (s.bytes != unwanted)
            kept.push_back (s);

    return kept;
}

// Matches whole messages, so a song position is found only with exactly the same data bytes.
std::vector<int> positionsOf (const std::vector<Sent>& sent, const Bytes& wanted)
{
    std::vector<int> positions;

    for (const auto& s : sent)
        if (s.bytes == wanted)
            positions.push_back (s.position);

    return positions;
}

/** A generator driven block by block the way the processor drives it. */
struct MidiClockGenTest : ::testing::Test
{
    // The buffer is new for each block but the generator is not: the result holds this block's
    // messages only, and the generator carries its state into the next call.
    std::vector<Sent> run (const juce::AudioPlayHead::CurrentPositionInfo& position, int numSamples)
    {
        juce::MidiBuffer out;
        clock.process (position, &out, numSamples, rate);
        return contents (out);
    }

    // Quarter notes per sample: 120 bpm at 44100 Hz is 2 / 44100, so 22050 samples make one
    // quarter. It follows `rate`, which a test must therefore set before it plays.
    double beatsPerSample (double bpm = 120.0) const { return bpm / 60.0 / rate; }

    /** Plays `blocks` contiguous blocks from `ppq`; every message with its sample counted from
        the first block's first sample. */
    std::vector<Sent> play (double ppq, int blocks, int blockSize, juce::AudioPlayHead::CurrentPositionInfo base)
    {
        std::vector<Sent> all;

        for (int b = 0; b < blocks; ++b)
        {
            // Worked out from the block index, not summed up, so rounding errors do not grow into
            // a jump. Tempo and loop fields of `base` stay as given; its own position and play
            // state are overwritten. The position runs straight on past a loop end, so a test
            // makes the jump back itself.
            base.ppqPosition = ppq + b * blockSize * beatsPerSample (base.bpm);
            base.isPlaying = true;

            for (auto& s : run (base, blockSize))
                all.push_back ({ s.position + b * blockSize, s.bytes });
        }

        return all;
    }

    double rate = 44100.0;
    MidiClockGen clock;
};
}

//==================================================================================================
TEST (MidiClockGenRounding, SongPositionIsTheSixteenthRoundedUpInFourteenBits)
{
    struct Row { double ppq; Bytes expected; };
    // Quarters times four, rounded up: 8.1 gives 32.4 and so 33 (0x21), 40.0 gives 160 (0x20 + 1 *
    // 128). -0.5 gives -2, which in 14 bits is 16382, or 0x7E, 0x7F.
    const Row rows[] = {
        { 0.0, songPosition (0) },
        { 0.01, songPosition (1) },
        { 8.1, { 0xF2, 0x21, 0x00 } },
        { 40.0, { 0xF2, 0x20, 0x01 } },
        { 4095.75, songPosition (16383) },
        { 4096.0, songPosition (0) },      // wraps like the 14 bits on the wire
        { -0.5, { 0xF2, 0x7E, 0x7F } },    // a count-in stays on its step of the sequence
    };

    for (const auto& row : rows)
    {
        MidiClockGen clock;
        juce::MidiBuffer out;
        clock.sendSongPosition (row.ppq, out);
        const auto sent = contents (out);
        ASSERT_EQ (sent.size(), 1u) << row.ppq;
        EXPECT_EQ (sent[0].position, 0) << row.ppq;
        EXPECT_EQ (sent[0].bytes, row.expected) << row.ppq;
    }
}

TEST (MidiClockGenRounding, HalvesGoToEvenOrUpAsAsked)
{
    struct Row { double value, halfEven, halfUp; };
    // Only exact halves tell the two apart: 1102.5 goes to the even 1102 or up to 1103, while
    // 1837.5 gives 1838 both ways because the upper neighbour is the even one. For -1.5, up means
    // towards zero.
    const Row rows[] = {
        { 918.75, 919, 919 }, { 1102.5, 1102, 1103 }, { 1837.5, 1838, 1838 },
        { 2.49, 2, 2 }, { -1.5, -2, -1 }, { 7.0, 7, 7 },
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (MidiClockGen::roundHalfEven (row.value), row.halfEven) << row.value;
        EXPECT_EQ (MidiClockGen::roundHalfUp (row.value), row.halfUp) << row.value;
    }
}

//==================================================================================================
TEST_F (MidiClockGenTest, TicksFallOnAFixedGridWhateverTheBlockBoundaries)
{
    struct Row { double rate, bpm; int spacing; int blockSize; };
    // With 24 clocks to the quarter the spacing is rate * 60 / (bpm * 24): 96000 Hz at 140 bpm
    // gives 1714.29, so 1714. The block sizes do not divide the spacings evenly, so ticks fall at
    // changing places within a block.
    const Row rows[] = {
        { 44100.0, 120.0, 919, 512 },    // 918.75 rounded
        { 48000.0, 120.0, 1000, 480 },
        { 44100.0, 100.0, 1102, 333 },   // 1102.5, the tie to the even neighbour
        { 44100.0, 60.0, 1838, 1024 },   // 1837.5
        { 96000.0, 140.0, 1714, 64 },
    };

    for (const auto& row : rows)
    {
        rate = row.rate;
        // A fresh generator for each row, or the return to 0.0 would count as a jump from where
        // the last row ended.
        clock = MidiClockGen();
        run (at (0.0, false, row.bpm), row.blockSize);

        const int blocks = 40;
        const auto ticks = positionsOf (play (0.0, blocks, row.blockSize, at (0.0, true, row.bpm)), tick);
        const int total = blocks * row.blockSize;

        // Ticks at 0, spacing, 2 * spacing and so on below `total`. First row: 40 * 512 = 20480
        // samples, 20479 / 919 + 1 = 23 ticks, the last at 22 * 919 = 20218. The grid uses the
        // rounded spacing, so tick 4 is at 3676 and not at 3675.
        ASSERT_EQ ((int) ticks.size(), (total - 1) / row.spacing + 1) << row.rate << " " << row.bpm;

        for (size_t k = 0; k < ticks.size(); ++k)
            EXPECT_EQ (ticks[k], (int) k * row.spacing) << row.rate << " " << row.bpm << " tick " << k;
    }
}

TEST_F (MidiClockGenTest, FirstStoppedBlockAfterLoadingSendsStopAndPositionOnce)
{
    const auto first = run (at (2.0, false), 512);
    ASSERT_EQ (first.size(), 2u);
    EXPECT_EQ (first[0].bytes, stop);
    EXPECT_EQ (first[1].bytes, songPosition (8));
    EXPECT_EQ (first[1].position, 0);

    // The same stopped position again is no news and sends nothing.
    EXPECT_TRUE (run (at (2.0, false), 512).empty());
}

TEST_F (MidiClockGenTest, StopThenResumeAtTheNextSixteenth)
{
    run (at (0.0, false), 512);
    // Ends near 7.97, so the stop at 8.1 comes out of a running transport.
    play (7.9, 3, 512, at (0.0, true));

    const auto stopped = run (at (8.1, false), 512);
    ASSERT_EQ (stopped.size(), 2u);
    EXPECT_EQ (stopped[0].bytes, stop);
    EXPECT_EQ (stopped[0].position, 0);
    EXPECT_EQ (stopped[1].bytes, (Bytes { 0xF2, 0x21, 0x00 }));
    EXPECT_EQ (stopped[1].position, 0);

    EXPECT_TRUE (run (at (8.1, false), 512).empty());

    // The song position sent was 33 sixteenths, or 8.25, so Continue has to wait until the
    // playhead gets there: 0.15 quarters * 22050 = 3307.5, hence sample 3308, well inside these
    // 4096.
    const auto resumed = run (at (8.1, true), 4096);
    const auto continues = positionsOf (resumed, resume);
    ASSERT_EQ (continues.size(), 1u);
    const int at825 = continues[0];
    // Together the two checks pin one sample: the first at or after 8.25, with the one before it
    // still short of it.
    EXPECT_GE (8.1 + at825 * beatsPerSample(), 8.25);
    EXPECT_LT (8.1 + (at825 - 1) * beatsPerSample(), 8.25);

    // No stop or song position on a resume from where it stopped; the ticks run meanwhile.
    EXPECT_TRUE (positionsOf (resumed, stop).empty());
    EXPECT_EQ (without (without (resumed, tick), resume).size(), 0u);
    ASSERT_FALSE (positionsOf (resumed, tick).empty());
    EXPECT_LT (positionsOf (resumed, tick).front(), at825);

    // Only once.
    EXPECT_TRUE (positionsOf (play (8.1 + 4096 * beatsPerSample(), 4, 512, at (0.0, true)), resume).empty());
}

TEST_F (MidiClockGenTest, RelocationWhilePlayingStopsRepositionsAndContinues)
{
    run (at (16.0, false), 512);
    play (16.0, 3, 512, at (0.0, true));

    // The playhead was expected near 16.07. 4.0 is exactly sixteenth 16 (0x10), so Continue need
    // not wait and all three messages share sample 0.
    const auto moved = without (run (at (4.0, true), 512), tick);
    ASSERT_EQ (moved.size(), 3u);
    EXPECT_EQ (moved[0].bytes, stop);
    EXPECT_EQ (moved[1].bytes, (Bytes { 0xF2, 0x10, 0x00 }));
    EXPECT_EQ (moved[2].bytes, resume);

    for (const auto& s : moved)
        EXPECT_EQ (s.position, 0);
}

TEST_F (MidiClockGenTest, RelocationWhileStoppedRepeatsStopAndPosition)
{
    run (at (1.0, false), 512);
    const auto moved = run (at (3.3, false), 512);
    ASSERT_EQ (moved.size(), 2u);
    EXPECT_EQ (moved[0].bytes, stop);
    // 3.3 quarters are 13.2 sixteenths, rounded up to 14. No Continue follows, since the transport
    // stands still.
    EXPECT_EQ (moved[1].bytes, songPosition (14));
}

TEST_F (MidiClockGenTest, AJumpSmallerThanOneMillisecondIsNoJump)
{
    struct Row { double offsetMs; bool jump; };
    const Row rows[] = { { 0.0, false }, { 0.9, false }, { -0.9, false }, { 1.1, true }, { -1.1, true } };

    for (const auto& row : rows)
    {
        clock = MidiClockGen();
        run (at (2.0, false), 512);
        play (2.0, 2, 512, at (0.0, true));

        // Where the third block would start if nothing jumped, plus the offset. At 120 bpm a
        // second holds two quarters, so 1.1 ms is 0.0022 quarters.
        const double next = 2.0 + 2 * 512 * beatsPerSample() + row.offsetMs / 1000.0 * 2.0;
        const auto sent = without (run (at (next, true), 512), tick);
        EXPECT_EQ (! sent.empty(), row.jump) << row.offsetMs;
    }
}

TEST_F (MidiClockGenTest, LoopEndStopsWithinOneClockAndTheJumpBackRepositions)
{
    rate = 48000.0;
    auto looping = at (4.0, true);
    looping.isLooping = true;
    looping.ppqLoopStart = 4.0;
    looping.ppqLoopEnd = 8.0;

    // This stopped block at the loop start is what makes the pass begin with Continue on sample 0.
    run (at (4.0, false), 480);
    const int blockSize = 480;
    const int blocks = 200;   // 96000 samples: 4.0 up to 8.0
    const auto pass = play (4.0, blocks, blockSize, looping);

    const auto stops = positionsOf (pass, stop);
    ASSERT_EQ (stops.size(), 1u);
    // One clock at 48000 Hz and 120 bpm is 1000 samples, so the stop belongs to the last 1000
    // before the loop end.
    EXPECT_GE (stops[0], 96000 - 1000);
    EXPECT_LT (stops[0], 96000);
    EXPECT_EQ (positionsOf (pass, resume), std::vector<int> { 0 });

    // `looping` still stands at 4.0, as play() worked on a copy. Stop went out before the loop end
    // already, so the jump back adds only song position and Continue.
    const auto back = run (looping, blockSize);
    const auto messages = without (back, tick);
    ASSERT_EQ (messages.size(), 2u);
    EXPECT_EQ (messages[0].bytes, (Bytes { 0xF2, 0x10, 0x00 }));
    EXPECT_EQ (messages[0].position, 0);
    EXPECT_EQ (messages[1].bytes, resume);
    EXPECT_EQ (messages[1].position, 0);
    EXPECT_EQ (positionsOf (back, tick).front(), 0);   // 4.0 lies on the grid

    // The second pass ends the same way.
    const auto second = play (4.0 + blockSize * beatsPerSample(), blocks - 1, blockSize, looping);
    // The block above was the first of this pass, so one block fewer is played, starting one block
    // later.
    EXPECT_EQ (positionsOf (second, stop).size(), 1u);
}

TEST_F (MidiClockGenTest, WithoutRestartAtLoopTheTicksJustContinue)
{
    rate = 48000.0;
    clock.restartAtLoop = false;
    auto looping = at (4.0, true);
    looping.isLooping = true;
    looping.ppqLoopStart = 4.0;
    looping.ppqLoopEnd = 8.0;

    run (at (4.0, false), 480);
    const auto pass = play (4.0, 200, 480, looping);
    EXPECT_TRUE (positionsOf (pass, stop).empty());

    const auto back = run (looping, 480);
    // With the switch off, the jump from 8.0 back to 4.0 is not treated as a relocation, though
    // one of that size would be without a loop.
    EXPECT_TRUE (without (back, tick).empty());
    EXPECT_FALSE (positionsOf (back, tick).empty());
}

TEST_F (MidiClockGenTest, RunningWithoutAStoppedBlockBeforeGivesTicksOnly)
{
    // A new generator has no earlier position to compare with, so a transport already running is
    // neither a jump nor a resume.
    const auto sent = play (0.0, 4, 512, at (0.0, true));
    EXPECT_TRUE (positionsOf (sent, resume).empty());
    EXPECT_TRUE (positionsOf (sent, stop).empty());
    EXPECT_FALSE (positionsOf (sent, tick).empty());
}

TEST_F (MidiClockGenTest, TempoWithoutUsableClockPeriodGivesNoTicksButTheOtherMessages)
{
    // Zero and negative tempos have no period. At 1.0e7 bpm a clock lasts about 0.011 samples,
    // which rounds to 0 and would never move the grid forward.
    for (const double bpm : { 0.0, -120.0, 1.0e7 })
    {
        clock = MidiClockGen();
        const auto stopped = run (at (1.0, false, bpm), 512);
        EXPECT_EQ (stopped.size(), 2u) << bpm;

        const auto running = run (at (1.0, true, bpm), 512);
        EXPECT_TRUE (positionsOf (running, tick).empty()) << bpm;
        EXPECT_EQ (positionsOf (running, resume), std::vector<int> { 0 }) << bpm;
    }
}

// A host may report any positive tempo, however small. One clock period of such a tempo is
// more samples than any integer holds; it gives no ticks (and under UBSan no out-of-range
// conversion either), while the transport messages still go out.
TEST_F (MidiClockGenTest, ATempoTooSlowToCountItsClockPeriodInSamplesGivesNoTicks)
{
    // At 44100 Hz a clock lasts 110250 / bpm samples: 1.1e14 for 1.0e-9, past 32 bits, and 1.1e20
    // for 1.0e-15, past 64 bits. For 5.0e-324, the smallest positive double, the division gives
    // infinity.
    for (const double bpm : { 1.0e-188, 1.0e-15, 1.0e-9, 5.0e-324 })
    {
        for (const double ppq : { 0.0, 1.0 })
        {
            clock = MidiClockGen();
            run (at (ppq, false, bpm), 512);
            const auto running = run (at (ppq, true, bpm), 512);
            EXPECT_TRUE (positionsOf (running, tick).empty()) << bpm << " at " << ppq;
            EXPECT_EQ (positionsOf (running, resume), std::vector<int> { 0 }) << bpm << " at " << ppq;
        }
    }
}

TEST_F (MidiClockGenTest, DisabledGeneratorKeepsTheTransportMessagesOnly)
{
    // The switch silences the ticks only; a receiver still follows start and place.
    clock.enabled = false;
    run (at (0.0, false), 512);
    const auto sent = play (0.0, 4, 512, at (0.0, true));
    EXPECT_TRUE (positionsOf (sent, tick).empty());
    EXPECT_EQ (positionsOf (sent, resume), std::vector<int> { 0 });
}

TEST_F (MidiClockGenTest, NoBufferOrNoSampleRateDoesNothing)
{
    clock.process (at (3.0, true), nullptr, 512, rate);

    juce::MidiBuffer out;
    clock.process (at (3.0, false), &out, 512, 0.0);

    EXPECT_TRUE (out.isEmpty());
    // Either missing argument has to leave the state untouched too. Had the first call been
    // counted, wasPlaying would be true and lastPpq 3.0 instead of its starting value.
    EXPECT_FALSE (clock.wasPlaying);
    EXPECT_EQ (clock.lastPpq, -999.0);
    EXPECT_EQ (clock.pending, 0);
}

TEST_F (MidiClockGenTest, PreparedMessagesAreTheTransportMessages)
{
    // Checked on a generator that has processed nothing, so these are the bytes the messages are
    // built with.
    const std::pair<const juce::MidiMessage*, Bytes> rows[] = {
        { &clock.clockMsg, tick }, { &clock.continueMsg, resume }, { &clock.stopMsg, stop },
        { &clock.songPosMsg, songPosition (0) },
    };

    for (const auto& [message, expected] : rows)
        EXPECT_EQ (Bytes (message->getRawData(), message->getRawData() + message->getRawDataSize()), expected);
}
