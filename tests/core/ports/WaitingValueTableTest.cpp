// The wait-free table of parameter values: the latest value of a slot wins, every channel and
// NRPN number has a slot of its own, and nothing is ever pushed out.

#include <gtest/gtest.h>

#include "core/ports/WaitingValueTable.h"

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace
{
// Keys the offers by slot, so a test can look one up with slotFor and need not rely on the order
// in which the table hands them out.
std::map<int, WaitingValueTable::Offer> takeAll (WaitingValueTable& table)
{
    std::map<int, WaitingValueTable::Offer> taken;
    table.takeOffered ([&] (const WaitingValueTable::Offer& offer) { taken[offer.slot] = offer; });
    return taken;
}
}

TEST (WaitingValueTableTest, EachChannelAndNumberHasASlotAndOnlyTheProgramParametersAndTheClockModeDo)
{
    struct Row { int channel, nrpn, slot; };
    // A slot is (channel - 1) * 257 plus a place within the channel: numbers 0 to 255 keep their
    // own place and 388 takes place 256. So channel 2, number 0 lands on 257, and channel 16 with
    // 388 on 15 * 257 + 256 = 4111, the last slot. A channel or number outside these gives -1.
    const std::vector<Row> rows = {
        { 1, 0, 0 }, { 1, 255, 255 }, { 1, 388, 256 }, { 2, 0, 257 }, { 16, 388, WaitingValueTable::slotCount - 1 },
        { 1, 256, -1 }, { 1, 387, -1 }, { 1, 16383, -1 }, { 1, -1, -1 }, { 0, 5, -1 }, { 17, 5, -1 },
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (WaitingValueTable::slotFor (row.channel, row.nrpn), row.slot) << row.channel << "/" << row.nrpn;

        // The way back from slot to channel and number is asked just for real slots; -1 stands for
        // no slot and has neither.
        if (row.slot >= 0)
        {
            EXPECT_EQ (WaitingValueTable::channelOf (row.slot), row.channel);
            EXPECT_EQ (WaitingValueTable::nrpnOf (row.slot), row.nrpn);
            EXPECT_EQ (WaitingValueTable::isProgramParameter (row.slot), row.nrpn != 388);
        }
    }

    // An offer without a slot is refused by its return value and leaves no trace, so the taking
    // thread is not woken to an empty table.
    WaitingValueTable table;
    EXPECT_FALSE (table.offer (1, 300, 5, 0.0, 0));
    EXPECT_FALSE (table.hasOffers());
}

TEST (WaitingValueTableTest, TheLatestValueOfASlotWinsAndEachOfferIsTakenOnce)
{
    WaitingValueTable table;
    // Three offers on two slots: the third replaces the first before anything is taken, so two
    // offers come out. Value, due time and epoch must all be those of the third.
    ASSERT_TRUE (table.offer (1, 20, 10, 100.0, 3));
    ASSERT_TRUE (table.offer (2, 20, 11, 101.0, 3));
    ASSERT_TRUE (table.offer (1, 20, 12, 102.0, 4));
    EXPECT_TRUE (table.hasOffers());

    const auto taken = takeAll (table);
    ASSERT_EQ (taken.size(), 2u);
    const auto& first = taken.at (WaitingValueTable::slotFor (1, 20));
    EXPECT_EQ (first.value, 12);
    EXPECT_EQ (first.dueMs, 102.0);
    EXPECT_EQ (first.epoch, 4u);
    EXPECT_EQ (taken.at (WaitingValueTable::slotFor (2, 20)).value, 11);
    // The order belongs to a slot's latest offer, not to its first: channel 1 was offered first
    // and again third, so it counts as later than channel 2, offered second.
    EXPECT_GT (first.order, taken.at (WaitingValueTable::slotFor (2, 20)).order) << "offers are counted in turn";

    EXPECT_FALSE (table.hasOffers());
    EXPECT_TRUE (takeAll (table).empty());
}

TEST (WaitingValueTableTest, SixteenChannelsTimesEverySlotWaitAtOnce)
{
    WaitingValueTable table;

    // The value tells the channels apart: for one number, two channels differ by a multiple of 7
    // up to 105, which never wraps to zero modulo 128. Channel 2, number 125 gets (14 + 125) % 128
    // = 11, channel 1 gets 4.
    for (int channel = 1; channel <= 16; ++channel)
        for (int nrpn = 0; nrpn < 256; ++nrpn)
            ASSERT_TRUE (table.offer (channel, nrpn, (channel * 7 + nrpn) % 128, 0.0, 0));

    const auto taken = takeAll (table);
    ASSERT_EQ ((int) taken.size(), 16 * 256);

    for (const auto& [slot, offer] : taken)
        EXPECT_EQ (offer.value, (WaitingValueTable::channelOf (slot) * 7 + WaitingValueTable::nrpnOf (slot)) % 128);
}

TEST (WaitingValueTableTest, OffersFromManyThreadsWhileTheWireTakesEndAtEachSlotsLastValue)
{
    WaitingValueTable table;
    constexpr int threads = 4, rounds = 20000;
    std::vector<std::thread> offering;
    std::atomic<bool> done { false };
    // Written by the wire thread alone and read here after its join, so it needs no lock.
    std::map<int, int> lastSeen;

    // Thread t owns channel t + 1: its last value for each number is known.
    for (int t = 0; t < threads; ++t)
        offering.emplace_back ([&table, t]
        {
            for (int r = 0; r < rounds; ++r)
                table.offer (t + 1, r % 64, r % 16384, (double) r, 0);
        });

    std::thread wire ([&]
    {
        // The order of the two checks matters: once done reads true the offering threads have been
        // joined, so a table then found empty stays empty. Stopping on done alone could leave the
        // last offers untaken.
        while (! done || table.hasOffers())
            table.takeOffered ([&] (const WaitingValueTable::Offer& o) { lastSeen[o.slot] = o.value; });
    });

    for (auto& t : offering)
        t.join();

    done = true;
    wire.join();

    for (int t = 0; t < threads; ++t)
        for (int nrpn = 0; nrpn < 64; ++nrpn)
        {
            // The last round that offered this number. For number 0 it is 64 * (19999 / 64) =
            // 19968, offered as 19968 % 16384 = 3584; for number 63 it is 63 + 64 * 311 = 19967.
            const int lastRound = nrpn + 64 * ((rounds - 1 - nrpn) / 64);
            EXPECT_EQ (lastSeen[WaitingValueTable::slotFor (t + 1, nrpn)], lastRound % 16384) << t << "/" << nrpn;
        }
}

TEST (WaitingValueTableTest, TwoThreadsOfferingToOneSlotNeverMixOneValueWithTheOthersDueTime)
{
    // An editor value (no delay) and automation (a delay) on one parameter at once: every value
    // the wire takes must keep the due time and epoch it was offered with.
    WaitingValueTable table;
    constexpr int rounds = 60000;   // fewer offers to the slot than its numbers count
    std::atomic<int> running { 2 };
    int taken = 0, mixed = 0, lastValue = -1;

    // Due time and epoch are both computed from the value, and the value's parity names the
    // thread, since 16384 is even and wrapping keeps it. Value 4 goes with 16.0 and 12, value 5
    // with 20.5 and 16, so a mixture of two offers shows.
    const auto offering = [&] (int first)
    {
        for (int r = 0; r < rounds; ++r)
        {
            const int value = (2 * r + first) % 16384;
            table.offer (1, 20, value, value * 4.0 + first * 0.5, (juce::uint32) (value * 3 + first));
        }

        // Counted down after the thread's last offer, so a wire thread that reads zero and then
        // finds no offers has missed none.
        --running;
    };

    std::thread editor (offering, 0), automation (offering, 1);

    std::thread wire ([&]
    {
        while (running > 0 || table.hasOffers())
            table.takeOffered ([&] (const WaitingValueTable::Offer& o)
            {
                ++taken;
                lastValue = o.value;
                const int first = o.value % 2;
                mixed += o.dueMs != o.value * 4.0 + first * 0.5 || o.epoch != (juce::uint32) (o.value * 3 + first) ? 1 : 0;
            });

    });

    editor.join();
    automation.join();
    wire.join();

    EXPECT_GT (taken, 0);
    EXPECT_EQ (mixed, 0) << "of " << taken << " values taken";
    // Both threads end on round 59999: 119998 % 16384 = 5310 from one and 5311 from the other.
    // Either may come last, so both are accepted.
    const int lastOfEither = (2 * (rounds - 1)) % 16384;
    EXPECT_TRUE (lastValue == lastOfEither || lastValue == lastOfEither + 1) << lastValue << ": the last offer must be taken";
}

TEST (WaitingValueTableTest, DueTimesKeepTheirPlaceAndNeverComeEarlier)
{
    WaitingValueTable table;
    struct Row { double offered, taken; };
    // Due times are kept in steps of 1/256 ms and rounded up. A third is 85.33 steps and becomes
    // 86 / 256; the other rows fall on whole steps and come back exactly, the negative one too.
    const std::vector<Row> rows = {
        { 0.0, 0.0 }, { 102.0, 102.0 }, { 10.5, 10.5 }, { -3.25, -3.25 }, { 1.0e9 + 0.125, 1.0e9 + 0.125 },
        { 1.0 / 3.0, 86.0 / 256.0 },
    };

    for (const auto& row : rows)
    {
        ASSERT_TRUE (table.offer (3, 7, 1, row.offered, 0));
        const auto taken = takeAll (table);
        ASSERT_EQ (taken.size(), 1u);
        EXPECT_EQ (taken.begin()->second.dueMs, row.taken) << row.offered;
        EXPECT_GE (taken.begin()->second.dueMs, row.offered);
    }
}
