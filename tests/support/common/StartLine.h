#pragma once

#include <atomic>

/** Holds each of a fixed number of threads until all have arrived, so that the work of a stress
    test overlaps from its first iteration. */
class StartLine
{
public:
    explicit StartLine (int threads);

    void arriveAndWait();

private:
    std::atomic<int> waiting;
};
