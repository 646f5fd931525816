// The editor's look at the controller's queue, for events posted off the message thread.

#include <gtest/gtest.h>

#include "core/host/EventQueueWatcher.h"
#include "tests/support/common/MessagePump.h"

#include <thread>

TEST (EventQueueWatcher, CallsBackOnceForWhateverWasPostedSinceTheLastLook)
{
    ControllerEventQueue queue;
    int calls = 0;
    EventQueueWatcher watcher (queue, [&] { ++calls; });

    // What waited before the watcher started counts only with the next post.
    queue.post (0x13000000u);
    watcher.start (60000);
    EXPECT_FALSE (watcher.check());
    EXPECT_EQ (calls, 0);

    queue.post (0x12000000u);
    queue.post (0x11000000u);
    EXPECT_TRUE (watcher.check());
    EXPECT_FALSE (watcher.check());
    EXPECT_EQ (calls, 1);

    // Taken in between, the posts still count.
    queue.post (0x11000000u);
    queue.take();
    EXPECT_TRUE (watcher.check());
    EXPECT_EQ (calls, 2);
}

TEST (EventQueueWatcher, ItsTimerFindsAPostFromAnotherThread)
{
    ControllerEventQueue queue;
    queue.setRead (true);
    juce::Array<juce::uint32> seen;
    EventQueueWatcher watcher (queue, [&] { seen.addArray (queue.take()); });
    watcher.start (10);

    std::thread audio ([&] { queue.post (0x10000564u); });
    audio.join();

    EXPECT_TRUE (pumpMessagesUntil ([&] { return seen.size() == 1; }));
    EXPECT_EQ (seen, (juce::Array<juce::uint32> { 0x10000564u }));

    watcher.stop();
    queue.post (0x11000000u);
    pumpMessagesFor (50);
    EXPECT_EQ (seen.size(), 1) << "a stopped watcher calls nothing";
}
