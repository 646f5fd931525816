#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

#include <sys/types.h>

/** Another process that keeps putting a pipe and a plain file ("a plain file") in turn into a
    file's place, the two trading names with "<place>.swap", so that whoever opens the place may
    find either, even one swapped in between a look and the open. Runs until stop() or
    destruction. */
class PlaceSwapper
{
public:
    explicit PlaceSwapper (const juce::File& place);
    ~PlaceSwapper();

    PlaceSwapper (const PlaceSwapper&) = delete;
    PlaceSwapper& operator= (const PlaceSwapper&) = delete;

    /** Ends the swapping; returns how many swaps were made (0 when it could not start). */
    long stop();

    /** Opens the pipe (under either name) for writing and closes it again: a reader blocked in
        its open (what a blocking read does) is released. */
    static void releaseBlockedReaders (const juce::File& place);

private:
    juce::File where;
    pid_t child = -1;
    std::atomic<long>* swapCount = nullptr;   // in memory shared with the child
};
