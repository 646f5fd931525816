// The built plug-in in the VST host with hostile parameter values and with programs whose bytes
// lie above their slots' maxima: what the plug-in keeps, what reaches the simulated synthesizer
// and what the host reads back.

#include <gtest/gtest.h>

#include "tests/support/common/MessagePump.h"
#include "tests/support/core/plugin/HostileHostValues.h"
#include "tests/support/plugin/HostedSynthRig.h"
#include "tests/support/plugin/OpenPlugin.h"
#include "tests/support/synth/NrpnWire.h"
#include "tools/vsthost/VstHost.h"

#include <memory>

namespace
{
using Bytes = std::vector<unsigned char>;
using HostileHostValues::Outcome;

// Slots 0 to 184 are host parameters. A record is longer, so its bytes 185 to 255 can't be read as
// parameters and are compared only through the chunks.
constexpr int parameterCount = 185;
constexpr int sentinelSlot = 3;   // maximum 127, NRPN 3
// The program chunk's header text is 29 characters and the bank's is 25, so a program chunk is 29
// + 256 = 285 bytes and a bank chunk 25 + 128 * 256 = 32793.
constexpr size_t programHeader = 29, recordSize = 256;

/** Bytes just above their slot's maximum, among them the one real factory programs hold. */
struct AboveMaximum
{
    // Serves both as the byte's offset in the record and as the host's parameter index.
    int slot;
    int maximum;
    int byte;
};

// The order matters: entry k becomes program k + 1 of the bank test, and entry 0 is also the
// program dump and the record whose slot 114 is overwritten at the end of that test.
const AboveMaximum justAbove[] = {
    { 114, 127, 183 }, { 114, 127, 167 }, { 4, 1, 2 }, { 13, 3, 4 }, { 20, 164, 165 },
    { 101, 250, 251 }, { 136, 126, 127 }, { 120, 127, 128 }, { 184, 126, 127 },
};

// Leaves every other slot at 0, so a wrong reading can come only from the one byte above its
// maximum.
Bytes recordWith (const AboveMaximum& above)
{
    Bytes record (recordSize, 0);
    record[(size_t) above.slot] = (unsigned char) above.byte;
    return record;
}

/** 255 lies above every slot's maximum. */
const Bytes allHigh (recordSize, 255);

// Builds a full bank whatever it is given: programs without a record are filled with 255s, and
// records past the 128th are left out.
Bytes bankChunkOf (const std::vector<Bytes>& records)
{
    const std::string header = "ZurodIvuvinBankVersion100";
    Bytes chunk (header.begin(), header.end());

    for (size_t p = 0; p < 128; ++p)
    {
        const auto& record = p < records.size() ? records[p] : allHigh;
        chunk.insert (chunk.end(), record.begin(), record.end());
    }

    return chunk;
}

// Cuts the header off by length alone, without comparing its text. A chunk of any other size gives
// an empty result, which equals no record, so callers can compare or poll without checking the
// size first.
Bytes recordOfProgramChunk (const Bytes& chunk)
{
    return chunk.size() == programHeader + recordSize ? Bytes (chunk.begin() + (std::ptrdiff_t) programHeader, chunk.end()) : Bytes();
}

/** Every host value within 0..1; the slots whose byte lies above the maximum read exactly 1. */
void expectValuesInRange (VstHost& host, const Bytes& record)
{
    for (int i = 0; i < parameterCount; ++i)
    {
        const float value = host.getParameter (i);
        // Written as one positive condition so that NaN, for which both comparisons are false,
        // fails too.
        EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << "slot " << i << " reads " << value;
        EXPECT_FALSE (host.parameterDisplay (i).empty()) << "slot " << i;

        // Only 255 is known to be too high without the slot's maximum. A byte such as 183 in slot
        // 114 gets just the range check here, and the bank test checks it for exactly 1 itself.
        if (record[(size_t) i] == 255)
        {
            EXPECT_EQ (value, 1.0f) << "slot " << i;
        }
    }
}
}

// Each case starts from a byte inside the range; a marker value on another slot, waited for on
// the synthesizer, closes the case's stretch of the wire.
TEST (PluginHostValueRangeTest, HostileValuesAreLimitedOrIgnoredOnTheWireToo)
{
    HostedSynthRig rig;
    ASSERT_TRUE (rig.ready);
    auto& synth = rig.synth;
    auto host = openPlugin();
    ASSERT_NE (host, nullptr);
    int marker = 0;

    const auto closeStretch = [&] {
        // Alternates 10 and 20, so the wait can't be met by the marker of the stretch before.
        marker = marker == 10 ? 20 : 10;
        host->setParameter (sentinelSlot, (float) marker / 127.0f);
        return waitUntil ([&] { return synth.editBuffer()[sentinelSlot] == marker; });
    };

    for (const auto& slot : HostileHostValues::slots)
    {
        const int start = HostileHostValues::startByte (slot);

        for (const auto& c : HostileHostValues::cases)
        {
            SCOPED_TRACE ("slot " + std::to_string (slot.index) + ", value " + c.what);
            // The start byte goes through the same host call, and the marker after it shows that
            // it has arrived before the hostile value is sent.
            host->setParameter (slot.index, (float) start / (float) slot.maximum);
            ASSERT_TRUE (closeStretch());
            ASSERT_EQ ((int) synth.editBuffer()[(size_t) slot.index], start);
            // Counted after the first marker, so the set-up values and that marker stay out of the
            // stretch examined below.
            const auto valuesBefore = NrpnWire::values (synth.received()).size();

            host->setParameter (slot.index, c.value);
            ASSERT_TRUE (closeStretch());

            const int expected = HostileHostValues::expectedByte (slot, c.outcome);
            EXPECT_FLOAT_EQ (host->getParameter (slot.index), (float) expected / (float) slot.maximum);
            EXPECT_EQ ((int) synth.editBuffer()[(size_t) slot.index], expected);

            const auto wire = NrpnWire::values (synth.received());
            // At least the closing marker must be new; without it the range built next would end
            // before it begins.
            ASSERT_GT (wire.size(), valuesBefore);
            // Drops the marker at the end: with 7 values before and 9 now, only the value at index
            // 7 is left.
            const std::vector<std::pair<int, int>> sent (wire.begin() + (std::ptrdiff_t) valuesBefore, wire.end() - 1);
            // An ignored value must send nothing, and a limited one exactly one pair, so a
            // repeated send fails as well.
            const auto expectedSent = c.outcome == Outcome::ignored ? std::vector<std::pair<int, int>>()
                                                                    : std::vector<std::pair<int, int>> { { slot.nrpn, expected } };
            EXPECT_EQ (sent, expectedSent);
        }
    }

    EXPECT_EQ (-1, NrpnWire::firstCutForm (synth.received()));
    host->unload();
}

TEST (PluginHostValueRangeTest, ABankChunkWithBytesAboveTheMaximaReadsWithinTheRangeAndComesBackUnchanged)
{
    HostedSynthRig rig;
    ASSERT_TRUE (rig.ready);
    // Program 0 is all 255s and programs 1 to 9 take the table's entries, which is why the loop
    // below looks up p - 1.
    std::vector<Bytes> records { allHigh };

    for (const auto& above : justAbove)
        records.push_back (recordWith (above));

    const auto bank = bankChunkOf (records);
    auto host = openPlugin();
    ASSERT_NE (host, nullptr);
    host->setChunk (0, bank);

    for (size_t p = 0; p < records.size(); ++p)
    {
        SCOPED_TRACE ("program " + std::to_string (p));
        host->setProgram ((int) p);
        expectValuesInRange (*host, records[p]);

        if (p > 0)
        {
            EXPECT_EQ (host->getParameter (justAbove[p - 1].slot), 1.0f);
        }

        // A host that writes back what it read changes nothing.
        for (int i = 0; i < parameterCount; ++i)
            host->setParameter (i, host->getParameter (i));
    }

    // Slot 114 of program 1 read as 1 and was written back as 1, yet must still hold 183 and not
    // 127.
    EXPECT_EQ (host->getChunk (0), bank) << "reading changed the stored bytes";

    // A second instance takes the bank with no parameter read or written, which tests the chunk
    // path by itself.
    auto other = openPlugin();
    ASSERT_NE (other, nullptr);
    other->setChunk (0, bank);
    EXPECT_EQ (other->getChunk (0), bank);
    other->unload();

    // Setting the parameter replaces the byte, and the synthesizer gets a value within the range.
    host->setProgram (1);
    // Forgets what the earlier program changes and write-backs sent, so the single pair expected
    // below can come only from the next call.
    rig.synth.clearReceived();
    host->setParameter (114, 0.5f);
    EXPECT_TRUE (waitUntil ([&] { return ! NrpnWire::values (rig.synth.received()).empty(); }));
    auto changed = recordWith (justAbove[0]);
    // 0.5 * 127 = 63.5, which is expected to round up to 64; the rest of the record must stay as
    // it was.
    changed[114] = 64;
    EXPECT_EQ (recordOfProgramChunk (host->getChunk (1)), changed);
    EXPECT_EQ (NrpnWire::values (rig.synth.received()), (std::vector<std::pair<int, int>> { { 114, 64 } }));
    host->unload();
}

TEST (PluginHostValueRangeTest, DumpsWithBytesAboveTheMaximaReadWithinTheRangeAndSurviveTheChunks)
{
    HostedSynthRig rig;
    ASSERT_TRUE (rig.ready);
    auto host = openPlugin();
    ASSERT_NE (host, nullptr);

    struct DumpCase { const char* what; Bytes dump; Bytes record; };
    const std::vector<DumpCase> cases {
        { "edit-buffer dump", SimulatedMophoX4::editBufferDump (allHigh), allHigh },
        { "program dump", SimulatedMophoX4::programDump (1, 5, recordWith (justAbove[0])), recordWith (justAbove[0]) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        rig.synth.sendShort (c.dump);
        // The dump is taken in asynchronously, so the chunk is polled. The second case's record
        // differs from the first's, so its wait can't pass on what the first left behind.
        ASSERT_TRUE (waitUntil ([&] { return recordOfProgramChunk (host->getChunk (1)) == c.record; }))
            << "the dump never became the edit buffer";

        expectValuesInRange (*host, c.record);
        // Compared again because reading the values and their displays must not have limited the
        // stored bytes.
        EXPECT_EQ (recordOfProgramChunk (host->getChunk (1)), c.record);

        auto other = openPlugin();
        ASSERT_NE (other, nullptr);
        const auto programChunk = host->getChunk (1);
        other->setChunk (1, programChunk);
        EXPECT_EQ (other->getChunk (1), programChunk);
        // The bank goes into the same instance after the program chunk and must replace whatever
        // that left there.
        other->setChunk (0, host->getChunk (0));
        EXPECT_EQ (other->getChunk (0), host->getChunk (0));
        other->unload();
    }

    host->unload();
}
