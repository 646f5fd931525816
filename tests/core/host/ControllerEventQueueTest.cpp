// The controller's event queue: posted on any thread without waiting or allocating, taken on the
// message thread in posting order, bounded, and keeping the newest codes when it must drop.

#include <gtest/gtest.h>

#include "core/host/ControllerEventQueue.h"
#include "core/host/LockFreeRing.h"
#include "tests/support/common/AllocationCounter.h"
#include "tests/support/common/StartLine.h"

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace
{
using Codes = juce::Array<juce::uint32>;

Codes range (juce::uint32 first, juce::uint32 count)
{
    Codes codes;

    for (juce::uint32 i = 0; i < count; ++i)
        codes.add (first + i);

    return codes;
}

void postAll (ControllerEventQueue& queue, const Codes& codes)
{
    for (const auto code : codes)
        queue.post (code);
}
}

//==================================================================================================
TEST (LockFreeRing, FillsToItsCapacityEmptiesInOrderAndGoesRoundAgain)
{
    LockFreeRing<juce::uint32> ring (5);
    ASSERT_EQ (ring.capacity(), 8);

    // Three laps, so every cell is filled and emptied more than once.
    for (juce::uint32 lap = 0; lap < 3; ++lap)
    {
        for (juce::uint32 i = 0; i < 8; ++i)
            ASSERT_TRUE (ring.tryPush (lap * 100 + i));

        EXPECT_FALSE (ring.tryPush (999)) << "a full ring takes nothing more";
        EXPECT_EQ (ring.size(), 8);

        juce::uint32 item = 0;

        for (juce::uint32 i = 0; i < 8; ++i)
        {
            ASSERT_TRUE (ring.tryPop (item));
            EXPECT_EQ (item, lap * 100 + i);
        }

        EXPECT_FALSE (ring.tryPop (item)) << "an empty ring gives nothing";
        EXPECT_TRUE (ring.isEmpty());
    }
}

TEST (LockFreeRing, KeepingTheNewestDropsTheOldestFirst)
{
    struct Row { int keep; juce::uint32 pushed; std::vector<juce::uint32> left; };
    const Row rows[] = {
        { 3, 5, { 2, 3, 4 } },
        { 1, 4, { 3 } },
        { 0, 2, { 1 } },                       // keeping fewer than one still keeps the newest
        { 100, 6, { 2, 3, 4, 5 } },            // never more than the ring holds
    };

    for (const auto& row : rows)
    {
        LockFreeRing<juce::uint32> ring (4);

        for (juce::uint32 i = 0; i < row.pushed; ++i)
            ASSERT_TRUE (ring.pushKeepingNewest (i, row.keep));

        std::vector<juce::uint32> left;
        ring.forEachWaiting ([&] (juce::uint32 item) { left.push_back (item); });
        EXPECT_EQ (left, row.left) << "keep " << row.keep;
    }
}

//==================================================================================================
TEST (ControllerEventQueue, TakesEverythingInPostingOrderAndCountsEveryPost)
{
    ControllerEventQueue queue;
    queue.setRead (true);
    EXPECT_TRUE (queue.take().isEmpty());

    postAll (queue, { 0x11000000u, 0x10000564u, (0x83u << 20) + 60 });
    EXPECT_EQ (queue.postCount(), 3u);
    EXPECT_TRUE (queue.contains (0x10000564u));
    EXPECT_FALSE (queue.contains (0x12000000u));
    EXPECT_EQ (queue.take(), (Codes { 0x11000000u, 0x10000564u, (0x83u << 20) + 60 }));

    EXPECT_TRUE (queue.isEmpty());
    EXPECT_TRUE (queue.take().isEmpty());
    EXPECT_EQ (queue.postCount(), 3u) << "taking is no post";
}

TEST (ControllerEventQueue, StaysBoundedAndKeepsTheNewestCodes)
{
    struct Row { const char* name; bool read; juce::uint32 posted; int kept; };
    const Row rows[] = {
        { "unread, under the limit", false, 200, 200 },
        { "unread, far over it", false, 100000, ControllerEventQueue::keptWhileUnread },
        { "read, under the capacity", true, 8000, 8000 },
        { "read, over the capacity", true, 20000, ControllerEventQueue::capacity },
    };

    for (const auto& row : rows)
    {
        ControllerEventQueue queue;
        queue.setRead (row.read);
        postAll (queue, range (1, row.posted));

        // The newest codes, in order, up to the last one posted.
        const auto taken = queue.take();
        EXPECT_EQ (taken, range (row.posted - (juce::uint32) row.kept + 1, (juce::uint32) row.kept)) << row.name;
    }
}

TEST (ControllerEventQueue, PostingNeitherAllocatesNorMovesTheQueuedCodes)
{
    if (! AllocationCounter::seesOperatorNew())
        GTEST_SKIP() << "this build cannot watch allocations";

    ControllerEventQueue queue;

    // A full queue is the costly case for a queue that shifts its contents to drop the oldest.
    for (const bool read : { false, true })
    {
        queue.setRead (read);
        const auto codes = range (0, 3 * ControllerEventQueue::capacity);
        const AllocationCounter counter;
        postAll (queue, codes);
        EXPECT_EQ (counter.count(), 0) << (read ? "read" : "unread");
    }
}

TEST (ControllerEventQueue, ManyThreadsPostWhileTheMessageThreadTakesAndNothingIsLostOrDoubled)
{
    // Fewer codes than the queue holds: with a reader present none may be dropped, whatever the
    // interleaving. Each code carries its thread and its number within that thread.
    constexpr int posters = 4;
    constexpr juce::uint32 perPoster = 2000;
    ControllerEventQueue queue;
    queue.setRead (true);

    StartLine start (posters + 1);
    std::vector<std::thread> threads;

    for (juce::uint32 t = 0; t < (juce::uint32) posters; ++t)
        threads.emplace_back ([&, t]
        {
            start.arriveAndWait();

            for (juce::uint32 i = 0; i < perPoster; ++i)
                queue.post ((t << 24) | i);
        });

    start.arriveAndWait();
    std::map<juce::uint32, std::vector<juce::uint32>> seen;
    std::atomic<bool> allPosted { false };

    auto takeOnce = [&]
    {
        for (const auto code : queue.take())
            seen[code >> 24].push_back (code & 0xFFFFFF);
    };

    std::thread joiner ([&] { for (auto& t : threads) t.join(); allPosted = true; });

    while (! allPosted)
        takeOnce();

    joiner.join();
    takeOnce();

    ASSERT_EQ (seen.size(), (size_t) posters);

    for (const auto& [poster, numbers] : seen)
    {
        ASSERT_EQ (numbers.size(), (size_t) perPoster) << "poster " << poster;

        for (juce::uint32 i = 0; i < perPoster; ++i)
            ASSERT_EQ (numbers[i], i) << "poster " << poster << ": its codes out of order, lost or doubled";
    }

    EXPECT_EQ (queue.postCount(), (juce::uint32) posters * perPoster);
}

TEST (ControllerEventQueue, UnderAFloodFromManyThreadsItKeepsOrderAndTheCodePostedLast)
{
    // Far more codes than fit while the reader takes only now and then: codes must be dropped,
    // but only old ones, and what is taken keeps each thread's order without doubles.
    constexpr int posters = 3;
    constexpr juce::uint32 perPoster = 60000;
    ControllerEventQueue queue;
    queue.setRead (true);

    StartLine start (posters + 1);
    std::vector<std::thread> threads;
    std::atomic<int> running { posters };

    for (juce::uint32 t = 0; t < (juce::uint32) posters; ++t)
        threads.emplace_back ([&, t]
        {
            start.arriveAndWait();

            for (juce::uint32 i = 0; i < perPoster; ++i)
                queue.post ((t << 24) | i);

            --running;
        });

    start.arriveAndWait();
    std::map<juce::uint32, std::vector<juce::uint32>> seen;

    auto takeOnce = [&]
    {
        const auto taken = queue.take();
        EXPECT_LE (taken.size(), ControllerEventQueue::capacity);

        for (const auto code : taken)
            seen[code >> 24].push_back (code & 0xFFFFFF);
    };

    while (running > 0)
    {
        takeOnce();
        std::this_thread::yield();
    }

    for (auto& t : threads)
        t.join();

    queue.post (0x7F000001u);
    takeOnce();

    for (const auto& [poster, numbers] : seen)
        for (size_t i = 1; i < numbers.size(); ++i)
            ASSERT_LT (numbers[i - 1], numbers[i]) << "poster " << poster << " at " << i;

    ASSERT_EQ (seen[0x7F].size(), 1u) << "the code posted last is kept";
    EXPECT_EQ (queue.postCount(), (juce::uint32) posters * perPoster + 1);
}
